#include <baza_data/connection.h>

#include <baza_data/db_error.h>
#include <baza_data/nonblocking_call.h>
#include <baza_data/run_log.h>
#include <baza_data/settings_lookup.h>
#include <baza_data/sign_in_plugins.h>

#include <errmsg.h>
#include <mysql.h>

#include <cctype>
#include <sstream>
#include <utility>
#include <vector>

namespace baza {

Connection::Connection(std::string name, std::string database, SqlMode mode,
                       ConnectionSettings settings)
    : name_(std::move(name)), database_(std::move(database)), mode_(mode),
      settings_(std::move(settings)) {}

Connection::~Connection() {
    if (mysql_)
        mysql_close(mysql_);
}

namespace {

const size_t kNonBlockingStack = 256 * 1024;
#ifdef _WIN32
// Connector/C for Windows is built with Schannel as its TLS library.
constexpr bool kSchannel = true;
#else
constexpr bool kSchannel = false;
#endif

bool isLostConnection(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST ||
           code == CR_SERVER_LOST_EXTENDED;
}

} // namespace

void Connection::connect() {
    if (mysql_ && !lost_)
        return;
    if (mysql_) {
        // The handle of a lost connection; its prepared statements go with it.
        mysql_close(mysql_);
        mysql_ = nullptr;
        lost_ = false;
    }
    // Checked at every connect: a file that went away must not let Connector/C
    // fall back to the standard option files, and one made writable by anyone
    // since the start is not to be trusted either.
    const FileOptions fileOptions = settings_.checkFiles();
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        throw DbError(translate("baza", "MySQL client ran out of memory"));
    // Sign-in plugins only from our own folder, and only those a server may
    // ask for: a plugin runs inside the program, and some send the password
    // as it stands. The option files cannot change these (checkFiles refuses
    // plugin-dir, default-auth and restricted-auth that would).
    const bool cleartext = fileOptions.cleartextAllowed && fileOptions.ssl;
    const std::string pluginFolder = ownPluginFolder();
    mysql_optionsv(m, MYSQL_PLUGIN_DIR, pluginFolder.c_str());
    const bool guarded = clearTextGuardsInPlace(m, cleartext);
    std::string allowed;
    // Our forms of the clear-text plugins decide for themselves; the library's
    // own may be asked for only when allowed.
    for (const std::string& name : allowedSignInPlugins(cleartext || guarded))
        allowed += (allowed.empty() ? "" : ",") + name;
    mysql_optionsv(m, MARIADB_OPT_RESTRICTED_AUTH, allowed.c_str());
    if (fileOptions.ssl) {
        // "ssl": encrypted or not at all. Connector/C refuses a server without
        // TLS only while it verifies the server's certificate, so ssl asks for
        // that too (against ssl-ca, or the system's authorities).
        const my_bool on = 1;
        mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    } else if (fileOptions.verifyServer) {
        const my_bool on = 1;
        mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    }
    // Defaults first; the option file read at connect time overrides them.
    mysql_optionsv(m, MARIADB_OPT_HOST, "localhost");
    mysql_optionsv(m, MARIADB_OPT_USER, "root");
    // In a form that Connector/C can open whatever the system's code page.
    const std::optional<std::string> file = clientOptionFile(settings_);
    if (file)
        mysql_optionsv(m, MYSQL_READ_DEFAULT_FILE, file->c_str());
    mysql_optionsv(m, MYSQL_READ_DEFAULT_GROUP, settings_.group.c_str());
    // Fixed after the file so that no setting can make the server re-read our
    // cp1251 bytes as another character set.
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "cp1251");
    // Every call that talks to the server goes through the non-blocking API
    // (nonblocking_call.h), so that a program's waiter decides how to wait.
    // A larger stack than the default for the calls' own context: TLS and the
    // authentication plugins run on it. Not so for TLS on Windows: with
    // Schannel, Connector/C's non-blocking calls read and write the socket
    // past the encryption once the handshake is done, and the server drops
    // the connection. There every call is the blocking one, run aside by the
    // waiter so that the windows still answer; the timeouts of the settings
    // file bound it as they bound the waits.
    if (!(kSchannel && fileOptions.tls))
        mysql_options(m, MYSQL_OPT_NONBLOCK, &kNonBlockingStack);
    forgetRefusedSignIn();
    if (!detail::realConnect(m, database_.c_str(), CLIENT_FOUND_ROWS)) {
        const unsigned code = mysql_errno(m);
        const std::string refused = refusedSignIn();
        OwnText text =
            !refused.empty() ? clearTextRefusal(refused)
            : code == CR_PLUGIN_NOT_ALLOWED
                ? translate("baza", "The server asked for a sign-in plugin that the programs do "
                                    "not use (%1); nothing was sent.")
                      .arg(mysql_error(m))
                : OwnText(classicClientText(code, mysql_error(m)));
        // Said when the start ran on the defaults alone because it found no file.
        if (const std::string note = noSettingsFileNote(settings_); !note.empty())
            text += "; " + note;
        DbError error(text, code);
        mysql_close(m);
        throw error;
    }
    mysql_ = m;
    ++generation_;
    if (run_log::isOpen())
        run_log::write("connected " + name_ + " to " + database_ + ": account " +
                       (m->user ? m->user : "?") + ", server " + mysql_get_host_info(m) +
                       ", version " + mysql_get_server_info(m));
    try {
        if (detail::setCharacterSet(mysql_, "cp1251") != 0)
            raiseLastError();
        applySqlMode();
        applySessionSettings();
    } catch (...) {
        mysql_close(mysql_);
        mysql_ = nullptr;
        lost_ = false;
        throw;
    }
}

