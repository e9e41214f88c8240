// The operator's language: which one the system asks for, how our texts and
// the data layer's reach it with their values, and that every text of ours
// and every text of Qt's that we show has its Macedonian translation.
#include <baza_data/db_error.h>
#include <baza_data/own_text.h>
#include <baza_ui/command_line.h>
#include <baza_ui/error_report.h>
#include <baza_ui/language.h>
#include <baza_ui/qt_texts.h>
#include <scoped_environment.h>
#include <scoped_language.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTranslator>
#include <QXmlStreamReader>

#include <optional>
#include <string>
#include <vector>

using baza::test::ScopedEnvironment;
using baza::test::ScopedLanguage;

namespace {

// The system's language from the variables a Linux session sets.
TEST(Language, ChosenFromTheVariablesAsGettextReadsThem) {
#ifdef _WIN32
    // The cases below work through environment variables, which do not decide the language there.
    GTEST_SKIP() << "Windows takes the user's display language";
#endif
    // A null pointer stands for a variable that is not set at all.
    struct Case {
        const char* language; // LANGUAGE
        const char* all;      // LC_ALL
        const char* messages; // LC_MESSAGES
        const char* lang;     // LANG
        const char* chosen;
    };
    // The cases fix the precedence: LC_ALL before LC_MESSAGES before LANG, and LANGUAGE before
    // them unless the locale they give is C. LANGUAGE is a list tried from the left: "de:mk"
    // passes over German, which has no translation, and gives "mk", while "en:mk" stops at once at
    // "en".
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "mk_MK.UTF-8", "mk"},
        {nullptr, nullptr, nullptr, "mk_MK", "mk"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "en"}, // no German translation
        {nullptr, "mk_MK.UTF-8", nullptr, "C.UTF-8", "mk"},
        {nullptr, "C", nullptr, "mk_MK.UTF-8", "en"},
        {nullptr, nullptr, "mk_MK.UTF-8", "en_US.UTF-8", "mk"},
        {nullptr, nullptr, "POSIX", "mk_MK.UTF-8", "en"},
        {"mk:en", nullptr, nullptr, "de_DE.UTF-8", "mk"},
        {"de:mk", nullptr, nullptr, "de_DE.UTF-8", "mk"},
        {"en:mk", nullptr, nullptr, "mk_MK.UTF-8", "en"},
        {"mk", nullptr, nullptr, "C.UTF-8", "en"}, // LANGUAGE does not count under C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " + (c.all ? c.all : "-") +
                     " " + (c.messages ? c.messages : "-") + " " + (c.lang ? c.lang : "-"));
        // An unset variable travels as nullopt, because a std::string must not be built from a
        // null pointer.
        auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        // All four variables are given in each round, the unset ones too, so that the session
        // running the tests cannot influence a case. The objects live until the round ends, past
        // the call that reads the variables.
        ScopedEnvironment language("LANGUAGE", value(c.language)), all("LC_ALL", value(c.all)),
            messages("LC_MESSAGES", value(c.messages)), lang("LANG", value(c.lang));
        // The call both returns the chosen language and switches the texts; the next check depends
        // on that second effect.
        EXPECT_EQ(baza::installLanguage().toStdString(), c.chosen);
        // The data layer's texts follow.
        EXPECT_EQ(baza::translate("baza", "Unknown error").shown(),
                  std::string(c.chosen) == "mk" ? "Непозната грешка" : "Unknown error");
    }
    // The scoped variables of the last case have ended by now, so this chooses again from the
    // environment outside the loop and later tests do not inherit "en" from the last case.
    baza::installLanguage();
}

// A text's values go in once, never read for placeholders of their own; the
// English form stays beside the shown one.
TEST(Language, OwnTextFillsItsValuesOnceInBothForms) {
    ScopedLanguage language("mk_MK.UTF-8");
    // The first value holds "%2" and "%1" on purpose. If the text were scanned again after the
    // first `arg`, the second value would land inside the path.
    const baza::OwnText text =
        baza::translate("baza", "Cannot read the settings file '%1' named by BAZA_TOOLS_CONFIG: %2")
            .arg("/tmp/%2 and %1.cnf")
            .arg("No such file or directory");
    EXPECT_EQ(text.english(), "Cannot read the settings file '/tmp/%2 and %1.cnf' named by "
                              "BAZA_TOOLS_CONFIG: No such file or directory");
    EXPECT_EQ(text.shown(), "Датотеката со поставки '/tmp/%2 and %1.cnf', зададена со "
                            "BAZA_TOOLS_CONFIG, не може да се прочита: No such file or directory");
    // The exception carries both forms on: `what()` gives the one for the operator, `english()`
    // the one that stays the same in any language.
    const baza::DbError error(text);
    EXPECT_EQ(std::string(error.what()), text.shown());
    EXPECT_EQ(error.english(), text.english());
    // Plural forms, Macedonian and English.
    for (const auto& [n, shown, english] :
         {std::tuple{1, "извршена 1 наредба", "1 statements run"},
          std::tuple{3, "извршени 3 наредби", "3 statements run"},
          std::tuple{11, "извршени 11 наредби", "11 statements run"},
          std::tuple{21, "извршена 21 наредба", "21 statements run"}}) {
        // Macedonian takes the singular for 1 and 21 but the plural for 11, so the last digit
        // alone does not decide. English has one form here, hence "1 statements run".
        const baza::OwnText run = baza::translate("dbupgrade", "%n statements run", nullptr, n);
        EXPECT_EQ(run.shown(), shown);
        EXPECT_EQ(run.english(), english);
    }
}

