// The texts of the two error boxes.
#include <baza_data/db_error.h>
#include <baza_ui/error_report.h>
#include <captured_reports.h>

#include <gtest/gtest.h>

using namespace baza;

// Checks the two texts an error can be shown as, the bare message with its closing dot and the
// longer application-error form, first as plain string functions and then as they arrive at the
// reporter. The last test puts a capturing reporter in place, so `runHandler` and
// `reportStartupError` can be called without a box on the screen. `withClosingDot` goes by the
// last character: '5' and '/' sort after '.' and get a dot, while ',', the quote and ')' sort
// before it and get none.
TEST(ErrorReport, ClosingDotOnlyAfterCharactersSortingAfterDot) {
    const std::pair<std::string, std::string> cases[] = {
        {"Table 'baza.fakturi' doesn't exist", "Table 'baza.fakturi' doesn't exist."},
        {"Unknown column 'izjava' in 'fakturi'", "Unknown column 'izjava' in 'fakturi'"},
        {"Duplicate column name 'NOK'", "Duplicate column name 'NOK'"},
        {"MyQuery1: Cannot perform this operation on a closed dataset",
         "MyQuery1: Cannot perform this operation on a closed dataset."},
        {"Can't connect to MySQL server on '127.0.0.1' (111)",
         "Can't connect to MySQL server on '127.0.0.1' (111)"},
        {"ends with a dot.", "ends with a dot."},
        {"ends with a digit 5", "ends with a digit 5."},
        {"ends with a slash/", "ends with a slash/."},
        {"ends with a comma,", "ends with a comma,"},
        {"Кирилица", "Кирилица."},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(withClosingDot(in), out) << in;
}

TEST(ErrorReport, ApplicationErrorForm) {
    // The address is printed as eight upper-case hexadecimal digits with leading zeros. Here a
    // message ending in ')' does get a dot, which `withClosingDot` would not give it.
    EXPECT_EQ(
        applicationErrorText("DbError", "dbupgrade", 0x0045A1B2,
                             "Access denied for user 'root'@'localhost' (using password: NO)"),
        "Exception DbError in module dbupgrade at 0045A1B2.\r\n"
        "Access denied for user 'root'@'localhost' (using password: NO).\r\n");
    // A message that already ends in a dot gets no second one.
    EXPECT_EQ(
        applicationErrorText("DbError", "tariffload", 0xFFFFFFFF, "Unknown database 'baza'."),
        "Exception DbError in module tariffload at FFFFFFFF.\r\nUnknown database 'baza'.\r\n");
}

TEST(ErrorReport, ReportsGoThroughTheInstalledReporter) {
    test::CapturedReports reports;
    runHandler([] { throw DbError("Table 'baza.x' doesn't exist"); });
    ASSERT_EQ(reports.all().size(), 1u);
    EXPECT_EQ(reports.all()[0].text, "Table 'baza.x' doesn't exist.");
    EXPECT_EQ(reports.all()[0].title, programTitle());

    // Without this the first report would still be at index 0 and the count would be 2.
    reports.clear();
    reportStartupError(DbError("Unknown database 'baza'"));
    ASSERT_EQ(reports.all().size(), 1u);
    EXPECT_EQ(reports.all()[0].title, "Application Error");
    // Module and address depend on the running test binary, so just the fixed start and end are
    // compared.
    EXPECT_TRUE(reports.all()[0].text.starts_with("Exception DbError in module "));
    EXPECT_TRUE(reports.all()[0].text.ends_with(".\r\nUnknown database 'baza'.\r\n"));
}
