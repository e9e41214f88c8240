// The option files on Windows: the ones Connector/C reads when none is named,
// and a file that Everyone may change refused before anything connects.
#include <baza_data/connection_settings.h>
#include <baza_data/db_error.h>
#include <baza_data/option_files_windows.h>
#include <scoped_environment.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace baza;

namespace {

std::string windowsFolder() {
    char buffer[MAX_PATH + 1];
    const UINT n = GetSystemWindowsDirectoryA(buffer, MAX_PATH);
    return std::string(buffer, n);
}

std::string programFolder() {
    char buffer[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, n);
    return path.substr(0, path.find_last_of('\\'));
}

std::vector<std::string> inFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        files.push_back(folder + "\\my.ini");
        files.push_back(folder + "\\my.cnf");
    }
    return files;
}

// An access list of one entry: `rights` for the well-known `who`. The caller
// frees it with LocalFree.
PACL accessList(WELL_KNOWN_SID_TYPE who, DWORD rights) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    EXPECT_TRUE(CreateWellKnownSid(who, nullptr, sid, &size));
    EXPLICIT_ACCESS_A entries[1] = {};
    entries[0].grfAccessPermissions = rights;
    entries[0].grfAccessMode = SET_ACCESS;
    entries[0].grfInheritance = NO_INHERITANCE;
    entries[0].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entries[0].Trustee.ptstrName = reinterpret_cast<LPSTR>(sid);
    PACL acl = nullptr;
    EXPECT_EQ(SetEntriesInAclA(1, entries, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
    return acl;
}

// A settings file with that access list alone.
std::string fileWithAccess(const std::string& name, WELL_KNOWN_SID_TYPE who, DWORD rights) {
    char folder[MAX_PATH + 1];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    std::ofstream(path) << "[client]\nhost=127.0.0.1\n";
    PACL acl = accessList(who, rights);
    EXPECT_EQ(SetNamedSecurityInfoA(const_cast<char*>(path.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(acl);
    return path;
}

// A Windows path with "/": Connector/C reads "\\t" and the like in a value
// as escapes.
std::string slashed(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string refusal(const std::string& path) {
    try {
        refuseWorldWritableOptionFile(path);
        return "accepted";
    } catch (const DbError& e) {
        return e.what();
    }
}

} // namespace

TEST(WindowsOptionFiles, StandardFilesAreConnectorCsInItsOrder) {
    {
        test::ScopedEnvironment mariadb("MARIADB_HOME", std::nullopt);
        test::ScopedEnvironment mysql("MYSQL_HOME", std::nullopt);
        EXPECT_EQ(standardOptionFiles(), inFolders({windowsFolder(), "C:", programFolder()}));
    }
    {
        // MYSQL_HOME counts only when MARIADB_HOME is not set.
        test::ScopedEnvironment mariadb("MARIADB_HOME", "D:\\site");
        test::ScopedEnvironment mysql("MYSQL_HOME", "D:\\other");
        EXPECT_EQ(standardOptionFiles(),
                  inFolders({windowsFolder(), "C:", programFolder(), "D:\\site"}));
    }
    {
        test::ScopedEnvironment mariadb("MARIADB_HOME", std::nullopt);
        test::ScopedEnvironment mysql("MYSQL_HOME", "D:\\other\\");
        EXPECT_EQ(standardOptionFiles(),
                  inFolders({windowsFolder(), "C:", programFolder(), "D:\\other"}));
    }
}

TEST(WindowsOptionFiles, AnyoneMayWriteWhenEveryoneUsersOrAuthenticatedUsersMay) {
    struct Case {
        WELL_KNOWN_SID_TYPE who;
        DWORD rights;
        std::string expected;
    };
    const Case cases[] = {
        {WinWorldSid, FILE_GENERIC_READ | FILE_GENERIC_WRITE, "Everyone"},
        {WinBuiltinUsersSid, FILE_APPEND_DATA | FILE_GENERIC_READ, "Users"},
        {WinAuthenticatedUserSid, GENERIC_ALL, "Authenticated Users"},
        {WinAuthenticatedUserSid, WRITE_DAC, "Authenticated Users"},
        {WinWorldSid, FILE_GENERIC_READ, ""},
        {WinBuiltinAdministratorsSid, GENERIC_ALL, ""},
        {WinLocalSystemSid, FILE_GENERIC_WRITE, ""},
    };
    for (const Case& c : cases) {
        PACL acl = accessList(c.who, c.rights);
        EXPECT_EQ(anyoneWhoMayWrite(acl), c.expected) << c.who << " " << c.rights;
        LocalFree(acl);
    }
    EXPECT_EQ(anyoneWhoMayWrite(nullptr), "Everyone (the file has no access list)");
}

// Wine keeps a file's access list as its Unix mode: Everyone is the "others"
// of the mode, which is what the files below use.
TEST(WindowsOptionFiles, AFileThatEveryoneMayChangeIsRefusedNamingIt) {
    const std::string open =
        fileWithAccess("baza-option-open.cnf", WinWorldSid, FILE_GENERIC_READ | FILE_GENERIC_WRITE);
    const std::string closed =
        fileWithAccess("baza-option-closed.cnf", WinWorldSid, FILE_GENERIC_READ);
    EXPECT_EQ(refusal(open),
              "The settings file '" + open +
                  "' may be written by anyone (Everyone may change it), so its server and account "
                  "cannot be trusted. Remove that write right (the file's Properties, Security) "
                  "and start again.");
    EXPECT_EQ(refusal(closed), "accepted");
    // Named by BAZA_TOOLS_CONFIG, it stops the settings before anything connects.
    for (const std::string& path : {open, closed}) {
        test::ScopedEnvironment named("BAZA_TOOLS_CONFIG", path);
        bool refused = false;
        try {
            ConnectionSettings::fromEnvironment();
        } catch (const DbError&) {
            refused = true;
        }
        EXPECT_EQ(refused, path == open) << path;
    }
    DeleteFileA(open.c_str());
    DeleteFileA(closed.c_str());
}

TEST(WindowsOptionFiles, AMissingStandardFileIsNoRefusal) {
    EXPECT_EQ(refusal("C:\\no-such-folder\\my.ini"), "accepted");
}

namespace {

// Gives `path` (a file or a folder) an access list of one entry.
void setAccess(const std::string& path, WELL_KNOWN_SID_TYPE who, DWORD rights) {
    PACL acl = accessList(who, rights);
    EXPECT_EQ(SetNamedSecurityInfoA(const_cast<char*>(path.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(acl);
}

std::string checkError(const std::string& top) {
    ConnectionSettings s;
    s.optionFile = top;
    try {
        s.checkFiles();
        return "accepted";
    } catch (const DbError& e) {
        return e.what();
    }
}

std::string tempFolder() {
    char folder[MAX_PATH + 1];
    GetTempPathA(MAX_PATH, folder);
    return folder;
}

} // namespace

// Each file that Connector/C reads for the programs is checked as the top one:
// an included file, the my.ini of an included folder, a file in a folder
// where Everyone may add files, the files that TLS keys name; plugin settings
// pointing elsewhere are refused.
TEST(WindowsOptionFiles, IncludedFilesTheirFoldersAndPluginSettingsAreChecked) {
    const std::string base = tempFolder() + "baza-includes";
    CreateDirectoryA(base.c_str(), nullptr);
    const std::string open = base + "\\evil.cnf";
    std::ofstream(open) << "[client]\nplugin-dir=C:\\t\n";
    setAccess(open, WinWorldSid, FILE_GENERIC_READ | FILE_GENERIC_WRITE);
    const std::string openFolder = base + "\\open";
    CreateDirectoryA(openFolder.c_str(), nullptr);
    std::ofstream(openFolder + "\\my.ini") << "[client]\n";
    setAccess(openFolder, WinWorldSid, FILE_GENERIC_READ | FILE_ADD_FILE | FILE_TRAVERSE);
    const std::string top = base + "\\top.cnf";
    struct Case {
        std::string text;
        std::string refusal; // a part of it; "accepted" when none
    };
    const Case cases[] = {
        {"[client]\n!include " + open + "\n", "'" + open + "' may be written by anyone"},
        {"[client]\n!includedir " + openFolder + "\n",
         "'" + openFolder + "\\my.ini', included by '" + top + "' is in the folder '" + openFolder +
             "', where Everyone may add or remove files"},
        // The files that TLS keys name, written with "/" as a site writes them.
        {"[client]\nssl=1\nssl-ca=" + slashed(open) + "\n",
         "that ssl-ca in the settings file '" + top +
             "' names may be written by anyone (Everyone may change it)"},
        {"[client]\nssl-key=" + slashed(openFolder + "\\my.ini") + "\n",
         "that ssl-key in the settings file '" + top + "' names is in the folder '" + openFolder +
             "', where Everyone may add or remove files"},
        {"[client]\nplugin-dir=C:\\t\n", "sets plugin-dir=C:\\t"},
        {"[client]\ndefault-auth=evil\n", "sets default-auth=evil"},
        {"[client]\nplugin-dir=" + programFolder() + "\ndefault-auth=client_ed25519\n", "accepted"},
    };
    for (const Case& c : cases) {
        std::ofstream(top) << c.text;
        const std::string error = checkError(top);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << c.text << "\n" << error;
    }
    DeleteFileA(top.c_str());
    DeleteFileA(open.c_str());
    setAccess(openFolder, WinLocalSystemSid, GENERIC_ALL);
    DeleteFileA((openFolder + "\\my.ini").c_str());
    RemoveDirectoryA(openFolder.c_str());
    RemoveDirectoryA(base.c_str());
}
