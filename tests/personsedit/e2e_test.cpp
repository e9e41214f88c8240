// The real personsedit binary under Xvfb: a person typed into the fields with
// xdotool and saved with the keyboard reaches `lica`.
#include "test_helpers.h"

#include <xvfb_display.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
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
