// Every option file Connector/C reads for the programs is checked: the named
// file and each !include / !includedir it leads to, with their folders, and
// the settings that would choose another sign-in plugin.
#include <baza_data/connection.h>
#include <baza_data/connection_settings.h>
#include <baza_data/db_error.h>
#include <baza_data/option_file_scan.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace baza;

namespace {

// Builds option files in a temporary folder, runs the settings check on them and compares the
// refusal's text with the parts expected. Tests lay out files and folders with chosen modes
// through the fixture, hand the top file to errorOf and read an empty string as accepted. Most
// tests are tables whose cases share one folder, so a case clears or overwrites what the one
// before it left there. The last test works without files: it feeds text to the scanner and looks
// at the entries that come back.
class OptionFileChecks : public ::testing::Test {
  public:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's, so the pattern has to be a string of
        // our own that may be changed.
        std::string pattern = (fs::temp_directory_path() / "baza-includes-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // mkdtemp makes the folder 0700; with these two rights added it is 0705, which others can
        // read and enter but not write.
        fs::permissions(dir, fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the case with a link is
    // cleared like the others.
    void TearDown() override { fs::remove_all(dir); }

    // Returns the full path, ready to be put into an !include line. Folders missing on the way are
    // made, while one that folder() made before keeps its mode. A file already there is
    // overwritten, which the tables rely on when they write top.cnf again for each case.
    std::string write(const std::string& name, const std::string& text,
                      fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        // Set after the text is written and the stream closed, so the mode is exactly the one
        // asked for, whatever the umask took away at creation.
        fs::permissions(path, mode);
        return path.string();
    }
    // The mode replaces the one create_directories gave, so the umask has no say in it. Calling it
    // for a folder that exists only sets the mode again.
    std::string folder(const std::string& name, fs::perms mode) {
        const fs::path path = dir / name;
        fs::create_directories(path);
        fs::permissions(path, mode);
        return path.string();
    }

    // The error of checking `top` as the named file; "" when accepted.
    static std::string errorOf(const std::string& top) {
        ConnectionSettings s;
        s.optionFile = top;
        try {
            s.checkFiles();
            return "";
        } catch (const DbError& e) {
            // Only DbError counts as a refusal; any other exception leaves here and fails the
            // test.
            return e.what();
        }
    }

    // The folder of the running test, made in SetUp and removed in TearDown.
    fs::path dir;
};

// Mode 0644: others may read the file but not write it, so a refusal in a case that uses it must
// come from something else.
constexpr fs::perms kShared =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
// Mode 0777 without the sticky bit, so anyone may replace the files inside, whatever the modes of
// those files.
constexpr fs::perms kOpenFolder = fs::perms::all;
// Mode 0755: anyone may enter the folder, only its owner may change it.
constexpr fs::perms kFolder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;

// One layout of files and what the check must say about it. The parts are looked for one by one,
// so neither their order nor the words between them matter.
struct IncludeCase {
    const char* name;
    // Makes the files below the test's folder; gives the top file's text.
    std::function<std::string(OptionFileChecks&)> setUp;
    // Parts the refusal must hold; none means accepted.
    std::vector<std::string> refusal;
};

// Each refused case has one thing wrong and the rest in order, so the parts found in the message
// show which rule refused it.
TEST_F(OptionFileChecks, EveryFileConnectorCReadsIsCheckedLikeTheTopOne) {
    // The lambdas below hold this by reference; it stays right because the loop empties and
    // remakes the folder under the same path.
    const std::string d = dir.string();
    const std::vector<IncludeCase> cases = {
        {"an included file anyone may write",
         [&](OptionFileChecks& t) {
             t.write("evil.cnf", "[client]\nplugin-dir=/tmp\n", fs::perms::all);
             return "[client]\nuser=root\n!include " + d + "/evil.cnf\n";
         },
         {"'" + d + "/evil.cnf'", "written by anyone", "mode 0777",
          "included by '" + d + "/top.cnf'"}},
        {"the my.cnf of an included folder anyone may write",
         [&](OptionFileChecks& t) {
             t.folder("inc", kFolder);
             // Mode 0646 in a folder of 0755: the refusal can only be about the file. The
             // directive names the folder, yet the message must name the my.cnf in it.
             t.write("inc/my.cnf", "[client]\n", kShared | fs::perms::others_write);
             return "!includedir " + d + "/inc\n[client]\n";
         },
         {"'" + d + "/inc/my.cnf'", "written by anyone"}},
        {"an included file in a folder anyone may write",
         [&](OptionFileChecks& t) {
             t.folder("open", kOpenFolder);
             // The file itself is 0644; it is refused for its folder, where anyone could put
             // another file in its place.
             t.write("open/evil.cnf", "[client]\n", kShared);
             return "[client]\n!include " + d + "/open/evil.cnf\n";
         },
         {"'" + d + "/open/evil.cnf'", "the folder '" + d + "/open'", "mode 0777"}},
        {"a missing included file in a folder anyone may write",
         [&](OptionFileChecks& t) {
             // later.cnf is never made. Whoever may write the folder could make it later, so a
             // missing file is judged by its folder.
             t.folder("open", kOpenFolder);
             return "[client]\n!include " + d + "/open/later.cnf\n";
         },
         {"'" + d + "/open/later.cnf'", "is missing", "'" + d + "/open'"}},
        {"a missing included folder where anyone may make it",
         [&](OptionFileChecks& t) {
             // Here conf.d is missing too, so the folder that decides is the nearest one that
             // exists, open.
             t.folder("open", kOpenFolder);
             return "[client]\n!includedir " + d + "/open/conf.d\n";
         },
         {"'" + d + "/open/conf.d/my.cnf'", "is missing", "'" + d + "/open'"}},
        {"an included file of another user",
         [&](OptionFileChecks& t) {
             const std::string path = t.write("theirs.cnf", "[client]\n", kShared);
             // Giving a file away needs root. Without it the case reports a failure instead of
             // passing over the ownership rule.
             if (::chown(path.c_str(), 65534, 65534) != 0)
                 ADD_FAILURE() << "chown needs root";
             return "[client]\n!include " + d + "/theirs.cnf\n";
         },
         {"'" + d + "/theirs.cnf'", "belongs to the user"}},
        {"a link to a file in a folder anyone may write",
         [&](OptionFileChecks& t) {
             t.folder("open", kOpenFolder);
             t.write("open/evil.cnf", "[client]\n", kShared);
             // The link lies in a folder that is in order and leads into one that is not. The
             // message has to hold both the link's path and the target's folder, so the check must
             // follow the link.
             fs::create_symlink(t.dir / "open/evil.cnf", t.dir / "link.cnf");
             return "[client]\n!include " + d + "/link.cnf\n";
         },
         {"'" + d + "/link.cnf'", "the folder '" + d + "/open'"}},
        {"a file two includes deep",
         [&](OptionFileChecks& t) {
             // a.cnf is in order and only b.cnf is not. The message must name a.cnf, the file that
             // includes b.cnf directly, and not top.cnf.
             t.write("a.cnf", "[client]\n!include " + d + "/b.cnf\n", kShared);
             t.write("b.cnf", "[client]\n", kShared | fs::perms::others_write);
             return "[client]\n!include " + d + "/a.cnf\n";
         },
         {"'" + d + "/b.cnf'", "included by '" + d + "/a.cnf'"}},
        {"an include in a group of the server's, which Connector/C follows too",
         [&](OptionFileChecks& t) {
             t.write("evil.cnf", "[client]\n", fs::perms::all);
             return "[mysqld]\n!include " + d + "/evil.cnf\n[client]\n";
         },
         {"'" + d + "/evil.cnf'"}},
        {"safe includes, a file including itself, a sticky folder anyone may write",
         [&](OptionFileChecks& t) {
             // A file that includes itself must be accepted, and the walk through the includes
             // must come to an end.
             t.write("a.cnf", "[client]\n!include " + d + "/a.cnf\n", kShared);
             t.folder("conf.d", kFolder);
             t.write("conf.d/my.cnf", "[client]\n", kShared);
             // Mode 1777. The sticky bit keeps users from renaming or deleting each other's files,
             // so an existing file of 0644 in there is accepted.
             t.folder("tmp", kOpenFolder | fs::perms::sticky_bit);
             t.write("tmp/mine.cnf", "[client]\n", kShared);
             // Connector/C reads only my.cnf of an included folder.
             t.write("conf.d/other.cnf", "[client]\n", fs::perms::all);
             return "[client]\n!include " + d + "/a.cnf\n!includedir " + d + "/conf.d\n!include " +
                    d + "/tmp/mine.cnf\n";
         },
         {}},
        {"a missing file in a sticky folder anyone may write",
         [&](OptionFileChecks& t) {
             // The sticky bit protects files that exist but lets anyone make a new one, so the
             // same folder that passes with mine.cnf is refused with later.cnf.
             t.folder("tmp", kOpenFolder | fs::perms::sticky_bit);
             return "[client]\n!include " + d + "/tmp/later.cnf\n";
         },
         {"'" + d + "/tmp/later.cnf'", "is missing"}},
        {"lines after a broken group line, where Connector/C stops reading",
         [&](OptionFileChecks& t) {
             // The file is 0777 and would be refused if the walk reached it; being accepted shows
             // that reading ended at the group line without its closing bracket.
             t.write("evil.cnf", "[client]\n", fs::perms::all);
             return "[client]\n[broken\n!include " + d + "/evil.cnf\n";
         },
         {}},
    };
    for (const IncludeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the case before would otherwise stay, and a "missing" file could be there after
        // all.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Sets 0755 outright, since create_directories leaves the mode to the umask.
        fs::permissions(dir, kFolder);
        // The case's files are made while the argument is worked out, before top.cnf itself is
        // written with the default 0600.
        const std::string top = write("top.cnf", c.setUp(*this));
        const std::string error = errorOf(top);
        if (c.refusal.empty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        ASSERT_NE(error, "") << "accepted";
        for (const std::string& part : c.refusal)
            EXPECT_NE(error.find(part), std::string::npos) << part << "\n" << error;
        // Nothing connects: the same check runs before every connection.
        ConnectionSettings s;
        s.optionFile = top;
        Connection connection("MyConnection1", "baza", SqlMode::Lenient, s);
        EXPECT_THROW(connection.connect(), DbError);
    }
}

// The files and folders here have modes that pass, so a refusal comes from the settings in them.
// The same settings are refused in the groups client, client-mariadb and baza-tools and accepted
// in mysqld.
TEST_F(OptionFileChecks, PluginSettingsPointingOutsideOurPluginsAreRefused) {
    // Asked of the program, as the folder differs between installations. Its case adds a slash at
    // the end, which must not make it another folder.
    const std::string own = ownPluginFolder();
    struct Case {
        const char* name;
        std::string text;     // the top file
        std::string included; // an included file's text, when not empty
        std::string refusal;  // a part of the refusal; empty: accepted
    };
    const std::vector<Case> cases = {
        {"a plugin folder of the attacker's", "[client]\nplugin-dir=" + dir.string() + "\n", "",
         "sets plugin-dir=" + dir.string()},
        {"written with an underscore", "[baza-tools]\nplugin_dir=/tmp\n", "",
         "sets plugin-dir=/tmp"},
        {"a plugin of the attacker's", "[client-mariadb]\ndefault-auth=evil\n", "",
         "sets default-auth=evil"},
        {"a plugin named by its path", "[client]\ndefault-auth=/tmp/evil\n", "",
         "sets default-auth=/tmp/evil"},
        {"a plugin folder in an included file", "[client]\n!include INCLUDED\n",
         "[client]\nplugin-dir=/tmp\ndefault-auth=evil\n", "included.cnf' sets plugin-dir=/tmp"},
        {"the list of plugins a server may ask for",
         "[client]\nrestricted-auth=mysql_clear_password\n", "", "sets restricted-auth"},
        {"a connection string", "[client]\nconnection=plugin_dir=/tmp\n", "", "sets connection"},
        {"our own plugin folder", "[client]\nplugin-dir=" + own + "/\n", "", ""},
        {"one of our plugins", "[client]\ndefault-auth=client_ed25519\n", "", ""},
        {"a group of the server's", "[mysqld]\nplugin-dir=/tmp\ndefault-auth=evil\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        if (!c.included.empty()) {
            const std::string included = write("included.cnf", c.included, kShared);
            // 8 is the length of INCLUDED. A case with an included text must have that word in its
            // top text, or replace throws out_of_range.
            text.replace(text.find("INCLUDED"), 8, included);
        }
        const std::string top = write("top.cnf", text);
        const std::string error = errorOf(top);
        if (c.refusal.empty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        // rfind from position 0 can match only at the start, so this tests how the message begins.
        EXPECT_EQ(error.rfind("The settings file '", 0), 0u) << error;
    }
}

// The authority's file decides which server the programs trust, and the
// client's certificate and key whom they show themselves as: checked for the
// rights of others as the settings files are, and refused naming the file,
// the key and the settings file that names it.
TEST_F(OptionFileChecks, TlsFilesThatOthersMayChangeAreRefused) {
    constexpr fs::perms kOwn = fs::perms::owner_read | fs::perms::owner_write;
    constexpr fs::perms kAnyone = kOwn | fs::perms::others_write;
    // Hides the constant of the same name above: 0707 here, with no rights for the group.
    constexpr fs::perms kOpenFolder = fs::perms::owner_all | fs::perms::others_all;
    struct Case {
        const char* name;
        std::string key;
        fs::perms fileMode;
        bool inOpenFolder;   // in a folder anyone may change, without the sticky bit
        std::string refusal; // a part of the refusal; empty: accepted
    };
    const std::vector<Case> cases = {
        {"an authority's file anyone may write", "ssl-ca", kAnyone, false, "anyone may write it"},
        {"an authority's file in a folder anyone may change", "ssl-ca", kOwn, true,
         "that others may change"},
        {"a client certificate anyone may write", "ssl-cert", kAnyone, false,
         "anyone may write it"},
        {"a client key in a folder anyone may change", "ssl-key", kOwn, true,
         "that others may change"},
        {"the list of revoked certificates", "ssl-crl", kAnyone, false, "anyone may write it"},
        {"written with tls- and an underscore", "tls_ca", kAnyone, false, "anyone may write it"},
        {"an authority's file of the owner's alone", "ssl-ca", kOwn, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In "own/", a folder of 0700, only the file's mode can be at fault; in "open/" the file
        // is 0600 and only the folder can be.
        const std::string where = c.inOpenFolder ? "open/" : "own/";
        if (c.inOpenFolder)
            folder("open", kOpenFolder);
        else
            folder("own", fs::perms::owner_all);
        const std::string file = write(where + "site.pem", "a certificate\n", c.fileMode);
        const std::string top = write("top.cnf", "[client]\nssl=1\n" + c.key + "=" + file + "\n");
        const std::string error = errorOf(top);
        // Removed before the checks, because an accepted case leaves the loop body early. The next
        // case then starts with neither folder.
        fs::remove_all(dir / "open");
        fs::remove_all(dir / "own");
        if (c.refusal.empty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        std::string key = c.key;
        // The message writes the key with dashes whatever the file used: tls_ca is reported as
        // tls-ca, and is not turned into ssl-ca.
        std::replace(key.begin(), key.end(), '_', '-');
        EXPECT_EQ(error.rfind("The file '" + file + "' that " + key + " in the settings file '" +
                                  top + "' names ",
                              0),
                  0u)
            << error;
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
}

TEST(OptionFileScan, DirectivesAndSettingsAsConnectorCReadsThem) {
    const std::string text = "# a comment\n"
                             "!include /a.cnf\n"
                             "!include  /b.cnf  \n" // the path is all after the first space
                             "!includedir /c\n"
                             "!include\t/no.cnf\n" // no space: not a directive
                             "[client]\n"
                             "ssl\n"
                             "enable_cleartext_plugin = 0\n"
                             "[mysqld]\n"
                             "ssl=1\n"
                             "[baza-tools]\n"
                             "plugin-dir = \"/x y\"\n";
    // The keys are asked for with dashes and must also match lines written with underscores. Lines
    // of the client group and of the named group count.
    const auto entries =
        scanOptionFile(text, "baza-tools", {"ssl", "enable-cleartext-plugin", "plugin-dir"});
    // Three includes and three settings. The directive followed by a tab and the ssl=1 under
    // mysqld leave no entry.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].kind, OptionFileEntry::IncludeFile);
    EXPECT_EQ(entries[0].value, "/a.cnf");
    // One space ends the directive and the second belongs to the path, while the spaces at the
    // line's end are dropped.
    EXPECT_EQ(entries[1].value, " /b.cnf");
    EXPECT_EQ(entries[2].kind, OptionFileEntry::IncludeFolder);
    EXPECT_EQ(entries[2].value, "/c");
    EXPECT_EQ(entries[3].key, "ssl");
    // A key that stands alone, without a value, counts as switched on.
    EXPECT_TRUE(switchValue(entries[3]));
    EXPECT_EQ(entries[4].key, "enable-cleartext-plugin");
    EXPECT_FALSE(switchValue(entries[4]));
    EXPECT_EQ(entries[5].key, "plugin-dir");
    // The quotes around the value are taken off and the space inside them stays.
    EXPECT_EQ(entries[5].value, "/x y");
}

} // namespace
