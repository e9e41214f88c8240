// The loader's refusals and errors in the operator's language: each shown once
// on a Macedonian system and once under C.UTF-8, with the facts it carries
// (the file, its line, the numbers) in both.
#include "tariff_test_util.h"

#include <baza_ui/main_window.h>
#include <box_screenshot.h>
#include <captured_reports.h>
#include <loader.h>
#include <scoped_language.h>
#include <tariff_data.h>
#include <tariff_list_2019.h>
#include <tariff_window.h>
#include <test_db.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using baza::test::AdminDb;
using baza::test::ScopedLanguage;
using tariffload::TariffData;
using tariffload::TariffWindow;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// In UTF-8 the lead bytes 0xD0 to 0xD3 cover U+0400 to U+04FF, the Cyrillic block; "е", for
// example, is D0 B5. Continuation bytes stay below 0xC0 and cannot be mistaken for them. The loop
// variable is unsigned because a signed char would be negative here and fail the comparison.
bool hasCyrillic(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0xD0 && c <= 0xD3)
            return true;
    return false;
}

// The program's start as main() makes it: the list read and checked, then
// the window, which loads on its first activation.
std::unique_ptr<TariffWindow> start(const std::string& list, const baza::ConnectionSettings& s) {
    // The list is loaded and checked before the window is constructed, so a bad list is refused
    // before the window's connection is made. A refused start yields a null pointer, its box
    // already shown; both callers depend on that.
    return baza::createMainWindow([&] {
        TariffData data = TariffData::load(list, tariffload::tariffLines2019);
        tariffload::requireWhole2019List(data);
        return std::make_unique<TariffWindow>(s, std::move(data));
    });
}

