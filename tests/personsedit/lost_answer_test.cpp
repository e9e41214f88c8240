// Saves whose answer is lost after the server wrote the row (or before it
// did): a trigger holds the write, the test kills the writing session, and the
// next save must know from the table what became of it. Exactly one row of
// each change, never a namesake's row taken for the new person.
#include "test_helpers.h"

#include <baza_data/db_error.h>
#include <persons_grid.h>
#include <persons_list.h>

#include <gtest/gtest.h>

#include <functional>

using namespace personsedit;
using namespace personsedit::test;
using baza::Value;

namespace {

constexpr int kIme = 0, kPrezime = 1, kStatus = 5;
constexpr const char* kLostAnswer = "Lost connection to MySQL server during query";

std::string count(baza::test::AdminDb& admin, const std::string& where) {
    return admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE " + where).value_or("?");
}

// The list's row of `id` just after a save: the server's order of the list's
// statement (the id is not one of the six columns).
int rowWithId(const std::string& id) {
    baza::test::AdminDb admin;
    const Rows listed = listedPersons(admin);
    for (size_t row = 0; row < listed.size(); ++row)
        if (listed[row][0] == id)
            return static_cast<int>(row);
    return -1;
}

const char* const kOurs = "ime='Нова' AND prezime='Личност' AND mb IS NULL AND status IS NULL";

} // namespace

