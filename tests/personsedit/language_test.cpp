// The editor's questions, refusals and errors in the operator's language: each
// shown once on a Macedonian system and once under C.UTF-8, with the facts it
// carries (counts, names, the client's message) in both; the data-access
// messages of the platform stay as they are in both.
#include "test_helpers.h"

#include <baza_data/db_error.h>
#include <baza_ui/error_report.h>
#include <box_screenshot.h>
#include <captured_reports.h>
#include <discard_question.h>
#include <persons_list.h>
#include <persons_window.h>
#include <scoped_language.h>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

using baza::test::ScopedLanguage;
using personsedit::DiscardingAction;
using personsedit::PersonsWindow;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The plural forms of both languages, through the translation.
TEST(EditorLanguage, DiscardQuestionCountsInEitherLanguage) {
    struct Case {
        size_t count;
        const char* macedonian;
        const char* english;
    };
    const Case cases[] = {
        {1, "Има 1 незапишана промена.\nОсвежувањето ќе ја отфрли. Да се освежи списокот?",
         "Unsaved changes: 1.\nRefreshing will discard it. Refresh the list?"},
        {2, "Има 2 незапишани промени.\nОсвежувањето ќе ги отфрли. Да се освежи списокот?",
         "Unsaved changes: 2.\nRefreshing will discard them. Refresh the list?"},
        {5, "Има 5 незапишани промени.\nОсвежувањето ќе ги отфрли. Да се освежи списокот?",
         "Unsaved changes: 5.\nRefreshing will discard them. Refresh the list?"},
        {11, "Има 11 незапишани промени.\nОсвежувањето ќе ги отфрли. Да се освежи списокот?",
         "Unsaved changes: 11.\nRefreshing will discard them. Refresh the list?"},
        {12, "Има 12 незапишани промени.\nОсвежувањето ќе ги отфрли. Да се освежи списокот?",
         "Unsaved changes: 12.\nRefreshing will discard them. Refresh the list?"},
        {21, "Има 21 незапишана промена.\nОсвежувањето ќе ги отфрли. Да се освежи списокот?",
         "Unsaved changes: 21.\nRefreshing will discard them. Refresh the list?"},
        {111, "Има 111 незапишани промени.\nОсвежувањето ќе ги отфрли. Да се освежи списокот?",
         "Unsaved changes: 111.\nRefreshing will discard them. Refresh the list?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        {
            ScopedLanguage language("mk_MK.UTF-8");
            EXPECT_EQ(discardQuestion(DiscardingAction::Refresh, c.count).toStdString(),
                      c.macedonian);
        }
        ScopedLanguage language("C.UTF-8");
        EXPECT_EQ(discardQuestion(DiscardingAction::Refresh, c.count).toStdString(), c.english);
    }
}

class EditorLanguageWindow : public ::testing::Test {
  protected:
    void SetUp() override { personsedit::test::loadPersons(admin); }

    // Everything the window says from its creation to its opening step.
    std::string opened(baza::ConnectionSettings settings) {
        reports.clear();
        form = std::make_unique<PersonsWindow>(std::move(settings));
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return text();
    }
    std::string text() {
        std::string said;
        for (const auto& report : reports.all())
            said += report.text + "\n";
        return said;
    }

    baza::test::AdminDb admin;
    baza::test::CapturedReports reports;
    std::unique_ptr<PersonsWindow> form;
};

// The server out of reach at the opening step, a connection lost with the
// list open, and a button on the closed list: the client's and the
// platform's messages as they are, our line after the client's.
TEST_F(EditorLanguageWindow, ClientErrorsKeepTheirMessageAndSayWhatToDo) {
    const auto noServer =
        personsedit::test::settingsWith({{"host", "127.0.0.1"}, {"port", "1"}, {"socket", ""}});
    for (const char* lang : {"mk_MK.UTF-8", "C.UTF-8"}) {
        SCOPED_TRACE(lang);
        ScopedLanguage language(lang);
        const bool macedonian = lang[0] == 'm';

        const std::string unreachable = opened(noServer);
        EXPECT_TRUE(contains(unreachable, "Can't connect to MySQL server on '127.0.0.1'"))
            << unreachable;
        EXPECT_EQ(contains(unreachable, "Серверот не е достапен: стартувајте го"), macedonian)
            << unreachable;
        EXPECT_EQ(contains(unreachable, "The server cannot be reached: start it"), !macedonian)
            << unreachable;
        reports.clear();
        QTest::mouseClick(form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        EXPECT_EQ(reports.only(), "MyQuery1: Cannot perform this operation on a closed dataset.");

        EXPECT_EQ(opened(baza::test::scratchSettings()), "");
        baza::reportError(baza::DbError("Lost connection to MySQL server during query", 2013));
        const std::string lost = text();
        EXPECT_EQ(lost.rfind("Lost connection to MySQL server during query.\n", 0), 0u) << lost;
        EXPECT_EQ(contains(lost, "Вашите промени се чуваат во прозорецот: притиснете „запиши“"),
                  macedonian)
            << lost;
        EXPECT_EQ(contains(lost, "Your changes are kept in the window: press \"запиши\""),
                  !macedonian)
            << lost;
        form.reset();
    }
}

// The refusal of a change that another user made, with the person's name and
// the menu command it names, in the language of that menu.
TEST(EditorLanguage, ChangedElsewhereNamesThePersonAndTheCommand) {
    for (const auto& [lang, words, command] :
         {std::tuple{"mk_MK.UTF-8", "Лицето е променето од друг корисник.",
                     "Освежи го само ова лице"},
          std::tuple{"C.UTF-8", "The person was changed by another user.",
                     "Refresh this person only"}}) {
        ScopedLanguage language(lang);
        const std::string text = personsedit::changedElsewhereText("Горан", "Стојановски").shown();
        EXPECT_EQ(text.rfind(std::string(words) + "\nГоран Стојановски\n", 0), 0u) << text;
        EXPECT_TRUE(contains(text, command)) << text;
        EXPECT_TRUE(contains(text, "запиши")) << text;
    }
}

// The question before discarding, as the operator sees it in both languages.
TEST(EditorLanguage, DiscardQuestionScreenshots) {
    for (const auto& [lang, name, yes, no] :
         {std::tuple{"mk_MK.UTF-8", "personsedit-question-mk", "Да", "Не"},
          std::tuple{"C.UTF-8", "personsedit-question-en", "Yes", "No"}}) {
        ScopedLanguage language(lang);
        QString text;
        QStringList buttons;
        const QImage picture = baza::test::grabNextBox(
            [] { EXPECT_FALSE(confirmDiscard(nullptr, DiscardingAction::Close, 2)); }, name, &text,
            &buttons);
        ASSERT_FALSE(picture.isNull()) << lang;
        EXPECT_TRUE(text.contains("2")) << text.toStdString();
        EXPECT_EQ(buttons.size(), 2);
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(yes))) << buttons.join(',').toStdString();
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(no))) << buttons.join(',').toStdString();
    }
}

} // namespace
