#include "step_error.h"

#include <error_report.h>

#include <utility>

namespace dbupgrade {
namespace {

std::string placed(const std::string& database, int position, const std::string& component,
                   const std::string& message) {
    std::string where = database;
    if (position > 0)
        where += ", step " + std::to_string(position);
    return where + " (" + component + "): " + baza::withClosingDot(message);
}

} // namespace

ComponentError::ComponentError(std::string component, const baza::DbError& cause)
    : baza::DbError(cause.what(), cause.code()), component_(std::move(component)) {}

StepError::StepError(std::string database, int position, std::string component,
                     const baza::DbError& cause)
    : StepError(std::move(database), position, std::move(component), cause, {}) {}

StepError::StepError(std::string database, int position, std::string component,
                     const baza::DbError& cause, const std::string& addition)
    : baza::DbError(placed(database, position, component, cause.what()) + addition, cause.code()),
      database_(std::move(database)), position_(position), component_(std::move(component)),
      cause_(cause.what()) {}

} // namespace dbupgrade
