// Nothing that an event handler throws leaves it: Qt calls the handlers, and
// an exception out of a function Qt calls ends the program.
#include <baza_data/db_error.h>
#include <baza_ui/error_report.h>
#include <captured_reports.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace baza;

TEST(Handler, AThrownValueThatIsNoExceptionIsReported) {
    test::CapturedReports reports;
    EXPECT_NO_THROW(runHandler([] { throw 42; }));
    EXPECT_EQ(reports.only(), "Unknown error.");
}

// What a test changes for the whole program, the reporter and the capture of
// standard error, is put back in the teardown, whatever became of the test.
class HandlerTest : public ::testing::Test {
  protected:
    void TearDown() override {
        setReporter({});
        if (capturing_)
            capturedStderr();
    }
    void captureStderr() {
        testing::internal::CaptureStderr();
        capturing_ = true;
    }
    std::string capturedStderr() {
        capturing_ = false;
        return testing::internal::GetCapturedStderr();
    }

  private:
    bool capturing_ = false;
};

TEST_F(HandlerTest, AReportThatFailsItselfEndsOnStandardError) {
    setReporter([](const std::string&, const std::string&) {
        throw std::runtime_error("the box could not be shown");
    });
    captureStderr();
    EXPECT_NO_THROW(runHandler([] { throw DbError("Table 'baza.x' doesn't exist", 1146); }));
    EXPECT_NO_THROW(runHandler([] { throw 42; }));
    EXPECT_EQ(capturedStderr(), "Table 'baza.x' doesn't exist\nUnknown error\n");
}
