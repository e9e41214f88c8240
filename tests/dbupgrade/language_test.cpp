// The upgrade's refusals, notices and errors in the operator's language: each
// shown once on a Macedonian system and once under C.UTF-8, with the facts it
// carries (names, numbers, paths) in both.
#include "installation.h"
#include "test_files.h"

#include <baza_ui/error_report.h>
#include <baza_ui/main_window.h>
#include <box_screenshot.h>
#include <console_commands.h>
#include <information_box.h>
#include <scoped_environment.h>
#include <scoped_language.h>
#include <test_db.h>
#include <upgrade_window.h>

#include <gtest/gtest.h>

#include <QPushButton>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using baza::test::AdminDb;
using baza::test::ScopedEnvironment;
using baza::test::ScopedLanguage;
using dbupgrade::UpgradeWindow;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Tells whether a text holds any Cyrillic, which the English pass uses to catch an untranslated
// remnant. Testing lead bytes is enough: continuation bytes lie in 0x80 to 0xBF and cannot match.
// The loop variable must be unsigned, since a signed char would make 0xD0 negative and no byte
// would ever match.
bool hasCyrillic(const std::string& text) {
    // Cyrillic letters are U+0400 to U+04FF: lead bytes 0xD0 to 0xD3 in UTF-8.
    for (unsigned char c : text)
        if (c >= 0xD0 && c <= 0xD3)
            return true;
    return false;
}

// The expected facts below spell this name out inside 'lang_op'@'localhost', so the two must
// change together.
constexpr const char* kUser = "lang_op";
constexpr const char* kPassword = "Lang-Op-5521";

// One situation to bring about and what must be said about it. `facts` must appear in both
// languages; `english` and `macedonian` must each appear in their own language and be absent from
// the other.
struct Case {
    const char* name;
    // Runs on a freshly loaded installation, before the language under test is set.
    std::function<void(AdminDb&, const dbupgrade::ProgramFiles&)> arrange;
    std::vector<std::string> facts; // in both languages
    const char* english;            // in the English text only
    const char* macedonian;         // in the Macedonian text only
};

class UpgradeLanguage : public ::testing::Test {
  protected:
    void SetUp() override {
        // An earlier run that was killed may have left the account behind, and CREATE USER fails
        // on an existing one.
        admin.exec(std::string("DROP USER IF EXISTS '") + kUser + "'@'localhost'");
        files = {dir.path() / "orvenaII.exe", dir.path() / "orvenaII._"};
    }
    void TearDown() override {
        // Closes the second session first, so that it no longer holds its lock or database when
        // the installation is dropped.
        other.reset();
        admin.exec(std::string("DROP USER IF EXISTS '") + kUser + "'@'localhost'");
        dbupgrade::test::dropInstallation(admin);
    }

    // The account, with `rights` on top of ALL on the three databases; the
    // settings file the program reads names it.
    void useAccount(const std::string& rights) {
        admin.exec(std::string("CREATE USER '") + kUser + "'@'localhost' IDENTIFIED BY '" +
                   kPassword + "'");
        for (const char* db : {"baza", "baza1", "test"})
            admin.exec(std::string("GRANT ALL ON ") + db + ".* TO '" + kUser + "'@'localhost'");
        // SHOW DATABASES and PROCESS are global privileges, which can be granted only ON *.*; ALL
        // on the three databases does not include them. Empty `rights` therefore gives an account
        // lacking both, and "SHOW DATABASES" one lacking only PROCESS.
        if (!rights.empty())
            admin.exec("GRANT " + rights + " ON *.* TO '" + std::string(kUser) + "'@'localhost'");
        // The new object is built before the one it replaces is destroyed, so `settings` must be
        // empty here; the loop below resets it after every pass.
        settings = std::make_unique<ScopedEnvironment>(
            "BAZA_TOOLS_CONFIG", *baza::test::accountSettings(kUser, kPassword).optionFile);
    }

