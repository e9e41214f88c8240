/*
 * Decides which option files the connection settings come from and refuses one that cannot be
 * used. fromEnvironment() takes the name from the environment and then runs checkFiles(), which
 * tests either the named file alone or each of the standard ones. Nothing here parses a file: the
 * checks open or stat it and throw DbError.
 */
#include "connection_settings.h"

#include "db_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
    const char* folder = std::getenv("MARIADB_HOME");
    if (!folder)
        folder = std::getenv("MYSQL_HOME");
    return folder ? std::optional<std::string>(folder) : std::nullopt;
}

void requireReadableOptionFile(const std::string& path) {
    auto refuse = [&](int error) {
        throw DbError(translate("baza", "Cannot read the settings file '%1' named by "
                                        "BAZA_TOOLS_CONFIG: %2")
                          .arg(path)
                          .arg(std::strerror(error)));
    };
    const int fd = ::open(path.c_str(), kReadFlags);
    if (fd < 0) {
        // Saved at once, since the stat() below may overwrite errno.
        const int openError = errno;
        // Windows cannot open a folder as a file and says only "Permission denied".
        struct stat folder {};
        const bool isFolder =
            openError == EACCES && ::stat(path.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
        refuse(isFolder ? EISDIR : openError);
    }
    // On Linux a folder opens for reading without an error, and a file may open and still fail to
    // be read, so both are tested on the open descriptor. An empty file passes, because read()
    // then returns 0.
    struct stat info {};
    int error = 0;
    char byte;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (::read(fd, &byte, 1) < 0)
        error = errno;
    ::close(fd);
    // refuse() throws, so it waits until the descriptor is closed; the error number was kept from
    // before close().
    if (error)
        refuse(error);
}

// The Windows forms of these two are in option_files_windows.cpp.
#ifndef _WIN32
void refuseWorldWritableOptionFile(const std::string& path) {
    struct stat info {};
    // Follows links: what counts is the file that would be read.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    // Only the right of others counts: mode 0666 is refused, while 0664 passes although the group
    // may write.
    if (info.st_mode & S_IWOTH) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        throw DbError(translate("baza", "The settings file '%1' may be written by anyone (mode "
                                        "%2), so its server and account cannot be trusted; the "
                                        "mysql client ignores such a file too. Remove the write "
                                        "right of others (chmod o-w) and start again.")
                          .arg(path)
                          .arg(mode));
    }
}

std::vector<std::string> standardOptionFiles() {
    std::vector<std::string> files = {"/etc/my.cnf", "/etc/mysql/my.cnf"};
    // A MARIADB_HOME set to nothing gives /my.cnf, whereas an empty HOME adds no file.
    if (const auto folder = optionFolderFromEnvironment())
        files.push_back(*folder + "/my.cnf");
    if (const char* home = std::getenv("HOME"); home && *home)
        files.push_back(std::string(home) + "/.my.cnf");
    return files;
}
#endif

void ConnectionSettings::checkFiles() const {
    if (optionFile) {
        // This check is needed first: refuseWorldWritableOptionFile() passes over a file it cannot
        // find, so alone it would let a missing named file through.
        requireReadableOptionFile(*optionFile);
        refuseWorldWritableOptionFile(*optionFile);
        return;
    }
    for (const auto& file : standardOptionFiles())
        refuseWorldWritableOptionFile(file);
}

ConnectionSettings ConnectionSettings::fromEnvironment() {
    ConnectionSettings s;
    // An empty BAZA_TOOLS_CONFIG counts as not set, and the standard files apply.
    if (const char* file = std::getenv("BAZA_TOOLS_CONFIG"); file && *file)
        s.optionFile = file;
    s.checkFiles();
    return s;
}

} // namespace baza