// The client's errors an operator meets get our line after the client's own
// message; others, and errors of ours, do not.
TEST(Language, ClientErrorsGetTheProgramsAdvice) {
    // One-word advice stands in for the programs' own, so each case shows plainly which kind of
    // trouble its code was sorted into. The setting holds for the whole process and is taken back
    // below.
    baza::setClientErrorAdvice([](baza::ClientTrouble trouble) {
        return baza::OwnText(trouble == baza::ClientTrouble::Unreachable ? "unreachable"
                             : trouble == baza::ClientTrouble::Lost      ? "lost"
                                                                         : "refused");
    });
    struct Case {
        unsigned code;
        const char* message;
        const char* shown;
    };
    // Codes 2002, 2003 and 2005 count as unreachable, 2006 and 2013 as lost, 1045 as refused; 1146
    // and 0 get no advice. The closing-dot rule is applied to the message before the advice is
    // added: "gone away" gets its dot and then the new line, a message ending in ')' just the new
    // line.
    const Case cases[] = {
        {2002, "Can't connect to local MySQL server through socket '/x' (2)",
         "Can't connect to local MySQL server through socket '/x' (2)\nunreachable"},
        {2003, "Can't connect to MySQL server on 'localhost' (10061)",
         "Can't connect to MySQL server on 'localhost' (10061)\nunreachable"},
        {2005, "Unknown MySQL server host 'nohost' (-2)",
         "Unknown MySQL server host 'nohost' (-2)\nunreachable"},
        {2006, "MySQL server has gone away", "MySQL server has gone away.\nlost"},
        {2013, "Lost connection to MySQL server during query",
         "Lost connection to MySQL server during query.\nlost"},
        {1045, "Access denied for user 'op'@'localhost' (using password: YES)",
         "Access denied for user 'op'@'localhost' (using password: YES)\nrefused"},
        {1146, "Table 'baza.x' doesn't exist", "Table 'baza.x' doesn't exist."},
        {0, "Our own refusal", "Our own refusal."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(baza::shownError(baza::DbError(c.message, c.code)), c.shown) << c.code;
    // An empty function removes the advice again, and the same code 2006 then shows the message
    // alone.
    baza::setClientErrorAdvice({});
    EXPECT_EQ(baza::shownError(baza::DbError("MySQL server has gone away", 2006)),
              "MySQL server has gone away.");
}

// Every message of the translation file has a finished Macedonian translation
// in the programs' resource, every plural form included; and every Qt text we
// show is among them.
TEST(Language, EveryTextHasItsMacedonianTranslation) {
    // The translator is asked directly and not installed, so a missing text comes back empty
    // instead of falling back to its English source.
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/baza-tools_mk.qm")));
    // The source file says which texts must exist, the compiled resource loaded above what the
    // programs really carry. Comparing them also catches a resource older than its source.
    QFile ts(QStringLiteral(BAZA_SOURCE_DIR "/translations/baza-tools_mk.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QString context;
    int messages = 0;
    bool numerus = false;
    // The loop carries two things from element to element: the context of the last "name" and the
    // plural mark of the last "message". Both come before the "source" they belong to.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Set anew for each message, so a plural message does not pass its mark on to the next
            // one.
            numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (xml.name() == QLatin1String("source")) {
            const QByteArray c = context.toUtf8(), source = xml.readElementText().toUtf8();
            ++messages;
            // A plural message is asked for with several numbers, because each may select another
            // form and one of them could be empty. For the others -1 says that there is no number.
            for (int n : numerus ? std::vector<int>{1, 2, 5, 11} : std::vector<int>{-1})
                EXPECT_FALSE(
                    translator.translate(c.constData(), source.constData(), nullptr, n).isEmpty())
                    << c.constData() << ": " << source.constData() << " (" << n << ")";
        }
    }
    // A syntax error also ends the loop, and without this check the messages before it would be
    // enough to pass.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Guards against a file in which no message was found, where the loop would have checked
    // nothing.
    EXPECT_GT(messages, 100);
    for (const baza::QtText& text : baza::qtTextsWeTranslate())
        EXPECT_FALSE(translator.translate(text.context, text.source).isEmpty()) << text.source;
}

// The command line in the operator's language: ours and Qt's parser's words.
TEST(Language, CommandLineSpeaksTheLanguage) {
    for (const auto& [lang, unknown, usage] :
         {std::tuple{"mk_MK.UTF-8", "dbupgrade: Непозната опција 'bogus'.",
                     "Употреба: dbupgrade [опции]"},
          std::tuple{"C.UTF-8", "dbupgrade: Unknown option 'bogus'.",
                     "Usage: dbupgrade [options]"}}) {
        // The language is in force before the command line is built and stays so until its output
        // has been read.
        ScopedLanguage language(lang);
        baza::CommandLine line("dbupgrade", "Test program.");
        // `argv` needs writable characters, so the arguments are named strings that outlive the
        // call.
        std::string name = "/some/folder/dbupgrade", bogus = "--bogus";
        char* argv[] = {name.data(), bogus.data()};
        testing::internal::CaptureStderr();
        // `parse` hands back the exit code instead of ending the program, which lets the test
        // collect what was written.
        EXPECT_EQ(line.parse(2, argv), baza::usageExitCode);
        const std::string err = testing::internal::GetCapturedStderr();
        // `rfind` with position 0 can match at the very start only, so this asks whether the
        // output begins with the text.
        EXPECT_EQ(err.rfind(unknown, 0), 0u) << err;
        EXPECT_NE(err.find(usage), std::string::npos) << err;
    }
}

} // namespace
