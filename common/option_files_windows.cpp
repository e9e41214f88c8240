// The option files on Windows: where Connector/C looks for them, and whether
// anyone may write one (its access list lets Everyone, Users or Authenticated
// Users change it).
#include "option_files_windows.h"

#include "connection_settings.h"
#include "db_error.h"

#include <windows.h>

#include <aclapi.h>

#include <memory>

namespace baza {
namespace {

std::string folderWithoutSlash(std::string folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

// The folder of the running program, as Connector/C finds it.
std::string programFolder() {
    char path[MAX_PATH + 1];
    // A count of MAX_PATH means the path was cut and could name a wrong folder; the empty result
    // given instead is skipped by add() in standardOptionFiles().
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::string folder(path, n);
    const size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

struct WellKnown {
    WELL_KNOWN_SID_TYPE type;
    const char* name;
};
// Entries are compared by SID, since Windows may show group names in its own language; the names
// here serve only the message.
constexpr WellKnown kAnyone[] = {
    {WinWorldSid, "Everyone"},
    {WinAuthenticatedUserSid, "Authenticated Users"},
    {WinBuiltinUsersSid, "Users"},
};

// Who of them may change the file at `path`; empty when none may, or when its
// access list cannot be read.
std::string anyoneWhoMayWriteFile(const std::string& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    // dacl points into the descriptor's memory, so the descriptor must live until the list has
    // been gone through.
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    return anyoneWhoMayWrite(dacl);
}

} // namespace

// Returns the name for the first entry that lets one of these groups change the file, or an empty
// string. Only allowing entries are looked at; a denying entry does not cancel one.
std::string anyoneWhoMayWrite(const ACL* dacl) {
    // A missing list gives everyone full access, unlike a list without entries, which gives access
    // to nobody and ends in the empty result below.
    if (!dacl)
        return translate("baza", "Everyone (the file has no access list)").shown();
    // WRITE_DAC and WRITE_OWNER count too, because their holder can go on to grant the write
    // right. An entry for reading only has none of these bits.
    constexpr DWORD writeRights =
        FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(const_cast<ACL*>(dacl), i, &entry))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // An inherit-only entry applies to objects below a folder, not to the object that carries
        // it.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if (!(allowed->Mask & writeRights))
            continue;
        for (const WellKnown& who : kAnyone) {
            BYTE sid[SECURITY_MAX_SID_SIZE];
            DWORD size = sizeof sid;
            if (CreateWellKnownSid(who.type, nullptr, sid, &size) &&
                EqualSid(sid, reinterpret_cast<PSID>(&allowed->SidStart)))
                return who.name;
        }
    }
    return {};
}

void refuseWorldWritableOptionFile(const std::string& path) {
    // A missing file is no error here, since standardOptionFiles() lists places where a file may
    // be; checkFiles() has already tested a file named by the operator.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    if (const std::string who = anyoneWhoMayWriteFile(path); !who.empty())
        throw DbError(translate("baza", "The settings file '%1' may be written by anyone (%2 "
                                        "may change it), so its server and account cannot be "
                                        "trusted. Remove that write right (the file's "
                                        "Properties, Security) and start again.")
                          .arg(path)
                          .arg(who));
}

std::vector<std::string> standardOptionFiles() {
    std::vector<std::string> folders;
    // Keeps the first place of a folder that comes twice: when both Windows folder calls give
    // C:\Windows, it is listed once and the search order stays.
    auto add = [&](std::string folder) {
        folder = folderWithoutSlash(std::move(folder));
        if (folder.empty())
            return;
        for (const std::string& known : folders)
            if (known == folder)
                return;
        folders.push_back(folder);
    };
    char buffer[MAX_PATH + 1];
    // For a buffer that is too short these calls return the length needed, so n must be below
    // MAX_PATH before the buffer is used.
    if (const UINT n = GetSystemWindowsDirectoryA(buffer, MAX_PATH); n > 0 && n < MAX_PATH)
        add(std::string(buffer, n));
    if (const UINT n = GetWindowsDirectoryA(buffer, MAX_PATH); n > 0 && n < MAX_PATH)
        add(std::string(buffer, n));
    add("C:");
    add(programFolder());
    if (const auto folder = optionFolderFromEnvironment())
        add(*folder);

    std::vector<std::string> files;
    for (const std::string& folder : folders)
        for (const char* name : {"my.ini", "my.cnf"})
            files.push_back(folder + "\\" + name);
    return files;
}

} // namespace baza
