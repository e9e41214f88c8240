/*
 * Works out what the option files ask of the programs before Connector/C reads them itself, and
 * raises DbError where a file or a setting is not acceptable. checkFiles sends the named file, or
 * the standard ones in order, through one FileWalk, which follows includes in place and either
 * records a setting or refuses it. Later values replace earlier ones in the walk, so the order of
 * the visits decides the result. When the walk is over, checkFiles tests the settings that depend
 * on each other and the TLS files that are still in force.
 */
#include <baza_data/connection_settings.h>

#include <baza_data/db_error.h>
#include <baza_data/option_file_scan.h>
#include <baza_data/system_paths.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace baza {
namespace {

// Read-only, and not handed on to processes started later.
#ifdef _WIN32
constexpr int kReadFlags = O_RDONLY | O_BINARY | O_NOINHERIT;
#else
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC;
#endif

} // namespace

std::optional<std::string> optionFolderFromEnvironment() {
    // Connector/C reads MYSQL_HOME only when MARIADB_HOME is not set; a
    // variable set but empty still names a folder (the root).
    if (auto folder = environmentUtf8("MARIADB_HOME"))
        return folder;
    return environmentUtf8("MYSQL_HOME");
}

// A successful open is not enough, because Linux also opens a folder read-only; fstat finds the
// folder, and reading one byte finds a file that opens but cannot be read. An empty file passes,
// since read then returns 0 and not -1.
void requireReadableOptionFile(const std::string& path) {
    auto refuse = [&](int error) {
        throw DbError(translate("baza", "Cannot read the settings file '%1' named by "
                                        "BAZA_TOOLS_CONFIG: %2")
                          .arg(shownPath(pathFromUtf8(path)))
                          .arg(std::strerror(error)));
    };
    const int fd = openForReading(path, kReadFlags);
    if (fd < 0) {
        const int openError = errno;
        // Windows cannot open a folder as a file and says only "Permission denied".
        std::error_code ignored;
        const bool isFolder =
            openError == EACCES && std::filesystem::is_directory(pathFromUtf8(path), ignored);
        // refuse always throws, so the fstat below never gets a negative descriptor.
        refuse(isFolder ? EISDIR : openError);
    }
    struct stat info {};
    // Errors are collected here and raised after the close, so that a refusal does not leave the
    // descriptor open.
    int error = 0;
    char byte;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (::read(fd, &byte, 1) < 0)
        error = errno;
    ::close(fd);
    if (error)
        refuse(error);
}

namespace {

// The settings of the programs' groups that the checks look at.
const std::vector<std::string> kWatchedKeys = {
    "plugin-dir", "default-auth", "restricted-auth",         "connection",
    "ssl",        "skip-ssl",     "enable-cleartext-plugin", "ssl-verify-server-cert",
};

// The keys that ask Connector/C for TLS with a value (a file, a cipher, a
// fingerprint), and those that do as a switch.
const std::vector<std::string> kTlsValueKeys = {
    "ssl-ca",     "ssl-capath",  "ssl-cert",    "ssl-key", "ssl-cipher", "ssl-crl",  "ssl-crlpath",
    "ssl-fp",     "ssl-fp-list", "ssl-fplist",  "tls-ca",  "tls-capath", "tls-cert", "tls-key",
    "tls-cipher", "tls-crl",     "tls-crlpath", "tls-fp",  "tls-fplist"};
const std::vector<std::string> kTlsSwitchKeys = {"ssl-enforce", "tls-enforce", "tls-verify-peer"};
// The files among them: whoever may change the authority's file chooses the
// server the programs trust; the client's certificate and key, whom they
// show themselves as.
const std::vector<std::string> kTlsFileKeys = {"ssl-ca", "ssl-cert", "ssl-key", "ssl-crl",
                                               "tls-ca", "tls-cert", "tls-key", "tls-crl"};

// The list handed to scanOptionFile, built once on the first call. A key that setting() is to
// handle has to be in one of the three lists joined here.
const std::vector<std::string>& scannedKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all = kWatchedKeys;
        all.insert(all.end(), kTlsValueKeys.begin(), kTlsValueKeys.end());
        all.insert(all.end(), kTlsSwitchKeys.begin(), kTlsSwitchKeys.end());
        return all;
    }();
    return keys;
}

bool isOneOf(const std::string& key, const std::vector<std::string>& keys) {
    for (const std::string& k : keys)
        if (k == key)
            return true;
    return false;
}

// Connector/C stops following includes this deep.
constexpr int kIncludeDepth = 64;

std::string readWhole(const std::string& path) {
    std::string text;
    // By its UTF-8 name, with the wide calls on Windows.
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in)
        return text;
    char buffer[4096];
    // The last block is usually short: read then reports failure but gcount still holds its bytes.
    // A file of 5000 bytes gives 4096, then a failed read with 904, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<size_t>(in.gcount()));
    return text;
}

