// Two windows' lists on the same persons: the second save never silently
// overwrites or deletes what the first wrote.
#include "test_helpers.h"

#include <db_error.h>
#include <persons_list.h>

#include <gtest/gtest.h>

#include <functional>

using namespace personsedit;
using namespace personsedit::test;

namespace {

constexpr int kPrezime = 1, kStatus = 5;
// Row 1 of the list is id 4; row 0 is id 3.
constexpr int kRow = 1;

using Action = std::function<void(PersonsList&)>;

Action setStatus(const char* status) {
    return [=](PersonsList& l) {
        l.moveTo(kRow);
        l.setFieldText(kRow, kStatus, status);
    };
}

Action setSurname(const char* surname) {
    return [=](PersonsList& l) {
        l.moveTo(kRow);
        l.setFieldText(kRow, kPrezime, surname);
    };
}

void deleteRow(PersonsList& l) {
    l.moveTo(kRow);
    l.deleteCurrent();
}

} // namespace

TEST(TwoLists, SecondSaveIsRefusedWhenTheFirstChangedTheSamePerson) {
    struct Case {
        const char* what;
        Action first;
        Action second;
        bool refused;
        Rows id4After; // prezime, status of id 4 (empty: gone)
    };
    const Case cases[] = {
        {"both set the status",
         setStatus("шеф"),
         setStatus("гостин"),
         true,
         {{"Стојановски", "шеф"}}},
        {"status, then surname",
         setStatus("шеф"),
         setSurname("Стојанов"),
         false,
         {{"Стојанов", "шеф"}}},
        {"deleted, then changed", deleteRow, setStatus("гостин"), true, {}},
        {"changed, then deleted", setStatus("шеф"), deleteRow, true, {{"Стојановски", "шеф"}}},
        {"deleted twice", deleteRow, deleteRow, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        baza::test::AdminDb admin;
        loadPersons(admin);
        ASSERT_EQ(admin.scalar("SELECT prezime FROM baza.lica WHERE id=4"), "Стојановски");
        PersonsList a(baza::test::scratchSettings());
        PersonsList b(baza::test::scratchSettings());
        a.openAndStartNew();
        b.openAndStartNew();

        c.first(a);
        a.save();
        // B: a change of id 3 first, then the one on id 4, then a new person.
        b.moveTo(0);
        b.setFieldText(0, kStatus, "приправник");
        c.second(b);
        b.newPerson();
        b.setFieldText(b.currentRow(), kPrezime, "Нов");
        EXPECT_EQ(errorOf([&] { b.save(); }), c.refused ? kChangedElsewhereMessage : "");
        EXPECT_EQ(admin.rows("SELECT prezime, status FROM baza.lica WHERE id=4"), c.id4After)
            << "nothing of the first save is lost";
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=3"), "приправник")
            << "the change before the refused one is written";
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE prezime='Нов'"),
                  c.refused ? "0" : "1");
        EXPECT_EQ(b.query().pendingUpdates(), c.refused ? 2u : 0u)
            << "the refused person and everything after it stay pending";
        if (!c.refused)
            continue;

        b.refresh();
        EXPECT_EQ(b.query().pendingUpdates(), 0u);
        EXPECT_EQ(b.rowCount(), static_cast<int>(listedPersons(admin).size()));
        bool shown = c.id4After.empty();
        for (int row = 0; row < b.rowCount(); ++row)
            if (b.query().value(row, b.query().fieldIndex("id")) == "4") {
                EXPECT_FALSE(c.id4After.empty()) << "a deleted person is gone after a refresh";
                EXPECT_EQ(b.value(row, kStatus), c.id4After[0][1]) << "the refresh shows it";
                shown = true;
            }
        EXPECT_TRUE(shown);
    }
}
