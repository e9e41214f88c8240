// Captures the error boxes of the code under test instead of showing them.
#pragma once

#include <string>
#include <vector>

namespace baza::test {

struct Report {
    std::string title;
    std::string text;
};

class CapturedReports {
  public:
    CapturedReports();
    ~CapturedReports();
    const std::vector<Report>& all() const { return reports_; }
    bool empty() const { return reports_.empty(); }
    // The text of the only report; fails the test when there is not exactly one.
    std::string only() const;
    void clear() { reports_.clear(); }

  private:
    std::vector<Report> reports_;
};

} // namespace baza::test
