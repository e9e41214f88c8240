/*
 * Collects error reports in a list for as long as the object lives.
 */
#include "captured_reports.h"

#include <baza_ui/error_report.h>

#include <gtest/gtest.h>

namespace baza::test {

CapturedReports::CapturedReports() {
    setReporter([this](const std::string& title, const std::string& text) {
        reports_.push_back({title, text});
    });
}

CapturedReports::~CapturedReports() {
    setReporter({});
}

std::string CapturedReports::only() const {
    EXPECT_EQ(reports_.size(), 1u);
    // EXPECT_EQ lets the test continue, so an empty list is possible here.
    return reports_.empty() ? std::string() : reports_.back().text;
}

} // namespace baza::test