    // Everything the window says, box by box, from its creation to the end of
    // the click on the continue button.
    std::vector<std::string> shown() {
        std::vector<std::string> texts;
        baza::setReporter([&](const std::string& title, const std::string& text) {
            texts.push_back(title + ": " + text);
        });
        dbupgrade::setInformationSink([&](const std::string& text) { texts.push_back(text); });
        const auto w =
            baza::createMainWindow([&] { return std::make_unique<UpgradeWindow>(files); });
        // Without a window there is nothing to click, and what was reported during its creation is
        // the whole result.
        if (w) {
            w->show();
            w->findChild<QPushButton*>("LMDSpeedButton1")->click();
        }
        // Both lambdas hold a reference to the local `texts`, so they must be taken out before it
        // goes out of scope.
        dbupgrade::setInformationSink({});
        baza::setReporter({});
        return texts;
    }

    AdminDb admin;
    // A second session that stays open while the window runs, for the cases in which somebody else
    // is on the server.
    std::unique_ptr<AdminDb> other;
    std::unique_ptr<ScopedEnvironment> settings;
    dbupgrade::test::TempFolder dir{"dbupgrade-language"};
    dbupgrade::ProgramFiles files;
};

TEST_F(UpgradeLanguage, EveryBoxInMacedonianAndInEnglish) {
    const std::string staged = baza::shownPath(dir.path() / "orvenaII._");
    const Case cases[] = {
        {"a failed step",
         [](AdminDb& a, const auto&) { a.exec("ALTER TABLE baza.fakturi DROP COLUMN izjava"); },
         {"alterfakturi", "Unknown column 'izjava' in 'fakturi'"},
         "baza, step 5 (alterfakturi)",
         "baza, чекор 5 (alterfakturi)"},
        {"already at the release",
         [](AdminDb&, const auto&) { ASSERT_EQ(dbupgrade::test::runUpgrade(), std::nullopt); },
         {"baza1", "19.11.04"},
         "already at",
         "веќе е на"},
        {"another upgrade running",
         [this](AdminDb&, const auto&) {
             // The lock belongs to the session that took it, so `other` has to outlive this
             // function. The timeout of 0 means it does not wait for the lock.
             other = std::make_unique<AdminDb>();
             other->exec("DO GET_LOCK('baza-tools.dbupgrade', 0)");
         },
         {"'root'"},
         "Another upgrade is running on this server",
         "На овој сервер тече друга надградба"},
        {"the application still open",
         [this](AdminDb&, const auto&) {
             // USE alone is enough: the session then has baza1 as its current database while
             // running no statement.
             other = std::make_unique<AdminDb>();
             other->exec("USE baza1");
         },
         {"baza, baza1", "baza1", "'root'"},
         "The application is still open",
         "Апликацијата е сѐ уште отворена"},
        {"an account that cannot see every database",
         [this](AdminDb&, const auto&) { useAccount(""); },
         {"'lang_op'@'localhost'", "GRANT SHOW DATABASES ON *.* TO 'lang_op'@'localhost'"},
         "cannot list every database",
         "не може да ги види сите бази"},
        {"an account that sees only its own sessions",
         [this](AdminDb&, const auto&) { useAccount("SHOW DATABASES"); },
         {"'lang_op'@'localhost'", "PROCESS", "30 s"},
         "lacks the PROCESS privilege",
         "ја нема привилегијата PROCESS"},
        {"a staged file that is no program",
         [](AdminDb&, const dbupgrade::ProgramFiles& f) {
             // Each temporary stream closes at the end of its statement, so both files are
             // complete before the window looks at them. Only the staged one lacks the MZ start.
             std::ofstream(f.main) << "MZ old";
             std::ofstream(f.staged) << "cut";
         },
         {staged, "MZ"},
         "does not start as a Windows program",
         "не почнува како програма за Windows"},
        {"no server at the start",
         [this](AdminDb&, const auto&) {
             // An address instead of localhost makes the client use TCP, so the port counts.
             // `admin` connected earlier and can still load and clean up.
             const std::string file = baza::test::privatePath("lang-no-server.cnf");
             dbupgrade::test::writeOptionFile(
                 file, {{"host", "127.0.0.1"}, {"port", "1"}, {"socket", std::nullopt}});
             settings = std::make_unique<ScopedEnvironment>("BAZA_TOOLS_CONFIG", file);
         },
         {"Application Error: Exception DbError in module",
          "Can't connect to MySQL server on '127.0.0.1'"},
         "The server cannot be reached",
         "Серверот не е достапен"},
    };
    for (const Case& c : cases) {
        for (const char* lang : {"mk_MK.UTF-8", "C.UTF-8"}) {
            SCOPED_TRACE(std::string(c.name) + " under " + lang);
            // Loaded anew for each language too, because a pass can alter it: one case drops a
            // column, another upgrades everything.
            dbupgrade::test::loadInstallation(admin);
            c.arrange(admin, files);
            std::string said;
            {
                // The language covers only the window's run; clean-up and checks happen outside
                // it.
                ScopedLanguage language(lang);
                for (const std::string& text : shown())
                    said += text + "\n";
            }
            // Undoes whatever `arrange` set up, before any check can leave the test. A file that
            // was never written is no error for remove().
            other.reset();
            settings.reset();
            admin.exec(std::string("DROP USER IF EXISTS '") + kUser + "'@'localhost'");
            std::filesystem::remove(files.staged);
            std::filesystem::remove(files.main);
            // An empty text would pass the checks below that a phrase is absent.
            ASSERT_FALSE(said.empty());
            for (const std::string& fact : c.facts)
                EXPECT_TRUE(contains(said, fact)) << fact << "\n" << said;
            const bool macedonian = lang[0] == 'm';
            // Each phrase is checked in both passes. Under mk_MK.UTF-8 `macedonian` is true, so
            // the Macedonian phrase must be found and the English one must not; under C.UTF-8 it
            // is the reverse.
            EXPECT_EQ(contains(said, c.macedonian), macedonian) << said;
            EXPECT_EQ(contains(said, c.english), !macedonian) << said;
            // The opposite cannot be asked of the Macedonian text, which rightly carries Latin
            // names, paths and statements.
            if (!macedonian) {
                EXPECT_FALSE(hasCyrillic(said)) << said;
            }
        }
    }
}

