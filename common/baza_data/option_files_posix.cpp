// Whether someone other than root and the running user may change an option
// file on Linux: the file itself, any folder on its way (so it could be
// swapped), or, where it is missing, the folder it would be made in.
#include <baza_data/connection_settings.h>

#include <baza_data/db_error.h>

#include <mysql.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace baza {
namespace {

// The mask drops the file type: 0100664 prints as 0664, and a sticky folder keeps its bit, as in
// 1777.
std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

bool trustedOwner(uid_t uid) {
    return uid == 0 || uid == ::geteuid();
}

std::string userName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid))
        return pw->pw_name;
    return std::to_string(uid);
}

// A group write right is harmless only in the owner's own group with nobody else in it.
bool groupIsOwnersAlone(const struct stat& info) {
    // An owner or group that the system does not know gives false, so the group's write right then
    // counts as someone else's.
    const passwd* owner = ::getpwuid(info.st_uid);
    if (!owner || owner->pw_gid != info.st_gid)
        return false;
    const group* g = ::getgrgid(info.st_gid);
    return g && (!g->gr_mem || !g->gr_mem[0]);
}

// Who besides root and us may change the file or folder `info` describes;
// empty when nobody.
OwnText othersWhoMayWrite(const struct stat& info) {
    // The owner is tested first, whatever the mode, because an owner can give himself the write
    // right at any time. The returned text is both the verdict and the reason put into the
    // message.
    if (!trustedOwner(info.st_uid))
        return translate("baza", "it belongs to the user %1").arg(userName(info.st_uid));
    if (info.st_mode & S_IWOTH)
        return translate("baza", "mode %1, anyone may write it").arg(modeText(info.st_mode));
    if ((info.st_mode & S_IWGRP) && !groupIsOwnersAlone(info))
        return translate("baza", "mode %1, its group may write it").arg(modeText(info.st_mode));
    return {};
}

bool empty(const OwnText& text) {
    return text.english().empty();
}

[[noreturn]] void refuse(const std::string& path, const std::string& includedBy,
                         const std::string& key, const OwnText& why) {
    // `includedBy` has two meanings: with a key it is the settings file that names `path`; without
    // one it is the file that includes `path`, or empty.
    if (!key.empty())
        throw DbError(translate("baza", "The file '%1' that %2 in the settings file '%3' names "
                                        "%4; whoever may change it chooses the authority or "
                                        "certificate that the connection relies on. Make it "
                                        "and every folder above it writable by its owner alone "
                                        "(chmod go-w), owned by root or by the user who runs "
                                        "the programs, and start again.")
                          .arg(path)
                          .arg(key)
                          .arg(includedBy)
                          .arg(why));
    const OwnText from =
        includedBy.empty() ? OwnText() : translate("baza", " (included by '%1')").arg(includedBy);
    throw DbError(translate("baza", "The settings file '%1'%2 %3, so its server, account and "
                                    "sign-in plugins cannot be trusted; the mysql client ignores "
                                    "a file anyone may write too. Make it and every folder above "
                                    "it writable by its owner alone (chmod go-w), owned by root "
                                    "or by the user who runs the programs, and start again.")
                      .arg(path)
                      .arg(from)
                      .arg(why));
}

} // namespace

