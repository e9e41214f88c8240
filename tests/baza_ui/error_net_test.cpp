// The one net for errors: what the operator reads of whatever was thrown, in a
// handler's box, in the start-up box and on a command's standard error, and
// what the run's log keeps of it. Ours stand as they are; what is not ours
// never shows a C++ library's type or text.
#include <baza_data/db_error.h>
#include <baza_data/operator_error.h>
#include <baza_data/query.h>
#include <baza_ui/error_report.h>
#include <baza_ui/main_window.h>
#include <captured_reports.h>
#include <scoped_language.h>

#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

// A program's own error, as dbupgrade's refusals and program file errors are.
class StagedFileError : public baza::OperatorError {
  public:
    using OperatorError::OperatorError;
};

namespace {

using namespace baza;

struct Case {
    const char* what;
    std::function<void()> raise;
    std::string says;      // in a handler's box and on a command's standard error
    std::string english;   // in the run's log
    std::string className; // in the start-up box
};

const std::string memory = "Not enough memory: the program cannot go on";
const std::string internal = "Internal error of the program; nothing more is known of it";

const Case cases[] = {
    {"our DbError", [] { throw DbError("Table 'baza.x' doesn't exist", 1146); },
     "Table 'baza.x' doesn't exist.", "Table 'baza.x' doesn't exist", "DbError"},
    {"a DbError of its own type",
     [] { throw RowChangedError("Update failed: the record was changed by another user"); },
     "Update failed: the record was changed by another user.",
     "Update failed: the record was changed by another user", "DbError"},
    {"a program's own error",
     [] { throw StagedFileError(std::string("The staged file baza.new is cut short")); },
     "The staged file baza.new is cut short.", "The staged file baza.new is cut short",
     "StagedFileError"},
    {"memory running out", [] { throw std::bad_alloc(); }, memory + ".", memory, "DbError"},
    {"an array too long to allocate", [] { throw std::bad_array_new_length(); }, memory + ".",
     memory, "DbError"},
    {"a range error", [] { throw std::out_of_range("vector::_M_range_check: __n (which is 5)"); },
     internal + ".", internal, "DbError"},
    {"a stream's failure",
     [] { throw std::ios_base::failure("basic_filebuf::underflow error reading the file"); },
     internal + ".", internal, "DbError"},
    {"a check of the program's logic",
     [] { throw std::logic_error("the upgrade was not prepared"); }, internal + ".", internal,
     "DbError"},
    {"a plain exception", [] { throw std::exception(); }, internal + ".", internal, "DbError"},
    {"not an exception at all", [] { throw 42; }, "Unknown error.", "Unknown error", "DbError"},
};

TEST(ErrorNet, AHandlersBoxSaysWhatTheOperatorReads) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CapturedReports reports;
        EXPECT_FALSE(runHandler(c.raise));
        ASSERT_EQ(reports.all().size(), 1u);
        EXPECT_EQ(reports.all()[0].title, programTitle());
        EXPECT_EQ(reports.all()[0].text, c.says);
    }
}

// A program that does more with an error (records it, ends its run) gets the
// same error from the net, and shows it with the same words.
TEST(ErrorNet, AProgramsOwnEndingGetsTheErrorInTheSameWords) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CapturedReports reports;
        std::string recorded;
        EXPECT_FALSE(runHandler(c.raise, [&](const std::exception& error) {
            recorded = operatorMessage(error).english();
            reportError(error);
        }));
        EXPECT_EQ(recorded, c.english);
        EXPECT_EQ(reports.only(), c.says);
    }
}

TEST(ErrorNet, TheStartUpBoxNamesTheClassAndSaysTheSame) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CapturedReports reports;
        testing::internal::CaptureStderr();
        const auto window = createMainWindow([&] {
            c.raise();
            return std::make_unique<int>(1);
        });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(window, nullptr);
        ASSERT_EQ(reports.all().size(), 1u);
        EXPECT_EQ(reports.all()[0].title, "Application Error");
        const std::string& text = reports.all()[0].text;
        const std::string form =
            "Exception " + c.className + " in module " + moduleFileName() + " at ";
        EXPECT_EQ(text.rfind(form, 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(".\r\n" + c.says + "\r\n")) << text;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

// A command without a window (--run, --check) writes what the operator reads
// and records the English.
TEST(ErrorNet, ACommandWritesWhatTheOperatorReads) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string written, recorded;
        try {
            c.raise();
            FAIL() << "nothing thrown";
        } catch (...) {
            withThrown(std::current_exception(), [&](const std::exception& error) {
                written = shownError(error);
                recorded = operatorMessage(error).english();
            });
        }
        EXPECT_EQ(written, c.says);
        EXPECT_EQ(recorded, c.english);
    }
}

TEST(ErrorNet, AHandlerThatRunsThroughReportsNothing) {
    test::CapturedReports reports;
    bool ran = false;
    EXPECT_TRUE(runHandler([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(reports.empty());
}

// Our words are the operator's language; the log keeps them in English.
TEST(ErrorNet, OurWordsAreInTheOperatorsLanguage) {
    const test::ScopedLanguage macedonian("mk_MK.UTF-8");
    const struct {
        std::function<void()> raise;
        std::string says;
        std::string english;
    } translated[] = {
        {[] { throw std::bad_alloc(); }, "Нема доволно меморија: програмата не може да продолжи.",
         memory},
        {[] { throw std::out_of_range("vector::_M_range_check"); },
         "Внатрешна грешка на програмата; ништо повеќе не се знае за неа.", internal},
        {[] { throw 42; }, "Непозната грешка.", "Unknown error"},
    };
    for (const auto& c : translated) {
        SCOPED_TRACE(c.english);
        test::CapturedReports reports;
        std::string recorded;
        runHandler(c.raise, [&](const std::exception& error) {
            recorded = operatorMessage(error).english();
            reportError(error);
        });
        EXPECT_EQ(reports.only(), c.says);
        EXPECT_EQ(recorded, c.english);
    }
}

} // namespace
