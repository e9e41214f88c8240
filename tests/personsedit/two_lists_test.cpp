// Two windows' lists on the same persons: the second save never silently
// overwrites or deletes what the first wrote.
#include "test_helpers.h"

#include <baza_data/db_error.h>
#include <persons_list.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace personsedit;
using namespace personsedit::test;

namespace {

constexpr int kPrezime = 1, kUser = 3, kStatus = 5;
// Row 1 of the list is Горан (id 4); row 0 is Марија (id 3).
constexpr int kRow = 1;

// The login name of the current person, one for each person of the fixture.
baza::Value currentUser(const PersonsList& l) {
    return l.value(l.currentRow(), kUser);
}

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
        EXPECT_EQ(errorOf([&] { b.save(); }),
                  c.refused ? changedElsewhereText("Горан", "Стојановски").shown() : "")
            << "the refusal names the person as the second list showed it";
        EXPECT_EQ(admin.rows("SELECT prezime, status FROM baza.lica WHERE id=4"), c.id4After)
            << "nothing of the first save is lost";
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=3"), "приправник")
            << "the change before the refused one is written";
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE prezime='Нов'"),
                  c.refused ? "0" : "1");
        EXPECT_EQ(b.unsavedChanges(), c.refused ? 2u : 0u)
            << "the refused person and everything after it stay pending";
        if (!c.refused)
            continue;
        EXPECT_TRUE(b.currentIsRefused());
        EXPECT_EQ(currentUser(b), "goran") << "the refused person is the current one";

        b.refresh();
        EXPECT_EQ(b.unsavedChanges(), 0u);
        EXPECT_EQ(b.rowCount(), static_cast<int>(listedPersons(admin).size()));
        bool shown = c.id4After.empty();
        for (int row = 0; row < b.rowCount(); ++row)
            if (b.value(row, kUser) == "goran") {
                EXPECT_FALSE(c.id4After.empty()) << "a deleted person is gone after a refresh";
                EXPECT_EQ(b.value(row, kStatus), c.id4After[0][1]) << "the refresh shows it";
                shown = true;
            }
        EXPECT_TRUE(shown);
    }
}

namespace {

constexpr int kIme = 0;

// The row of the person with the login name `user`; -1 when not listed.
int rowOf(PersonsList& l, const char* user) {
    for (int row = 0; row < l.rowCount(); ++row)
        if (l.value(row, kUser) == user)
            return row;
    return -1;
}

void set(PersonsList& l, const char* user, int column, const char* text) {
    const int row = rowOf(l, user);
    ASSERT_GE(row, 0) << user;
    l.moveTo(row);
    l.setFieldText(row, column, text);
}

void drop(PersonsList& l, const char* user) {
    const int row = rowOf(l, user);
    ASSERT_GE(row, 0) << user;
    l.moveTo(row);
    l.deleteCurrent();
}

// Every row write that reaches lica from now on, as "id:U" or "id:D".
void logWrites(baza::test::AdminDb& admin) {
    admin.exec("CREATE TABLE baza.lica_writes (seq INT AUTO_INCREMENT PRIMARY KEY, what "
               "VARCHAR(20))");
    admin.exec("CREATE TRIGGER baza.lica_updated AFTER UPDATE ON baza.lica FOR EACH ROW "
               "INSERT INTO baza.lica_writes (what) VALUES (CONCAT(OLD.id, ':U'))");
    admin.exec("CREATE TRIGGER baza.lica_deleted AFTER DELETE ON baza.lica FOR EACH ROW "
               "INSERT INTO baza.lica_writes (what) VALUES (CONCAT(OLD.id, ':D'))");
}

baza::Value writes(baza::test::AdminDb& admin) {
    return admin.scalar("SELECT GROUP_CONCAT(what ORDER BY seq) FROM baza.lica_writes");
}

} // namespace

