// Nothing that an event handler throws leaves it: Qt calls the handlers, and
// an exception out of a function Qt calls ends the program.
#include <captured_reports.h>
#include <db_error.h>
#include <error_report.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace baza;

TEST(Handler, AThrownValueThatIsNoExceptionIsReported) {
    test::CapturedReports reports;
    EXPECT_NO_THROW(runHandler([] { throw 42; }));
    EXPECT_EQ(reports.only(), "Unknown error.");
}

TEST(Handler, AReportThatFailsItselfEndsOnStandardError) {
    setReporter([](const std::string&, const std::string&) {
        throw std::runtime_error("the box could not be shown");
    });
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(runHandler([] { throw DbError("Table 'baza.x' doesn't exist", 1146); }));
    EXPECT_NO_THROW(runHandler([] { throw 42; }));
    const std::string err = testing::internal::GetCapturedStderr();
    setReporter({});
    EXPECT_EQ(err, "Table 'baza.x' doesn't exist\nUnknown error\n");
}