// The box as the operator sees it, in both languages: the refusal of an
// account that cannot see every database.
TEST_F(UpgradeLanguage, RefusalBoxScreenshots) {
    dbupgrade::test::loadInstallation(admin);
    useAccount("");
    for (const auto& [lang, name, word] :
         {std::tuple{"mk_MK.UTF-8", "dbupgrade-refusal-mk", "Во ред"},
          std::tuple{"C.UTF-8", "dbupgrade-refusal-en", "OK"}}) {
        // Declared before the window, so the language is in force while the window is built and
        // until it has been destroyed.
        ScopedLanguage language(lang);
        UpgradeWindow w(files);
        w.show();
        QString text;
        QStringList buttons;
        // The click is passed as a function, so the grab can get ready before the box appears.
        const QImage picture = baza::test::grabNextBox(
            [&] { w.findChild<QPushButton*>("LMDSpeedButton1")->click(); }, name, &text, &buttons);
        ASSERT_FALSE(picture.isNull()) << lang;
        EXPECT_GT(picture.width(), 200);
        EXPECT_TRUE(text.contains("'lang_op'@'localhost'")) << text.toStdString();
        // The box's own button speaks the language too.
        EXPECT_EQ(buttons, QStringList{QString::fromUtf8(word)});
    }
}

// --run on the console: the refusal and its facts in the operator's language.
TEST_F(UpgradeLanguage, RunCommandSpeaksTheLanguage) {
    dbupgrade::test::loadInstallation(admin);
    useAccount("");
    for (const auto& [lang, words] : {std::pair{"mk_MK.UTF-8", "не може да ги види сите бази"},
                                      std::pair{"C.UTF-8", "cannot list every database"}}) {
        ScopedLanguage language(lang);
        std::ostringstream out, err;
        // Runs in this process with string streams for the console. The refusal must give exit
        // code 1 and write its text to `err`.
        EXPECT_EQ(dbupgrade::runCommand(files, out, err), 1);
        EXPECT_TRUE(contains(err.str(), words)) << err.str();
        EXPECT_TRUE(contains(err.str(), "'lang_op'@'localhost'")) << err.str();
    }
}

} // namespace