void Connection::reconnectIfLost() {
    if (!mysql_)
        return;
    if (!lost_ && detail::ping(mysql_) != 0) {
        if (!reconnects_ || !isLostConnection(mysql_errno(mysql_)))
            raiseLastError();
        lost_ = true;
    }
    if (lost_)
        connect();
}

void Connection::applySqlMode() {
    static const std::string query = "SELECT @@SESSION.sql_mode";
    if (detail::realQuery(mysql_, query.data(), query.size()) != 0)
        raiseLastError();
    MYSQL_RES* res = detail::storeResult(mysql_);
    if (!res)
        raiseLastError();
    std::string current;
    if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0])
        current = row[0];
    mysql_free_result(res);

    std::vector<std::string> kept;
    std::stringstream in(current);
    for (std::string flag; std::getline(in, flag, ',');) {
        if (flag.empty() || flag == "STRICT_TRANS_TABLES" || flag == "STRICT_ALL_TABLES")
            continue;
        // The release's view groups loosely, as servers without this flag allow.
        if (mode_ == SqlMode::Lenient && flag == "ONLY_FULL_GROUP_BY")
            continue;
        // The programs' texts write a backslash in a literal as "\\" and rely on
        // "\" escaping in LIKE patterns.
        if (flag == "NO_BACKSLASH_ESCAPES")
            continue;
        kept.push_back(flag);
    }
    if (mode_ == SqlMode::Strict)
        kept.push_back("STRICT_ALL_TABLES");

    std::string joined;
    for (const auto& flag : kept) {
        // The flags are the server's own words; anything else is not spliced.
        for (char c : flag)
            if (!(std::isupper(static_cast<unsigned char>(c)) || c == '_'))
                throw DbError(
                    translate("baza", "Unexpected SQL mode flag from the server: %1").arg(flag));
        if (!joined.empty())
            joined += ',';
        joined += flag;
    }
    executeRaw("SET SESSION sql_mode='" + joined + "'");
}

void Connection::applySessionSettings() {
    // A server's init_connect may turn autocommit off; every change of ours is
    // meant to stay, so it must not wait for a commit that never comes.
    executeRaw("SET SESSION autocommit=1");
    if (lockWaitTimeout_ > 0) {
        const std::string seconds = std::to_string(lockWaitTimeout_);
        executeRaw("SET SESSION lock_wait_timeout=" + seconds +
                   ", SESSION innodb_lock_wait_timeout=" + seconds);
    }
}

void Connection::setLockWaitTimeout(int seconds) {
    lockWaitTimeout_ = seconds;
    if (isConnected())
        applySessionSettings();
}

void Connection::switchDatabase(const std::string& database) {
    if (!isConnected()) {
        // Connects straight to the new database; a failure keeps the old name.
        const std::string previous = std::exchange(database_, database);
        try {
            connect();
        } catch (...) {
            database_ = previous;
            throw;
        }
        return;
    }
    if (detail::selectDb(mysql_, database.c_str()) != 0)
        raiseLastError();
    database_ = database;
    ++generation_;
}

st_mysql* Connection::handle() {
    connect();
    return mysql_;
}

void Connection::executeRaw(const std::string& cp1251Text) {
    MYSQL* m = handle();
    if (detail::realQuery(m, cp1251Text.data(), cp1251Text.size()) != 0)
        raiseLastError();
    // Every result read to its end (a CALL sends more than one). A result that
    // failed on its way leaves the error number, not the field count.
    for (;;) {
        if (MYSQL_RES* res = detail::storeResult(m))
            mysql_free_result(res);
        else if (mysql_errno(m) != 0)
            raiseLastError();
        // -1 is also the answer when the next result's columns failed to
        // come, with the error number set.
        const int next = detail::nextResult(m);
        if (next != 0 && mysql_errno(m) != 0)
            raiseLastError();
        if (next != 0)
            return;
    }
}

void Connection::raiseLastError() {
    if (!mysql_)
        throw DbError("MySQL server has gone away", CR_SERVER_GONE_ERROR);
    raiseError(mysql_errno(mysql_), mysql_error(mysql_));
}

void Connection::raiseError(unsigned code, const std::string& text) {
    if (reconnects_ && isLostConnection(code))
        lost_ = true;
    throw DbError(classicClientText(code, text), code);
}

} // namespace baza
