// The option files on Windows: where Connector/C looks for them, and whether
// anyone may write one (its access list lets Everyone, Users or Authenticated
// Users change it).
#include <baza_data/option_files_windows.h>

#include <baza_data/connection_settings.h>
#include <baza_data/db_error.h>
#include <baza_data/system_paths.h>

#include <windows.h>

#include <aclapi.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace baza {
namespace {

// Trailing slashes all go, so that joining with one backslash works and equal folders compare
// equal: "C:\" becomes "C:", and a lone "\" becomes empty.
std::string folderWithoutSlash(std::string folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

std::string utf8(const wchar_t* text, size_t length) {
    return shownPath(std::filesystem::path(std::wstring(text, length)));
}

// The folder of the running program, as Connector/C finds it, but with the
// wide call: the narrow one loses letters that the code page lacks.
std::string programFolder() {
    std::vector<wchar_t> path(MAX_PATH + 1);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        // A path that does not fit is cut and n comes back equal to the buffer size, so only a
        // smaller n is a whole path; otherwise the buffer doubles.
        if (n < path.size()) {
            std::string folder = utf8(path.data(), n);
            const size_t slash = folder.find_last_of("\\/");
            return slash == std::string::npos ? std::string() : folder.substr(0, slash);
        }
        path.resize(path.size() * 2);
    }
}

struct WellKnown {
    WELL_KNOWN_SID_TYPE type;
    const char* name;
};
constexpr WellKnown kAnyone[] = {
    {WinWorldSid, "Everyone"},
    {WinAuthenticatedUserSid, "Authenticated Users"},
    {WinBuiltinUsersSid, "Users"},
};

// Who of them may change the file at `path`; empty when none may, or when its
// access list cannot be read.
// Who of Everyone, Authenticated Users and Users an access list grants any
// of `rights`; empty when none.
std::string anyoneGranted(const ACL* dacl, DWORD rights) {
    // The first entry that grants one of the rights to one of the groups decides the answer, so
    // one name comes back even when several groups qualify.
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(const_cast<ACL*>(dacl), i, &entry))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // An inherit-only entry concerns what is created below the folder, not the folder itself.
        // The type is tested before the cast further down, since other kinds of entry may be laid
        // out differently.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        // One shared bit is enough. Plain read access, FILE_GENERIC_READ (0x120089), shares none
        // with the write rights and is passed over; a mask with FILE_WRITE_DATA (0x2) goes on to
        // the SID comparison.
        if (!(allowed->Mask & rights))
            continue;
        for (const WellKnown& who : kAnyone) {
            BYTE sid[SECURITY_MAX_SID_SIZE];
            // Set anew for each group, because the call overwrites it with the length used: after
            // Everyone it would be 12, too little for the 16 bytes of the Users SID.
            DWORD size = sizeof sid;
            if (CreateWellKnownSid(who.type, nullptr, sid, &size) &&
                EqualSid(sid, reinterpret_cast<PSID>(&allowed->SidStart)))
                return who.name;
        }
    }
    return {};
}

std::string anyoneWhoMayWriteFile(const std::string& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring wide = pathFromUtf8(path).wstring();
    if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    // The access list points into the descriptor, so the descriptor must live until the check has
    // returned; LocalFree then releases it, also when an exception passes.
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    return anyoneWhoMayWrite(dacl);
}

} // namespace

// A null pointer and a list without entries are opposites: without a list Windows lets everyone do
// everything, while a list of zero entries grants nothing and gives the empty answer.
std::string anyoneWhoMayWrite(const ACL* dacl) {
    if (!dacl)
        return translate("baza", "Everyone (the file has no access list)").shown();
    // The right to change the access list or the owner counts as writing, since its holder can
    // grant himself the rest.
    constexpr DWORD writeRights =
        FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
    return anyoneGranted(dacl, writeRights);
}

namespace {

// Who of Everyone, Authenticated Users and Users may add or remove files in
// the folder at `path` or change its access list; empty when none may.
std::string anyoneWhoMayChangeFolder(const std::string& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring wide = pathFromUtf8(path).wstring();
    if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    if (!dacl)
        return translate("baza", "Everyone (the folder has no access list)").shown();
    // Making subfolders (FILE_APPEND_DATA on a folder) is not weighed: the
    // root of a drive allows it to every user.
    constexpr DWORD changeRights =
        FILE_ADD_FILE | FILE_DELETE_CHILD | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
    // FILE_ADD_FILE is the same bit as FILE_WRITE_DATA (0x2). FILE_DELETE_CHILD counts because it
    // lets a file be deleted whatever the file's own access list says.
    return anyoneGranted(dacl, changeRights);
}

// Makes the path absolute, so that the walk over its folders reaches the drive: with C:\app as the
// current folder, conf\my.cnf becomes C:\app\conf\my.cnf. On failure, or when the result does not
// fit the buffer, the path comes back as given.
std::string fullPath(const std::string& path) {
    wchar_t full[MAX_PATH + 1];
    const DWORD n = GetFullPathNameW(pathFromUtf8(path).c_str(), MAX_PATH, full, nullptr);
    return n == 0 || n >= MAX_PATH ? path : utf8(full, n);
}

} // namespace

