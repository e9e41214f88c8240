// Errors of the upgrade that say where they happened: the component that
// failed, and the database pass and step it belonged to.
#pragma once

#include <baza_data/db_error.h>

#include <string>
#include <string_view>

namespace dbupgrade {

// A data-layer error of one named probe, query or statement; the same
// message and error number.
class ComponentError : public baza::DbError {
  public:
    ComponentError(std::string component, const baza::DbError& cause);
    const std::string& component() const { return component_; }

  private:
    std::string component_;
};

// Runs `action`; a data-layer error that leaves it becomes a ComponentError
// naming `component` (an error already naming one passes unchanged).
template <class Action> decltype(auto) inComponent(std::string_view component, Action&& action) {
    try {
        return action();
    } catch (const ComponentError&) {
        throw;
    } catch (const baza::DbError& error) {
        throw ComponentError(std::string(component), error);
    }
}

// The error that ended an upgrade, with its place. Its text reads
// "<database>, step <position> (<component>): <message>", or
// "<database> (<component>): <message>" for work between the steps, the
// message with its closing "." as the error box adds it. The error number is
// the cause's.
class StepError : public baza::DbError {
  public:
    // `position` 0: not one of the numbered steps.
    StepError(std::string database, int position, std::string component,
              const baza::DbError& cause);
    StepError(std::string database, int position, std::string component, const baza::DbError& cause,
              const baza::OwnText& addition);

    const std::string& database() const { return database_; }
    int position() const { return position_; }
    const std::string& component() const { return component_; }
    // The server's or client's message alone.
    const std::string& cause() const { return cause_; }

  private:
    std::string database_;
    int position_;
    std::string component_;
    std::string cause_;
};

} // namespace dbupgrade
