// Shared setup of the personsedit tests: a fresh `baza` with the pre-release
// persons, the server's rows of `lica`, and settings that cannot log in.
#pragma once

#include <baza_data/connection_settings.h>
#include <baza_data/value.h>
#include <test_db.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace personsedit::test {

using Rows = std::vector<std::vector<baza::Value>>;

// Drops and creates `baza` with the pre-release tables (lica ids 1..6).
void loadPersons(baza::test::AdminDb& admin);
// All of lica, by id.
Rows allPersons(baza::test::AdminDb& admin);
// What the window lists: the list's own statement, in the server's order.
Rows listedPersons(baza::test::AdminDb& admin);

// The ids of the server's sessions on `baza`: the lists' connections (the
// tests' own connections stay off it).
std::vector<std::string> sessionsOnBaza(baza::test::AdminDb& admin);
// The same once there are `count` of them, since the session of a list just
// closed takes a moment to end; what there is after ten seconds otherwise.
std::vector<std::string> sessionsOnBaza(baza::test::AdminDb& admin, size_t count);
// What the sessions on `baza` sent while `run` ran, as the server's general
// log has it: the texts of queries and of prepared statements executed.
std::vector<std::string> sentOnBaza(baza::test::AdminDb& admin, const std::function<void()>& run);

// A trigger on lica that waits for a lock the test holds, so that the writing
// session sits inside its statement (after the row is written for AFTER,
// before it for BEFORE) until it is killed.
class HeldWrite {
  public:
    // `when` is BEFORE or AFTER, `event` INSERT, UPDATE or DELETE.
    HeldWrite(const std::string& when, const std::string& event);
    ~HeldWrite();
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;

    // Runs `save` while another session kills the session held in the
    // trigger; returns the save's error (its DbError's message, or "" when it
    // raised none, as does a save that reports its error itself). The trigger
    // is gone afterwards.
    std::string saveKilled(const std::function<void()>& save);

  private:
    void release();

    baza::test::AdminDb admin_;
    baza::test::AdminDb holder_;
    bool released_ = false;
};

// The message of the DbError that `action` raises; "" when it raises none.
std::string errorOf(const std::function<void()>& action);

// Settings whose option file differs from the scratch server's in the keys given.
baza::ConnectionSettings settingsWith(const std::map<std::string, std::string>& changes);
baza::ConnectionSettings settingsWith(const std::string& key, const std::string& value);

} // namespace personsedit::test