bool readable(const std::string& path) {
    const int fd = openForReading(path, kReadFlags);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// One spelling per path, for comparing only. A path that cannot be resolved comes back as it was
// given, so callers get a usable key even then.
std::string canonical(const std::string& path) {
#ifdef _WIN32
    wchar_t full[4096];
    if (!_wfullpath(full, pathFromUtf8(path).c_str(), 4096))
        return path;
    std::string out = shownPath(std::filesystem::path(full));
    // Stops at three characters so that a root such as "C:\" keeps its backslash, while "C:\dir\"
    // becomes "C:\dir".
    while (out.size() > 3 && (out.back() == '\\' || out.back() == '/'))
        out.pop_back();
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
#else
    // Given a null buffer, realpath allocates the result itself, hence the free below. It also
    // resolves symbolic links.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string out = resolved;
    std::free(resolved);
    return out;
#endif
}

// Windows file names ignore case, so there both sides are lowered before they are compared.
bool samePath(const std::string& a, const std::string& b) {
    std::string x = canonical(a), y = canonical(b);
#ifdef _WIN32
    for (std::string* s : {&x, &y})
        for (char& c : *s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
#endif
    return x == y;
}

// Carries the state of one whole walk: the flags, the last value of each TLS key and the files
// already seen. One object must serve all the files of a check, because a later file may override
// what an earlier one set.
class FileWalk {
  public:
    FileWalk(const std::string& group) : group_(group) {}

    // One file as Connector/C reads it, `depth` includes deep.
    void file(const std::string& path, const std::string& includedBy, int depth) {
        // Files named directly have depth 0, so depths 0 to 63 are read and an include at depth 64
        // is ignored.
        if (depth >= kIncludeDepth)
            return;
        // Comes before the test for readability because a missing file counts too: if others could
        // create it, it must be refused, not skipped.
        refuseWorldWritableOptionFile(path, includedBy);
        if (!readable(path))
            return;
        // A file that includes itself is read again by Connector/C; once is
        // enough to know what it holds.
        const std::string key = canonical(path);
        for (const std::string& seen : seen_)
            if (seen == key)
                return;
        // Noted before the scan, so that a circle of includes ends: when a includes b and b
        // includes a, the second visit to a returns at once.
        seen_.push_back(key);
        // An include is walked at the point where its entry stands, so entries after it win: if
        // the included file sets ssl=1 and a later line here sets ssl=0, ssl ends up off.
        for (const OptionFileEntry& e : scanOptionFile(readWhole(path), group_, scannedKeys())) {
            if (e.kind == OptionFileEntry::IncludeFile) {
                if (!e.value.empty())
                    file(e.value, path, depth + 1);
            } else if (e.kind == OptionFileEntry::IncludeFolder) {
                if (!e.value.empty())
                    for (const std::string& inside : optionFilesOfFolder(e.value))
                        file(inside, path, depth + 1);
            } else {
                setting(e, path);
            }
        }
    }

    // Filled in by setting() except for tls, which checkFiles derives after the walk.
    FileOptions options;
    // The last ssl-verify-server-cert turned it off.
    bool sawVerifyOff() const { return verifyOff_; }

    // The last value of a TLS key, as Connector/C takes it, and the file it
    // came from.
    struct TlsSetting {
        std::string key, value, file;
        bool on = false;
    };
    const std::vector<TlsSetting>& tlsSettings() const { return tls_; }

  private:
    // Kept apart from options.verifyServer, whose false also means that the key never appeared;
    // checkFiles objects only to an explicit off.
    bool verifyOff_ = false;
    std::vector<TlsSetting> tls_;

    // Holds one entry per key and replaces it as a whole. After "ssl-ca=/a.pem" a later "ssl-ca="
    // leaves the entry with on false, so it neither counts as asking for TLS nor has its file
    // checked.
    void tlsSetting(const OptionFileEntry& e, const std::string& path, bool on) {
        for (TlsSetting& t : tls_)
            if (t.key == e.key) {
                t = {e.key, e.value, path, on};
                return;
            }
        tls_.push_back({e.key, e.value, path, on});
    }
    [[noreturn]] static void refuseSetting(const std::string& path, const OptionFileEntry& e,
                                           const OwnText& why) {
        throw DbError(
            translate("baza",
                      "The settings file '%1' sets %2: %3 Remove that line and start again.")
                .arg(path)
                .arg(e.key + (e.hasValue ? "=" + e.value : std::string()))
                .arg(why));
    }

    // Flags follow the last line that sets them, but a refusal is thrown at the first offending
    // line: a plugin-dir elsewhere is refused even if a later line names the programs' own folder.
    void setting(const OptionFileEntry& e, const std::string& path) {
        if (isOneOf(e.key, kTlsValueKeys)) {
            tlsSetting(e, path, e.hasValue && !e.value.empty());
        } else if (isOneOf(e.key, kTlsSwitchKeys)) {
            tlsSetting(e, path, switchValue(e));
        } else if (e.key == "ssl") {
            options.ssl = switchValue(e);
        } else if (e.key == "skip-ssl") {
            // Writes the same flag as ssl, inverted, so whichever of the two keys comes last
            // decides.
            options.ssl = !switchValue(e);
        } else if (e.key == "ssl-verify-server-cert") {
            options.verifyServer = switchValue(e);
            verifyOff_ = !options.verifyServer;
        } else if (e.key == "enable-cleartext-plugin") {
            options.cleartextAllowed = switchValue(e);
        } else if (e.key == "plugin-dir") {
            if (e.hasValue && !e.value.empty() && !samePath(e.value, ownPluginFolder()))
                refuseSetting(path, e,
                              translate("baza", "the programs load sign-in plugins only from "
                                                "their own folder '%1', since a plugin runs "
                                                "inside them.")
                                  .arg(ownPluginFolder()));
        } else if (e.key == "default-auth") {
            if (!e.hasValue || e.value.empty())
                return;
            // Asks for the full list, clear-text plugins included: naming one here is accepted,
            // and whether it may be used is settled by the list that connect() builds.
            for (const std::string& known : allowedSignInPlugins(true))
                if (e.value == known)
                    return;
            refuseSetting(path, e,
                          translate("baza", "the programs sign in only with the plugins that "
                                            "ship with them, since a plugin runs inside them."));
        } else if (e.key == "restricted-auth") {
            // Refused whatever its value, because connect() sets this list before the option file
            // is read and a value from the file would override it.
            refuseSetting(path, e,
                          translate("baza", "the programs choose the sign-in plugins a server "
                                            "may ask for themselves."));
        } else if (e.key == "connection") {
            refuseSetting(path, e,
                          translate("baza", "a connection string may change settings that the "
                                            "programs check, so the programs read only the "
                                            "usual keys."));
        }
    }

    std::string group_;
    std::vector<std::string> seen_;
};

} // namespace

std::vector<std::string> allowedSignInPlugins(bool cleartext) {
    std::vector<std::string> names = {"mysql_native_password", "client_ed25519",
                                      "caching_sha2_password", "sha256_password"};
    if (cleartext) {
        names.push_back("mysql_clear_password");
        names.push_back("dialog");
    }
    return names;
}

// Nothing is cached: each call reads the files again, which lets connect() notice a change made
// since the start.
FileOptions ConnectionSettings::checkFiles() const {
    FileWalk walk(group);
    if (optionFile) {
        // Needed before the walk, which passes over an unreadable file in silence. That suits the
        // standard files, many of which may be missing, but not one that was named.
        requireReadableOptionFile(*optionFile);
        walk.file(*optionFile, {}, 0);
    } else {
        for (const auto& file : standardOptionFiles())
            walk.file(file, {}, 0);
    }
    // Connector/C insists on TLS only while it verifies the server's
    // certificate; without that, ssl would quietly allow a plain connection.
    if (walk.options.ssl && walk.sawVerifyOff())
        throw DbError(translate("baza", "The settings ask for ssl but turn "
                                        "ssl-verify-server-cert off: the connection could then "
                                        "go unencrypted to a server without TLS. Remove "
                                        "ssl-verify-server-cert=0 and give the server's "
                                        "authority in ssl-ca."));
    FileOptions options = walk.options;
    // A file that sets only ssl-ca leaves ssl and verifyServer false, yet tls becomes true in the
    // loop below; connect() uses tls to choose between blocking and non-blocking calls on Windows.
    options.tls = options.ssl || options.verifyServer;
    for (const auto& t : walk.tlsSettings()) {
        options.tls = options.tls || t.on;
        // Looks at final values, so a path that a later line replaced is not checked. For these
        // keys, on also means that the value is not empty.
        if (t.on && isOneOf(t.key, kTlsFileKeys))
            refuseWorldWritableOptionFile(t.value, t.file, t.key);
    }
    return options;
}

ConnectionSettings ConnectionSettings::fromEnvironment() {
    ConnectionSettings s;
    // Set but empty counts as not set here, unlike the folder variables above, so the standard
    // files are used.
    if (auto file = environmentUtf8("BAZA_TOOLS_CONFIG"); file && !file->empty())
        s.optionFile = std::move(*file);
    // Called for its refusals alone, so that a bad settings file stops the start; the options are
    // worked out again at each connect.
    s.checkFiles();
    return s;
}

} // namespace baza