// Throws DbError at the first finding: the file itself is looked at first, then its folders from
// the nearest upwards. An empty `key` means a settings file; otherwise `key` is the option in
// `includedBy` that names the file, and only the wording of the error differs.
void refuseWorldWritableOptionFile(const std::string& path, const std::string& includedBy,
                                   const std::string& key) {
    const OwnText from =
        includedBy.empty() ? OwnText() : translate("baza", ", included by '%1'").arg(includedBy);
    const std::string full = fullPath(path);
    const DWORD attributes = GetFileAttributesW(pathFromUtf8(full).c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    if (exists) {
        if (const std::string who = anyoneWhoMayWriteFile(full); !who.empty() && !key.empty())
            throw DbError(translate("baza", "The file '%1' that %2 in the settings file '%3' "
                                            "names may be written by anyone (%4 may change it); "
                                            "whoever may change it chooses the authority or "
                                            "certificate that the connection relies on. Remove "
                                            "that write right (the file's Properties, Security) "
                                            "and start again.")
                              .arg(shownPath(pathFromUtf8(path)))
                              .arg(key)
                              .arg(includedBy)
                              .arg(who));
        else if (!who.empty())
            throw DbError(translate("baza", "The settings file '%1' may be written by anyone (%2 "
                                            "may change it)%3, so its server and account cannot "
                                            "be trusted. Remove that write right (the file's "
                                            "Properties, Security) and start again.")
                              .arg(shownPath(pathFromUtf8(path)))
                              .arg(who)
                              .arg(from));
    }
    // Every folder above it: whoever may add or remove files there may swap it,
    // or make it where it is missing.
    std::string folder = full;
    // For C:\app\my.ini the rounds look at C:\app and then C:\, where the folder is down to two
    // characters and the walk ends. Each round shortens the path, so it ends as well when folders
    // are missing.
    for (;;) {
        const size_t slash = folder.find_last_of("\\/");
        if (slash == std::string::npos)
            return;
        folder = folder.substr(0, slash);
        // A bare "C:" would mean the current folder of that drive, not its root, so the backslash
        // is put back for the queries.
        const std::string shown = folder.size() == 2 && folder[1] == ':' ? folder + "\\" : folder;
        const DWORD kind = GetFileAttributesW(pathFromUtf8(shown).c_str());
        if (kind == INVALID_FILE_ATTRIBUTES || !(kind & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (const std::string who = anyoneWhoMayChangeFolder(shown); !who.empty() && !key.empty())
            throw DbError(translate("baza", "The file '%1' that %2 in the settings file '%3' "
                                            "names is in the folder '%4', where %5 may add or "
                                            "remove files; whoever may do so chooses the "
                                            "authority or certificate that the connection relies "
                                            "on. Remove that right (the folder's Properties, "
                                            "Security) and start again.")
                              .arg(shownPath(pathFromUtf8(path)))
                              .arg(key)
                              .arg(includedBy)
                              .arg(shown)
                              .arg(who));
        else if (!who.empty())
            throw DbError(translate("baza", "The settings file '%1'%2 is in the folder '%3', "
                                            "where %4 may add or remove files, so its server and "
                                            "account cannot be trusted. Remove that right (the "
                                            "folder's Properties, Security) and start again.")
                              .arg(shownPath(pathFromUtf8(path)))
                              .arg(from)
                              .arg(shown)
                              .arg(who));
        if (folder.size() <= 2)
            return;
    }
}

std::vector<std::string> optionFilesOfFolder(const std::string& folder) {
    return {folder + "\\my.ini", folder + "\\my.cnf"};
}

std::string ownPluginFolder() {
    return programFolder();
}

std::vector<std::string> standardOptionFiles() {
    std::vector<std::string> folders;
    // A folder that turns up twice, as the two Windows folders usually do, keeps its first place
    // and is not listed again. The comparison is letter for letter, after the trailing slashes are
    // gone.
    auto add = [&](std::string folder) {
        folder = folderWithoutSlash(std::move(folder));
        if (folder.empty())
            return;
        for (const std::string& known : folders)
            if (known == folder)
                return;
        folders.push_back(folder);
    };
    wchar_t buffer[MAX_PATH + 1];
    if (const UINT n = GetSystemWindowsDirectoryW(buffer, MAX_PATH); n > 0 && n < MAX_PATH)
        add(utf8(buffer, n));
    if (const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH); n > 0 && n < MAX_PATH)
        add(utf8(buffer, n));
    add("C:");
    add(programFolder());
    if (const auto folder = optionFolderFromEnvironment())
        add(*folder);

    // The folders keep the order in which they were added, with my.ini before my.cnf in each:
    // C:\Windows and C: give C:\Windows\my.ini, C:\Windows\my.cnf, C:\my.ini, C:\my.cnf.
    std::vector<std::string> files;
    for (const std::string& folder : folders)
        for (const char* name : {"my.ini", "my.cnf"})
            files.push_back(folder + "\\" + name);
    return files;
}

} // namespace baza
