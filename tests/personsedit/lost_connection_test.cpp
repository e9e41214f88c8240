// The persons list when the connection breaks: between an edit and the save,
// with the server down at the save, and cut by a relay at each command of a
// save. After the next save each change is in the table exactly once.
#include "cutting_relay.h"
#include "test_helpers.h"

#include <baza_data/db_error.h>
#include <persons_list.h>

#include <gtest/gtest.h>

#include <functional>

using namespace personsedit;
using namespace personsedit::test;
using baza::Value;
using baza::test::CuttingRelay;

namespace {

constexpr int kIme = 0, kPrezime = 1, kStatus = 5;

// One change of each kind: a new person, a new status for id 4, id 5 deleted.
void makeChanges(PersonsList& list) {
    list.openAndStartNew();
    list.setFieldText(list.currentRow(), kIme, "Нова");
    list.setFieldText(list.currentRow(), kPrezime, "Личност");
    list.moveTo(1);
    list.setFieldText(1, kStatus, "шеф");
    list.moveTo(2);
    list.deleteCurrent();
    ASSERT_EQ(list.unsavedChanges(), 3u);
}

// The table after the changes of makeChanges(), each made once.
void expectChangesOnce(const Rows& before, const Rows& after) {
    Rows expected;
    for (const auto& row : before) {
        if (row[0] == "5")
            continue;
        expected.push_back(row);
        if (row[0] == "4")
            expected.back()[6] = "шеф";
    }
    ASSERT_EQ(after.size(), expected.size() + 1) << "one new person, once";
    EXPECT_EQ(Rows(after.begin(), after.end() - 1), expected);
    EXPECT_GT(std::stoi(*after.back()[0]), 6);
    EXPECT_EQ(after.back(),
              (std::vector<Value>{after.back()[0], "Нова", "Личност", {}, {}, {}, {}}));
}

class LostConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        baza::test::AdminDb admin;
        loadPersons(admin);
        before = allPersons(admin);
    }
    Rows before;
};

} // namespace