// Walks the path from / one name at a time and follows links itself, so that the folders on the
// way are judged and not just the final file. `rest` holds the names still to come, `folder` the
// folder reached so far with its links resolved, and `folderInfo` what lstat says of it; the last
// two must change together. A finding leaves through refuse or a DbError thrown here.
void refuseWorldWritableOptionFile(const std::string& path, const std::string& includedBy,
                                   const std::string& key) {
    std::string start = path;
    if (start.empty() || start[0] != '/') {
        // Connector/C opens a relative path from the current folder.
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return;
        start = std::string(cwd) + "/" + path;
    }
    std::deque<std::string> rest;
    // Splits at slashes and drops empty parts, so //etc/my.cnf gives etc and my.cnf. With `front`
    // the parts go, in their order, ahead of what is left.
    auto pushPath = [&](const std::string& p, bool front) {
        std::deque<std::string> parts;
        size_t at = 0;
        while (at <= p.size()) {
            size_t slash = p.find('/', at);
            if (slash == std::string::npos)
                slash = p.size();
            if (slash > at)
                parts.push_back(p.substr(at, slash - at));
            at = slash + 1;
        }
        if (front)
            rest.insert(rest.begin(), parts.begin(), parts.end());
        else
            rest.insert(rest.end(), parts.begin(), parts.end());
    };
    pushPath(start, false);

    std::string folder = "/";
    struct stat folderInfo {};
    if (::lstat("/", &folderInfo) != 0)
        return;
    // The root folder is judged on its own before the walk, and here the sticky bit is no excuse.
    if (const OwnText who = othersWhoMayWrite(folderInfo); !empty(who))
        refuse(path, includedBy, key,
               translate("baza", "lies in the folder '%1' that others may change (%2)")
                   .arg("/")
                   .arg(who));
    int links = 0;
    while (!rest.empty()) {
        const std::string name = rest.front();
        rest.pop_front();
        if (name == ".")
            continue;
        // `folder` holds no links, so cutting its last name gives the real parent: /a/b becomes
        // /a, /a becomes /, and / stays itself.
        if (name == "..") {
            const size_t slash = folder.find_last_of('/');
            folder = slash == 0 ? "/" : folder.substr(0, slash);
            ::lstat(folder.c_str(), &folderInfo);
            continue;
        }
        const std::string entry = folder == "/" ? "/" + name : folder + "/" + name;
        const OwnText folderWho = othersWhoMayWrite(folderInfo);
        struct stat info {};
        // lstat describes a link itself; its target gets its turn later. The sticky bit does not
        // stop anyone from creating a file, so a missing my.cnf in a folder of mode 1777 is
        // refused.
        if (::lstat(entry.c_str(), &info) != 0) {
            // Missing: whoever may write the folder may make it.
            if (!empty(folderWho))
                refuse(path, includedBy, key,
                       translate("baza", "is missing, and the folder '%1' where it would be "
                                         "made may be changed by others (%2)")
                           .arg(folder)
                           .arg(folderWho));
            return;
        }
        // In a folder others may write, only the sticky bit keeps them from
        // swapping an entry, and only one of root's or ours.
        const bool ownerReason = !trustedOwner(folderInfo.st_uid);
        // The sticky bit does not bind the folder's owner, so another user's folder is refused
        // even with it. In a root-owned /tmp of mode 1777, root's entry passes this test and a
        // third user's does not.
        if (!empty(folderWho) &&
            (ownerReason || !(folderInfo.st_mode & S_ISVTX) || !trustedOwner(info.st_uid)))
            refuse(path, includedBy, key,
                   translate("baza", "lies in the folder '%1' that others may change (%2)")
                       .arg(folder)
                       .arg(folderWho));
        if (S_ISLNK(info.st_mode)) {
            // The count runs over the whole walk, so links that point at each other end at the
            // 41st; Linux does not open such a path either.
            if (++links > 40)
                return;
            char target[PATH_MAX];
            const ssize_t n = ::readlink(entry.c_str(), target, sizeof target - 1);
            if (n < 0)
                return;
            // readlink writes no terminator, so the length must come from n.
            const std::string to(target, static_cast<size_t>(n));
            // The target takes the link's place ahead of the remaining names. A relative one goes
            // on from the link's own folder: /etc/my.cnf pointing to mysql/my.cnf leads to
            // /etc/mysql/my.cnf. An absolute one starts over at /.
            pushPath(to, true);
            if (!to.empty() && to[0] == '/') {
                folder = "/";
                ::lstat("/", &folderInfo);
            }
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (!rest.empty()) {
                // The folder just entered is judged in the next round, together with the entry
                // looked up in it.
                folder = entry;
                folderInfo = info;
                continue;
            }
            return; // a folder is not read as a file
        }
        if (!rest.empty())
            return; // a file in the middle of the path: nothing is read
        if (!S_ISREG(info.st_mode))
            return;
        if (const OwnText who = othersWhoMayWrite(info); !empty(who)) {
            // The mode is tested again because `who` names a foreign owner first: such a file with
            // mode 0666 still gets the message about everyone's write right. With a key, refuse
            // supplies the wording for an authority or certificate.
            if ((info.st_mode & S_IWOTH) && key.empty())
                throw DbError(
                    translate("baza", "The settings file '%1' may be written by anyone (mode "
                                      "%2)%3, so its server, account and sign-in plugins cannot "
                                      "be trusted; the mysql client ignores such a file too. "
                                      "Remove the write right of others (chmod o-w) and start "
                                      "again.")
                        .arg(path)
                        .arg(modeText(info.st_mode))
                        .arg(includedBy.empty()
                                 ? OwnText()
                                 : translate("baza", ", included by '%1'").arg(includedBy)));
            refuse(path, includedBy, key,
                   translate("baza", "may be changed by others (%1)").arg(who));
        }
        return;
    }
}

// Lists candidates without looking whether they exist. An empty HOME is left out, as it would
// yield /.my.cnf.
std::vector<std::string> standardOptionFiles() {
    std::vector<std::string> files = {"/etc/my.cnf", "/etc/mysql/my.cnf"};
    if (const auto folder = optionFolderFromEnvironment())
        files.push_back(*folder + "/my.cnf");
    if (const char* home = std::getenv("HOME"); home && *home)
        files.push_back(std::string(home) + "/.my.cnf");
    return files;
}

std::vector<std::string> optionFilesOfFolder(const std::string& folder) {
    return {folder + "/my.cnf"};
}

// The folder is a macro fixed at build time, so the environment does not change this answer.
std::string ownPluginFolder() {
    return MARIADB_PLUGINDIR;
}

} // namespace baza