// A new person "Нова Личност", its INSERT held in a trigger and its session
// killed; where a namesake already stood in the table, that namesake must stay
// the other person's.
TEST(LostAnswer, NewPersonWhoseAnswerIsLostIsInTheTableOnce) {
    struct Case {
        const char* what;
        const char* when;
        bool namesake;
        const char* afterCut; // rows with the new person's values once cut
    };
    const Case cases[] = {
        {"written, answer lost", "AFTER", false, "1"},
        {"written, answer lost, a namesake in the table", "AFTER", true, "2"},
        {"not written, a namesake in the table", "BEFORE", true, "1"},
        {"not written", "BEFORE", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        baza::test::AdminDb admin;
        loadPersons(admin);
        if (c.namesake)
            admin.exec("INSERT INTO baza.lica (id, ime, prezime) VALUES (7, 'Нова', 'Личност')");
        PersonsList list(baza::test::scratchSettings());
        list.openAndStartNew();
        list.setFieldText(list.currentRow(), kIme, "Нова");
        list.setFieldText(list.currentRow(), kPrezime, "Личност");
        {
            HeldWrite held(c.when, "INSERT");
            EXPECT_EQ(held.saveKilled([&] { list.save(); }), kLostAnswer);
        }
        ASSERT_EQ(count(admin, kOurs), c.afterCut) << "the cut came where the case says";

        EXPECT_EQ(errorOf([&] { list.save(); }), "");
        EXPECT_EQ(list.unsavedChanges(), 0u);
        EXPECT_EQ(count(admin, kOurs), c.namesake ? "2" : "1");
        if (c.namesake) {
            EXPECT_EQ(count(admin, std::string(kOurs) + " AND id=7"), "1");
        }
        const Value ours = admin.scalar("SELECT MAX(id) FROM baza.lica");
        ASSERT_TRUE(ours);
        if (c.namesake) {
            EXPECT_NE(*ours, "7");
        }
        EXPECT_EQ(list.rowCount(), static_cast<int>(listedPersons(admin).size()));

        // The list's row of the new person is the new person's, not the namesake's.
        const int row = rowWithId(*ours);
        ASSERT_GE(row, 0);
        list.moveTo(row);
        list.setFieldText(row, kStatus, "шеф");
        EXPECT_EQ(errorOf([&] { list.save(); }), "");
        EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=" + *ours), "шеф");
        if (c.namesake) {
            EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=7"), Value());
        }
    }
}

// The INSERT was written and its answer lost; another workstation changed the
// new person before this one saved again. The row under the id it claimed no
// longer holds what it sent: it could be that person changed, or another
// person given the id, so nothing is written, the person is named and made
// current, and the change stays until the operator reads the person anew.
TEST(LostAnswer, NewPersonChangedElsewhereAfterALostAnswerIsNotWrittenAgain) {
    baza::test::AdminDb admin;
    loadPersons(admin);
    PersonsList list(baza::test::scratchSettings());
    list.openAndStartNew();
    list.setFieldText(list.currentRow(), kIme, "Нова");
    list.setFieldText(list.currentRow(), kPrezime, "Личност");
    list.moveTo(0);
    list.setFieldText(0, kStatus, "шеф");
    {
        HeldWrite held("AFTER", "INSERT");
        EXPECT_EQ(held.saveKilled([&] { list.save(); }), kLostAnswer);
    }
    const Value id = admin.scalar("SELECT id FROM baza.lica WHERE ime='Нова'");
    ASSERT_TRUE(id);
    admin.exec("UPDATE baza.lica SET status='гостин' WHERE id=" + *id);

    const std::string refusal = errorOf([&] { list.save(); });
    EXPECT_NE(refusal.find("\nНова Личност\n"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("(" + *id + ")"), std::string::npos) << refusal;
    const std::string why =
        uncertainText(static_cast<int>(baza::UncertainWriteError::Reason::KeyTaken), *id).shown();
    EXPECT_NE(refusal.find(why), std::string::npos) << "the number holds other values: " << refusal;
    EXPECT_NE(refusal.find(PersonsGrid::rereadPersonCaption().toStdString()), std::string::npos)
        << refusal;
    EXPECT_EQ(list.value(list.currentRow(), kIme), "Нова");
    EXPECT_TRUE(list.currentIsRefused());
    EXPECT_EQ(list.unsavedChanges(), 2u) << "the new person and Марија's status, both kept";
    EXPECT_EQ(count(admin, "ime='Нова'"), "1");
    EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=3"), "оператор")
        << "nothing after the person is written";

    // Read anew, the person is the table's; the next save writes Марија alone.
    list.rereadCurrent();
    EXPECT_EQ(list.value(list.currentRow(), kStatus), "гостин");
    EXPECT_EQ(list.unsavedChanges(), 1u);
    EXPECT_EQ(errorOf([&] { list.save(); }), "");
    EXPECT_EQ(count(admin, "ime='Нова'"), "1");
    EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=" + *id), "гостин");
    EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=3"), "шеф");
}

// A change of Горан (id 4) and the delete of Љубица (id 5), each held after
// the server did it and its session killed: the next save writes nothing of
// them again, and a change another workstation made after the cut is not
// overwritten.
TEST(LostAnswer, ChangeOrDeleteWhoseAnswerIsLostIsDoneOnce) {
    struct Case {
        const char* what;
        const char* event;
        std::function<void(PersonsList&)> change;
        const char* meanwhile; // another workstation, after the cut
        const char* refusedAs; // the person the next save refuses, if any
        const char* judge;     // true once all is as it should be
    };
    const Case cases[] = {
        {"change", "UPDATE",
         [](PersonsList& l) {
             l.moveTo(1);
             l.setFieldText(1, kStatus, "шеф");
         },
         nullptr, nullptr, "(SELECT status FROM baza.lica WHERE id=4)='шеф'"},
        {"change, then changed elsewhere", "UPDATE",
         [](PersonsList& l) {
             l.moveTo(1);
             l.setFieldText(1, kStatus, "шеф");
         },
         "UPDATE baza.lica SET status='гостин' WHERE id=4", "Горан Стојановски",
         "(SELECT status FROM baza.lica WHERE id=4)='гостин'"},
        {"delete", "DELETE",
         [](PersonsList& l) {
             l.moveTo(2);
             l.deleteCurrent();
         },
         nullptr, nullptr, "(SELECT COUNT(*) FROM baza.lica WHERE id=5)=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        baza::test::AdminDb admin;
        loadPersons(admin);
        const std::string before = *admin.scalar("SELECT COUNT(*) FROM baza.lica");
        PersonsList list(baza::test::scratchSettings());
        list.openAndStartNew();
        c.change(list);
        {
            HeldWrite held("AFTER", c.event);
            EXPECT_EQ(held.saveKilled([&] { list.save(); }), kLostAnswer);
        }
        if (c.meanwhile)
            admin.exec(c.meanwhile);
        const std::string second = errorOf([&] { list.save(); });
        if (c.refusedAs) {
            EXPECT_EQ(second, changedElsewhereText("Горан", "Стојановски").shown()) << second;
            EXPECT_EQ(list.value(list.currentRow(), kPrezime), "Стојановски");
            EXPECT_EQ(list.unsavedChanges(), 1u);
        } else {
            EXPECT_EQ(second, "");
            EXPECT_EQ(list.unsavedChanges(), 0u);
        }
        EXPECT_EQ(admin.scalar("SELECT " + std::string(c.judge)), "1");
        EXPECT_EQ(*admin.scalar("SELECT COUNT(*) FROM baza.lica"),
                  std::to_string(std::stoi(before) - (std::string(c.event) == "DELETE")));
    }
}

// The id a new person claimed is taken by another workstation before the
// person is written (the first save refused the person for a value): the next
// save claims the next free id, and the other person's row stays theirs.
TEST(LostAnswer, ClaimedIdTakenMeanwhileIsClaimedAnew) {
    baza::test::AdminDb admin;
    loadPersons(admin);
    PersonsList list(baza::test::scratchSettings());
    list.openAndStartNew();
    list.setFieldText(list.currentRow(), kIme, "Нова");
    list.setFieldText(list.currentRow(), kStatus, "оператор на царинската служба");
    EXPECT_NE(errorOf([&] { list.save(); }), "") << "too long a status";
    admin.exec("INSERT INTO baza.lica (ime) VALUES ('Друга')");
    const Value taken = admin.scalar("SELECT id FROM baza.lica WHERE ime='Друга'");
    ASSERT_EQ(taken, "7") << "the id the new person had claimed";

    list.setFieldText(list.currentRow(), kStatus, "оператор");
    EXPECT_EQ(errorOf([&] { list.save(); }), "");
    EXPECT_EQ(admin.rows("SELECT id, ime, status FROM baza.lica WHERE id>6 ORDER BY id"),
              (Rows{{"7", "Друга", {}}, {"8", "Нова", "оператор"}}));
}
