// The real personsedit binary under Xvfb: a person typed into the fields with
// xdotool and saved with the keyboard reaches `lica`.
#include "test_helpers.h"

#include <persons_list.h>
#include <scoped_environment.h>
#include <xvfb_display.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace personsedit::test;

namespace {

pid_t spawn(const std::vector<std::string>& argv, const std::string& display) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

template <class Ready> bool waitFor(Ready ready, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

TEST(PersonsEditEndToEnd, PersonTypedIntoTheFieldsIsSavedWithTheKeyboard) {
    baza::test::XvfbDisplay x;
    if (!x.available() || !baza::test::xdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not available";
    baza::test::AdminDb admin;
    loadPersons(admin);
    const Rows before = allPersons(admin);
    const std::string display = x.display();
    QTemporaryDir screenshots;
    ASSERT_TRUE(screenshots.isValid());

    const pid_t program = spawn({std::string(BAZA_BIN_DIR) + "/personsedit"}, display);
    const std::string window = x.waitForWindow("ЛИЦА", 20);
    // The window's activation puts the focus into the first-name field; keys
    // typed once the window has the focus come after it.
    const bool shown = !window.empty() && x.waitForFocus(window, 20);
    EXPECT_TRUE(shown);
    if (shown) {
        const char* fields[] = {"Petar", "Petrovski", "1501990450011",
                                "petar", "Pw-31 x",   "operator"};
        for (const char* text : fields) {
            x.run(std::string("xdotool type --delay 40 '") + text + "'");
            x.run("xdotool key Return");
        }
        // The focus is on "запиши" now; Enter does not press it, Space does.
        x.run("xdotool key Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(allPersons(admin), before) << "Enter on the save button saves nothing";
        x.run("xdotool key space");
        EXPECT_TRUE(
            waitFor([&] { return admin.scalar("SELECT COUNT(*) FROM baza.lica") == "7"; }, 10));
        const std::string shot = screenshots.filePath("personsedit-e2e.png").toStdString();
        EXPECT_EQ(x.run("import -window root '" + shot + "'"), 0);
    }
    stop(program);

    const Rows after = allPersons(admin);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(),
              (std::vector<baza::Value>{after.back()[0], "Petar", "Petrovski", "1501990450011",
                                        "petar", "Pw-31 x", "operator"}));
}

namespace {

// Screenshots of the real window, kept in the test's working directory.
std::string screenshotPath(const std::string& name) {
    mkdir("screenshots", 0755);
    return "screenshots/" + name;
}

bool visible(const baza::test::XvfbDisplay& x, const std::string& namePattern) {
    return x.run("xdotool search --onlyvisible --name '" + namePattern + "'") == 0;
}

bool someoneOnBaza(baza::test::AdminDb& admin) {
    return admin.scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE db='baza'") !=
           "0";
}

} // namespace

// Another user saves Марија's status while this window has changed Марија,
// Горан and Љубица (keys in the grid). The save (a click on "запиши") is
// refused naming Марија; "Discard changes" from the grid's menu, opened with
// the menu key, drops her change alone; the next click writes the other two.
// Refresh with a change pending then asks, and "Не" (Enter) keeps the change.
TEST(PersonsEditEndToEnd, RefusedSaveThenDiscardChangesSavesTheOthersAndRefreshAsks) {
    baza::test::XvfbDisplay x;
    if (!x.available() || !baza::test::xdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not available";
    baza::test::AdminDb admin;
    loadPersons(admin);
    const std::string display = x.display();
    auto status = [&](int id) {
        return admin.scalar("SELECT status FROM baza.lica WHERE id=" + std::to_string(id));
    };

    const pid_t program = spawn({std::string(BAZA_BIN_DIR) + "/personsedit"}, display);
    const std::string window = x.waitForWindow("ЛИЦА", 20);
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(waitFor([&] { return someoneOnBaza(admin); }, 10)) << "the list is open";
    auto key = [&](const std::string& keys) { x.run("xdotool key --delay 60 " + keys); };
    auto type = [&](const std::string& text) { x.run("xdotool type --delay 40 '" + text + "'"); };
    auto clickSave = [&] { x.run("xdotool mousemove --window " + window + " 181 260 click 1"); };
    // A right click on a row of the grid (rows 20 pixels high under the titles).
    auto gridMenuOnRow = [&](int row) {
        x.run("xdotool mousemove --window " + window + " 300 " + std::to_string(37 + 20 * row) +
              " click 3");
    };

    // From the first-name field through the other fields and "запиши" to the
    // grid, then to Марија's status.
    key("Tab Tab Tab Tab Tab Tab Tab ctrl+Home End");
    type("gost1");
    key("Return Escape End");
    type("gost2");
    key("Return Escape End");
    type("gost3");
    key("Return Escape");
    admin.exec("UPDATE baza.lica SET status='шеф' WHERE id=3");

    clickSave();
    const std::string refusal = x.waitForWindow("^personsedit$", 10);
    EXPECT_FALSE(refusal.empty()) << "the refusal box";
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // drawn before the shot
    EXPECT_EQ(x.run("import -window root '" + screenshotPath("personsedit-refusal.png") + "'"), 0);
    EXPECT_EQ(status(3), "шеф");
    EXPECT_EQ(status(4), "царински застапник") << "nothing after the refused change";

    // OK; the grid's menu on Марија's row, the current one: "Discard changes".
    key("Return");
    EXPECT_TRUE(waitFor([&] { return !visible(x, "^personsedit$"); }, 5));
    gridMenuOnRow(0);
    key("Down Down Down Down Down Down Return");
    clickSave();
    EXPECT_TRUE(waitFor([&] { return status(4) == "gost2" && status(5) == "gost3"; }, 10));
    EXPECT_EQ(status(3), "шеф") << "the other user's value stays";

    // After the save the first row, Марија, is current: one change, then Refresh.
    key("Tab ctrl+Home End");
    type("gost9");
    key("Return Escape");
    gridMenuOnRow(1);
    key("Down Down Down Down Down Down Down Return");
    const std::string question = x.waitForWindow("Потврда", 10);
    EXPECT_FALSE(question.empty()) << "the confirmation box";
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // drawn before the shot
    EXPECT_EQ(x.run("import -window root '" + screenshotPath("personsedit-confirmation.png") + "'"),
              0);
    key("Return"); // "Не", the default
    EXPECT_TRUE(waitFor([&] { return !visible(x, "Потврда"); }, 5));
    clickSave();
    EXPECT_TRUE(waitFor([&] { return status(3) == "gost9"; }, 10))
        << "\"Не\" kept the change, and the save wrote it";
    stop(program);
}

// A report holds lica (LOCK TABLES) while the operator saves a person typed
// with the keyboard: the window answers while the save waits and takes none of
// the keys typed meanwhile; after the bound the refusal box names the person
// and the holder, the person stays pending; with no window manager to give the focus
// back after the box, a second person typed into all six fields is kept whole;
// once the table is free one press of "запиши" writes both, each once.
TEST(PersonsEditEndToEnd, TableHeldByAReportEndsTheSaveAndKeepsEveryKeyTyped) {
    baza::test::XvfbDisplay x;
    if (!x.available() || !baza::test::xdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not available";
    baza::test::AdminDb admin;
    loadPersons(admin);
    const std::string display = x.display();

    // In Macedonian, as the operator reads the box.
    const baza::test::ScopedEnvironment language("LANG", "mk_MK.UTF-8");
    const pid_t program = spawn({std::string(BAZA_BIN_DIR) + "/personsedit"}, display);
    const std::string window = x.waitForWindow("ЛИЦА", 20);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(x.waitForFocus(window, 20));
    auto type = [&](const std::string& text) { x.run("xdotool type --delay 40 '" + text + "'"); };
    auto key = [&](const std::string& keys) { x.run("xdotool key --delay 60 " + keys); };
    auto click = [&](int left, int top) {
        x.run("xdotool mousemove --window " + window + " " + std::to_string(left) + " " +
              std::to_string(top) + " click 1");
    };
    auto count = [&](const std::string& where) {
        return admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE " + where);
    };

    type("Prvo");
    key("Return");
    type("Lice");
    baza::test::AdminDb report;
    report.exec("USE baza");
    report.exec("LOCK TABLES lica READ");
    // The save is seen waiting for the table.
    auto saveWaits = [&] {
        return admin.scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE "
                            "state LIKE 'Waiting for table%'") != "0";
    };
    const auto started = std::chrono::steady_clock::now();
    click(181, 260); // "запиши"
    // Typed while the save waits: back to the status field, a word, a space.
    EXPECT_TRUE(waitFor(saveWaits, personsedit::kLockWaitSeconds));
    key("shift+Tab");
    type("Zlo");
    key("space");
    const std::string refusal = x.waitForWindow("^personsedit$", 4 * personsedit::kLockWaitSeconds);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(refusal.empty()) << "the refusal box";
    EXPECT_GE(waited,
              std::chrono::seconds(personsedit::kLockWaitSeconds) - std::chrono::milliseconds(500));
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // drawn before the shot
    EXPECT_EQ(x.run("import -window root '" + screenshotPath("personsedit-lock-wait.png") + "'"),
              0);
    EXPECT_TRUE(visible(x, "^personsedit$")) << "the space typed during the wait left the box up";
    key("Return");
    EXPECT_TRUE(waitFor([&] { return !visible(x, "^personsedit$"); }, 5));
    report.exec("UNLOCK TABLES");
    EXPECT_EQ(count("ime='Prvo'"), "0");

    // "нов корисник", then six fields, Enter after each but the last.
    click(64, 28);
    const char* fields[] = {"Vtoro", "Lice", "1501990450011", "vtoro", "Pw-2", "operator"};
    for (size_t i = 0; i < std::size(fields); ++i) {
        type(fields[i]);
        if (i + 1 < std::size(fields))
            key("Return");
    }
    // The report holds the table again, for less than the bound this time: the
    // save goes through once it ends, and the keys typed while it waited (back
    // to the status field, a word) land nowhere, not in the person the window
    // shows after the save.
    report.exec("LOCK TABLES lica READ");
    click(181, 260);
    EXPECT_TRUE(waitFor(saveWaits, personsedit::kLockWaitSeconds));
    key("shift+Tab");
    type("Zlo");
    report.exec("UNLOCK TABLES");
    EXPECT_TRUE(waitFor([&] { return count("ime IN ('Prvo','Vtoro')") == "2"; }, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    click(181, 260); // writes whatever the fields took in
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    stop(program);
    EXPECT_EQ(count("ime='Prvo' AND prezime='Lice' AND mb IS NULL AND status IS NULL"), "1")
        << "nothing typed during the wait landed";
    EXPECT_EQ(count("CONCAT_WS(' ', ime, prezime, mb, `user`, password, status) LIKE '%Zlo%'"),
              "0");
    EXPECT_EQ(count("ime='Vtoro' AND prezime='Lice' AND mb='1501990450011' AND `user`='vtoro' AND "
                    "password='Pw-2' AND status='operator'"),
              "1");
}
