/*
 * Builds the upgrade's error texts from a data-layer error, adding the place where it happened
 * while keeping its error number. ComponentError keeps the message as it is and carries the
 * component beside it; StepError writes database, step and component into the text.
 */
#include "step_error.h"

#include <baza_ui/error_report.h>

#include <utility>

namespace dbupgrade {
namespace {

// The message of `cause` as the operator reads it, and in English.
baza::OwnText messageOf(const baza::DbError& cause) {
    return baza::OwnText(baza::withClosingDot(cause.english()), baza::withClosingDot(cause.what()));
}

baza::OwnText placed(const std::string& database, int position, const std::string& component,
                     const baza::DbError& cause) {
    // Position 3 gives "baza, step 3 (AlterSJoin): ..."; position 0 gives "baza (AlterSJoin):
    // ...".
    if (position > 0)
        return baza::translate("dbupgrade", "%1, step %2 (%3): %4")
            .arg(database)
            .arg(position)
            .arg(component)
            .arg(messageOf(cause));
    return baza::translate("dbupgrade", "%1 (%2): %3")
        .arg(database)
        .arg(component)
        .arg(messageOf(cause));
}

} // namespace

ComponentError::ComponentError(std::string component, const baza::DbError& cause)
    : baza::DbError(baza::OwnText(cause.english(), cause.what()), cause.code()),
      component_(std::move(component)) {}

StepError::StepError(std::string database, int position, std::string component,
                     const baza::DbError& cause)
    : StepError(std::move(database), position, std::move(component), cause, {}) {}

// The base class is initialised before the members, so placed() reads `database` and `component`
// before they are moved from. `cause_` keeps the bare message, without place, added dot or
// `addition`.
StepError::StepError(std::string database, int position, std::string component,
                     const baza::DbError& cause, const baza::OwnText& addition)
    : baza::DbError(placed(database, position, component, cause) + addition, cause.code()),
      database_(std::move(database)), position_(position), component_(std::move(component)),
      cause_(cause.what()) {}

} // namespace dbupgrade