// Every box of a start, its title before its text.
std::string boxesOfStart(const std::string& list, const baza::ConnectionSettings& s) {
    // Has to be in place before `start`, because a refusal is reported inside that call.
    baza::test::CapturedReports reports;
    // Null means the start was refused, and the captured box is all there is to return. Otherwise
    // the load runs on activation, and the loop waits up to 20 seconds for the window to close.
    if (const auto w = start(list, s)) {
        w->show();
        w->activateWindow();
        QElapsedTimer timer;
        timer.start();
        while (w->isVisible() && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    std::string said;
    for (const auto& report : reports.all())
        said += report.title + ": " + report.text + "\n";
    return said;
}

// One way for a start to fail. `english` and `macedonian` are fragments of the same message, of
// which exactly one may appear in a run.
struct Case {
    const char* name;
    std::string list; // the list file of the start
    // A function rather than a value, because it is called afresh for each language and may set up
    // the failure, as the lock case does.
    std::function<baza::ConnectionSettings()> settings;
    std::vector<std::string> facts; // in both languages
    const char* english;
    const char* macedonian;
};

TEST(LoaderLanguage, EveryRefusalAndErrorInMacedonianAndInEnglish) {
    AdminDb admin;
    admin.loadPreRelease("baza");
    admin.dropDatabase("baza1");
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string utf16 = folder + "/list-utf16.txt", badCode = folder + "/list-bad.txt";
    // The length 6 is given because a plain C string would end at the first NUL, after three
    // bytes. The literal is split because "\xFE0" would be read as one hex escape and "\01" as one
    // octal escape. The file holds FF FE 30 00 31 00: the byte-order mark and "01".
    std::ofstream(utf16, std::ios::binary) << std::string("\xFF\xFE"
                                                          "0\0"
                                                          "1\0",
                                                          6);
    std::ofstream(badCode) << "0101210000\tPCS\t0\t5\n12345\tKGM\t5\t18\n";
    const auto scratch = [] { return baza::test::scratchSettings(); };
    // Keeps the second session alive after the settings function returns, for as long as the start
    // under test runs.
    std::unique_ptr<AdminDb> holder;

    const Case cases[] = {
        {"a folder for a list",
         folder,
         scratch,
         {folder, "Application Error"},
         "is a directory, not a file",
         "е папка, а не датотека"},
        {"UTF-16 text",
         utf16,
         scratch,
         {utf16, "UTF-16LE"},
         "byte-order mark",
         "ознаката за редослед на бајти"},
        {"a code of five digits",
         badCode,
         scratch,
         {badCode, "'12345'", "2"},
         "is not ten digits",
         "не е од десет цифри"},
        {"a list cut short",
         tariffload::test::smallDataPath(),
         scratch,
         {tariffload::test::smallDataPath(), "5", "10705"},
         "tariff lines, not the",
         "тарифни реда, а не"},
        {"a refused password",
         tariffload::test::shippedDataPath(),
         [] {
             // The list of this case is the shipped one, so the start gets past the list checks
             // and fails at the server.
             baza::ConnectionSettings bad;
             bad.optionFile = tariffload::test::wrongPasswordOptionFile();
             return bad;
         },
         {"Access denied for user", "Application Error"},
         "The server refused the account or its password",
         "Серверот ја одби сметката или нејзината лозинка"},
        {"another load running",
         tariffload::test::shippedDataPath(),
         [&] {
             holder = std::make_unique<AdminDb>();
             // A GET_LOCK lock belongs to the session that took it, so it needs a connection of
             // its own that stays open during the load. The timeout 0 means it does not wait for
             // the lock.
             holder->exec(std::string("DO GET_LOCK('") + tariffload::loadLockName + "', 0)");
             return baza::test::scratchSettings();
         },
         {"'root'", "tariffload"},
         "Another tariff load is running on this server",
         "На овој сервер тече друго вчитување на тарифата"},
    };
    for (const Case& c : cases) {
        for (const char* lang : {"mk_MK.UTF-8", "C.UTF-8"}) {
            SCOPED_TRACE(std::string(c.name) + " under " + lang);
            std::string said;
            {
                // The inner block limits the language to the start itself; the settings function
                // runs under it too. The checks come after it has ended.
                ScopedLanguage language(lang);
                said = boxesOfStart(c.list, c.settings());
            }
            // Ends the session that holds the lock, which releases it before the next start; for
            // the other cases the pointer is already null.
            holder.reset();
            ASSERT_FALSE(said.empty());
            for (const std::string& fact : c.facts)
                EXPECT_TRUE(contains(said, fact)) << fact << "\n" << said;
            const bool macedonian = lang[0] == 'm';
            // Compared with the flag rather than just expected, so a message in the wrong language
            // fails, and so does one that shows both.
            EXPECT_EQ(contains(said, c.macedonian), macedonian) << said;
            EXPECT_EQ(contains(said, c.english), !macedonian) << said;
            if (!macedonian) {
                // Catches a box only partly in English. There is no reverse check, since
                // Macedonian boxes also carry Latin text such as paths.
                EXPECT_FALSE(hasCyrillic(said)) << said;
            }
        }
    }
}

// The start-up box of a refused list, as the operator sees it in both languages.
TEST(LoaderLanguage, RefusedListBoxScreenshots) {
    QTemporaryDir dir;
    for (const auto& [lang, name, word] :
         {std::tuple{"mk_MK.UTF-8", "tariffload-refusal-mk", "е папка"},
          std::tuple{"C.UTF-8", "tariffload-refusal-en", "is a directory"}}) {
        ScopedLanguage language(lang);
        QString text;
        QStringList buttons;
        // The first function raises the box; the helper takes its picture while it is up and fills
        // in `text` and `buttons`.
        const QImage picture = baza::test::grabNextBox(
            [&] {
                // The temporary folder itself is given as the list, so the start is refused and
                // returns null once the box is gone.
                EXPECT_EQ(start(dir.path().toStdString(), baza::test::scratchSettings()), nullptr);
            },
            name, &text, &buttons);
        ASSERT_FALSE(picture.isNull()) << lang;
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << text.toStdString();
        EXPECT_TRUE(text.contains(dir.path())) << text.toStdString();
        EXPECT_EQ(buttons.size(), 1);
    }
}

} // namespace