// B has changed Марија (id 3), Горан (4) and Љубица (5), in that order, while A
// saved a change of Марија; B's save is refused on her. The refusal names her
// as B's window showed her and makes her current; dropping her change alone
// ("Discard changes") or reading her anew lets the next save write the other
// two, each once, over A's value of Марија.
TEST(TwoLists, RefusedPersonIsNamedMadeCurrentAndOnlyHerChangeIsDropped) {
    struct Case {
        const char* what;
        Action first;  // A, saved
        Action second; // B, on Марија
        const char* namedAs;
        Rows shownAfterRefusal; // B's ime of Марија once refused (empty: not listed)
        Rows id3After;          // ime of id 3 on the server after A's save
    };
    const Case cases[] = {
        {"both change her first name",
         [](PersonsList& l) { set(l, "marija", kIme, "МаријаА"); },
         [](PersonsList& l) { set(l, "marija", kIme, "МаријаБ"); },
         "МаријаБ Петровска",
         {{"МаријаБ"}},
         {{"МаријаА"}}},
        {"A deletes her, B changes her",
         [](PersonsList& l) { drop(l, "marija"); },
         [](PersonsList& l) { set(l, "marija", kIme, "МаријаБ"); },
         "МаријаБ Петровска",
         {{"МаријаБ"}},
         {}},
        {"A changes her, B deletes her",
         [](PersonsList& l) { set(l, "marija", kIme, "МаријаА"); },
         [](PersonsList& l) { drop(l, "marija"); },
         "Марија Петровска",
         {{"Марија"}},
         {{"МаријаА"}}},
    };
    enum class Remedy { Discard, Reread };
    for (const Case& c : cases)
        for (Remedy remedy : {Remedy::Discard, Remedy::Reread}) {
            SCOPED_TRACE(std::string(c.what) +
                         (remedy == Remedy::Discard ? ", discard" : ", re-read"));
            baza::test::AdminDb admin;
            loadPersons(admin);
            PersonsList a(baza::test::scratchSettings());
            PersonsList b(baza::test::scratchSettings());
            a.openAndStartNew();
            b.openAndStartNew();
            c.first(a);
            a.save();
            logWrites(admin);

            c.second(b);
            set(b, "goran", kStatus, "гостин");
            set(b, "ljubica", kStatus, "шеф");
            EXPECT_EQ(errorOf([&] { b.save(); }),
                      refusalText(changedElsewhereMessage(), c.namedAs, changedElsewhereAdvice())
                          .shown());
            EXPECT_EQ(writes(admin), std::nullopt) << "nothing after the refused change is written";
            EXPECT_EQ(b.unsavedChanges(), 3u);
            ASSERT_TRUE(b.currentIsRefused());
            EXPECT_EQ(currentUser(b), "marija") << "the refused person is current";
            EXPECT_EQ(Rows{{b.value(b.currentRow(), kIme)}}, c.shownAfterRefusal)
                << "the fields show B's version";

            if (remedy == Remedy::Discard) {
                b.cancelRecord();
                EXPECT_EQ(currentUser(b), "marija");
                EXPECT_EQ(b.value(b.currentRow(), kIme), "Марија") << "as B read her";
            } else {
                b.rereadCurrent();
                if (c.id3After.empty()) {
                    EXPECT_EQ(rowOf(b, "marija"), -1) << "deleted on the server, gone from B";
                } else {
                    EXPECT_EQ(currentUser(b), "marija");
                    EXPECT_EQ(Rows{{b.value(b.currentRow(), kIme)}}, c.id3After)
                        << "B's fields show A's value";
                }
            }
            EXPECT_FALSE(b.currentIsRefused());
            EXPECT_EQ(b.unsavedChanges(), 2u) << "Горан and Љубица stay pending";
            EXPECT_EQ(b.value(rowOf(b, "goran"), kStatus), "гостин");
            EXPECT_EQ(b.value(rowOf(b, "ljubica"), kStatus), "шеф");

            EXPECT_EQ(errorOf([&] { b.save(); }), "");
            EXPECT_EQ(writes(admin), "4:U,5:U") << "each written once, Марија not at all";
            EXPECT_EQ(admin.rows("SELECT ime FROM baza.lica WHERE id=3"), c.id3After);
            EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=4"), "гостин");
            EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=5"), "шеф");
            EXPECT_EQ(b.rowCount(), static_cast<int>(listedPersons(admin).size()));
        }
}

// The question before a refresh or a close counts what would be lost.
TEST(TwoLists, UnsavedChangesCountEveryPendingPersonOnce) {
    baza::test::AdminDb admin;
    loadPersons(admin);
    PersonsList l(baza::test::scratchSettings());
    l.openAndStartNew();
    EXPECT_EQ(l.unsavedChanges(), 0u) << "an untouched new record is no change";
    l.setFieldText(l.currentRow(), kIme, "Нов");
    EXPECT_EQ(l.unsavedChanges(), 1u) << "a new record being typed";
    set(l, "marija", kStatus, "шеф");
    EXPECT_EQ(l.unsavedChanges(), 2u);
    set(l, "marija", kPrezime, "Друга");
    EXPECT_EQ(l.unsavedChanges(), 2u) << "a second edit of the same person";
    drop(l, "goran");
    EXPECT_EQ(l.unsavedChanges(), 3u);
    l.save();
    EXPECT_EQ(l.unsavedChanges(), 0u);
}