TEST_F(LostConnectionTest, BrokenBetweenAnEditAndTheSaveTheSaveConnectsAgainAndWrites) {
    struct Case {
        const char* what;
        std::function<void(PersonsList&)> breakIt;
    };
    const Case cases[] = {
        {"session killed",
         [](PersonsList&) {
             baza::test::AdminDb admin;
             const std::vector<std::string> sessions = sessionsOnBaza(admin, 1);
             ASSERT_EQ(sessions.size(), 1u) << "the list's session";
             admin.exec("KILL " + sessions[0]);
         }},
        {"server restarted",
         [](PersonsList&) {
             baza::test::scratchServer("stop");
             baza::test::scratchServer("start");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        baza::test::AdminDb admin;
        loadPersons(admin);
        PersonsList list(baza::test::scratchSettings());
        makeChanges(list);
        c.breakIt(list);
        EXPECT_EQ(errorOf([&] { list.save(); }), "");
        EXPECT_EQ(list.unsavedChanges(), 0u);
        baza::test::AdminDb after;
        expectChangesOnce(before, allPersons(after));
        EXPECT_EQ(list.rowCount(), static_cast<int>(listedPersons(after).size()));
    }
}

TEST_F(LostConnectionTest, ServerDownAtTheSaveShowsTheMessageAndKeepsEverythingPending) {
    PersonsList list(baza::test::scratchSettings());
    makeChanges(list);
    const int rows = list.rowCount();
    baza::test::scratchServer("stop");
    const std::string message = errorOf([&] { list.save(); });
    const std::string message2 = errorOf([&] { list.save(); });
    baza::test::scratchServer("start");
    EXPECT_TRUE(message.starts_with("Can't connect to local MySQL server through socket"))
        << message;
    EXPECT_EQ(message2, message) << "each save tries once more";
    EXPECT_EQ(list.unsavedChanges(), 3u);
    EXPECT_EQ(list.rowCount(), rows);
    baza::test::AdminDb admin;
    EXPECT_EQ(allPersons(admin), before);

    EXPECT_EQ(errorOf([&] { list.save(); }), "");
    expectChangesOnce(before, allPersons(admin));
}

// The save runs through a relay that cuts the connection at its k-th command,
// before the command reaches the server or after the server has done it. The
// save may fail; the next one writes what is left, nothing twice.
TEST_F(LostConnectionTest, CutAtEachCommandOfASaveEachChangeLandsOnce) {
    CuttingRelay relay(baza::test::scratchPort());
    const baza::ConnectionSettings viaRelay =
        settingsWith({{"host", "127.0.0.1"}, {"port", std::to_string(relay.port())}});

    int commandsOfASave = 0;
    {
        PersonsList list(viaRelay);
        makeChanges(list);
        const int start = relay.commands();
        list.save();
        commandsOfASave = relay.commands() - start;
    }
    ASSERT_GE(commandsOfASave, 8) << "a ping, three prepared writes and the re-read";

    for (CuttingRelay::Cut how : {CuttingRelay::Cut::BeforeServer, CuttingRelay::Cut::AfterAnswer})
        for (int k = 1; k <= commandsOfASave; ++k) {
            SCOPED_TRACE((how == CuttingRelay::Cut::BeforeServer ? "before the server, command "
                                                                 : "after the answer, command ") +
                         std::to_string(k));
            baza::test::AdminDb admin;
            loadPersons(admin);
            PersonsList list(viaRelay);
            makeChanges(list);
            relay.cutAt(k, how);
            const std::string first = errorOf([&] { list.save(); });
            EXPECT_TRUE(relay.hasCut());
            if (!first.empty()) {
                EXPECT_TRUE(first == "Lost connection to MySQL server during query" ||
                            first == "MySQL server has gone away")
                    << first;
                EXPECT_EQ(errorOf([&] { list.save(); }), "");
            }
            EXPECT_EQ(list.unsavedChanges(), 0u);
            expectChangesOnce(before, allPersons(admin));
            EXPECT_EQ(list.rowCount(), static_cast<int>(listedPersons(admin).size()))
                << "the list is read anew";
        }
}

// A change whose statement reached the table while its answer was lost, then
// changed again by the operator before the next save: the next save builds on
// what reached the table.
TEST_F(LostConnectionTest, ChangeMadeAfterACutBuildsOnWhatReachedTheTable) {
    struct Case {
        const char* what;
        std::function<void(PersonsList&)> change;
        std::function<void(PersonsList&)> changeAgain;
        const char* countSql;
        size_t rowsAdded;
    };
    const Case cases[] = {
        {"update, then another value",
         [](PersonsList& l) {
             l.moveTo(1);
             l.setFieldText(1, kStatus, "шеф");
         },
         [](PersonsList& l) { l.setFieldText(1, kStatus, "директор"); },
         "SELECT COUNT(*) FROM baza.lica WHERE id=4 AND status='директор'", 0},
        {"insert, then another surname",
         [](PersonsList& l) { l.setFieldText(l.currentRow(), kIme, "Нова"); },
         [](PersonsList& l) {
             l.moveTo(4);
             l.setFieldText(4, kPrezime, "Друга");
         },
         "SELECT COUNT(*) FROM baza.lica WHERE ime='Нова' AND prezime='Друга'", 1},
        {"insert, then deleted",
         [](PersonsList& l) { l.setFieldText(l.currentRow(), kIme, "Нова"); },
         [](PersonsList& l) {
             l.moveTo(4);
             l.deleteCurrent();
         },
         "SELECT 1 - COUNT(*) FROM baza.lica WHERE ime='Нова'", 0},
    };
    CuttingRelay relay(baza::test::scratchPort());
    const baza::ConnectionSettings viaRelay =
        settingsWith({{"host", "127.0.0.1"}, {"port", std::to_string(relay.port())}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        baza::test::AdminDb admin;
        loadPersons(admin);
        PersonsList list(viaRelay);
        list.openAndStartNew();
        c.change(list);
        // The ping, the prepare, then the write itself.
        relay.cutAt(3, CuttingRelay::Cut::AfterAnswer);
        EXPECT_EQ(errorOf([&] { list.save(); }), "Lost connection to MySQL server during query");
        c.changeAgain(list);
        EXPECT_EQ(errorOf([&] { list.save(); }), "");
        EXPECT_EQ(admin.scalar(c.countSql), "1");
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica"),
                  std::to_string(before.size() + c.rowsAdded));
    }
}
