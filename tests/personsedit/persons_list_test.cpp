// The persons list without a window: opening, new person, delete, settle and
// save rules, failures, against `baza`.`lica` on the scratch server.
#include "test_helpers.h"

#include <baza_data/db_error.h>
#include <captured_reports.h>
#include <persons_list.h>
#include <persons_model.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

using namespace personsedit;
using namespace personsedit::test;
using baza::Value;
using State = PersonsList::State;

namespace {

constexpr int kIme = 0, kPrezime = 1, kMb = 2, kUser = 3, kPassword = 4, kStatus = 5;

// A list's rows as the window shows them: the six columns.
Rows shown(const PersonsList& list) {
    Rows rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        std::vector<Value> row;
        for (int c = 0; c < 6; ++c)
            row.push_back(list.value(r, c));
        rows.push_back(row);
    }
    return rows;
}

// The login name of the current person, one for each person of the fixture.
Value currentUser(const PersonsList& list) {
    return list.value(list.currentRow(), kUser);
}

class PersonsListTest : public ::testing::Test {
  protected:
    void SetUp() override { loadPersons(admin); }

    Rows shown() { return ::shown(list); }
    Value user() { return currentUser(list); }

    baza::test::AdminDb admin;
    PersonsList list{baza::test::scratchSettings()};
    PersonsModel model{list};
};

// The server's listed rows reduced to the six shown columns.
Rows sixColumns(const Rows& full) {
    Rows out;
    for (const auto& row : full)
        out.push_back({row[1], row[2], row[3], row[4], row[5], row[6]});
    return out;
}

} // namespace

TEST_F(PersonsListTest, ComponentsCarryTheirNamesAndTheListItsFixedText) {
    EXPECT_STREQ(kConnectionName, "MyConnection1");
    EXPECT_STREQ(kQueryName, "MyQuery1");
    EXPECT_EQ(model.objectName(), "DataSource1");
    const std::vector<std::string> sent = sentOnBaza(admin, [&] { list.openAndStartNew(); });
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "select *\r\nFROM lica\r\nwhere id>2"), 1)
        << "the opening reads the list with its fixed text, lines joined with CR LF";
    EXPECT_EQ(errorOf([] {
                  PersonsList closed(baza::test::scratchSettings());
                  closed.save();
              }),
              "MyQuery1: Cannot perform this operation on a closed dataset")
        << "the list's messages carry its name";
    const char* fields[] = {"ime", "prezime", "mb", "user", "password", "status"};
    ASSERT_EQ(personsColumns().size(), std::size(fields));
    for (size_t i = 0; i < std::size(fields); ++i)
        EXPECT_STREQ(personsColumns()[i].field, fields[i]);
}

TEST_F(PersonsListTest, OpeningStepListsPersonsAndStartsNewRecordAtEnd) {
    EXPECT_EQ(sessionsOnBaza(admin, 0).size(), 0u) << "nothing connects before the opening step";
    EXPECT_FALSE(list.isOpen());
    list.openAndStartNew();
    EXPECT_EQ(sessionsOnBaza(admin).size(), 1u);
    EXPECT_EQ(list.state(), State::Insert);
    const Rows server = listedPersons(admin);
    ASSERT_EQ(list.rowCount(), static_cast<int>(server.size()) + 1);
    EXPECT_EQ(list.currentRow(), list.rowCount() - 1);
    Rows expected = sixColumns(server);
    expected.push_back(std::vector<Value>(6));
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(list.unsavedChanges(), 0u) << "the new record is no change yet";
    for (int r = 0; r < list.rowCount(); ++r)
        for (const char* builtIn : {"admin", "servis"})
            EXPECT_NE(list.value(r, kUser), builtIn) << "ids 1 and 2 are never listed";
}

TEST_F(PersonsListTest, DeleteRightAfterStartDiscardsOnlyTheNewRecord) {
    const Rows before = allPersons(admin);
    list.openAndStartNew();
    const int withNew = list.rowCount();
    list.deleteCurrent();
    EXPECT_EQ(list.rowCount(), withNew - 1);
    EXPECT_EQ(list.state(), State::Browse);
    EXPECT_EQ(list.unsavedChanges(), 0u);
    list.save();
    EXPECT_EQ(allPersons(admin), before);
}

TEST_F(PersonsListTest, TwoNewPersonsWithoutTypingLeaveOneEmptyRecord) {
    const Rows before = allPersons(admin);
    list.openAndStartNew();
    const int withNew = list.rowCount();
    list.newPerson();
    list.newPerson();
    EXPECT_EQ(list.rowCount(), withNew);
    EXPECT_EQ(list.state(), State::Insert);
    EXPECT_EQ(list.unsavedChanges(), 0u);
    list.save();
    EXPECT_EQ(allPersons(admin), before) << "an untouched new record is never written";
}

TEST_F(PersonsListTest, FirstNameOnlyThenNewPersonThenSaveStoresExactlyOnePerson) {
    const Rows before = allPersons(admin);
    list.openAndStartNew();
    list.setFieldText(list.currentRow(), kIme, "Ана");
    list.newPerson();
    list.save();
    const Rows after = allPersons(admin);
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto& added = after.back();
    EXPECT_GT(std::stoi(*added[0]), 6) << "the table gave the id";
    EXPECT_EQ(added, (std::vector<Value>{added[0], "Ана", {}, {}, {}, {}, {}}));
    EXPECT_EQ(list.state(), State::Browse);
    EXPECT_EQ(list.rowCount(), static_cast<int>(before.size()) - 2 + 1);
}

TEST_F(PersonsListTest, SaveRereadsServerRowsInServerOrderInBrowseState) {
    list.openAndStartNew();
    list.setFieldText(list.currentRow(), kIme, "Петар");
    list.setFieldText(list.currentRow(), kPrezime, "Трајковски");
    list.moveTo(1);
    list.setFieldText(1, kStatus, "шеф");
    list.moveTo(0);
    list.deleteCurrent();
    admin.exec("UPDATE baza.lica SET mb='0000000000000' WHERE id=6"); // another user
    list.save();

    EXPECT_EQ(list.state(), State::Browse);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.unsavedChanges(), 0u);
    const Rows server = listedPersons(admin);
    EXPECT_EQ(shown(), sixColumns(server))
        << "the server's rows, the other user's change included, and no pending new record";
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE id=3"), "0");
    EXPECT_EQ(admin.scalar("SELECT status FROM baza.lica WHERE id=4"), "шеф");
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Петар' AND "
                           "prezime='Трајковски'"),
              "1");
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE id<=2"), "2");

    // The new person's row is the server's now, with the id the table gave it:
    // changing it again updates that row.
    int petar = 0;
    while (petar < list.rowCount() && list.value(petar, kIme) != "Петар")
        ++petar;
    ASSERT_LT(petar, list.rowCount());
    list.moveTo(petar);
    list.setFieldText(petar, kMb, "1234567890123");
    EXPECT_EQ(errorOf([&] { list.save(); }), "");
    EXPECT_EQ(admin.rows("SELECT mb FROM baza.lica WHERE ime='Петар'"), (Rows{{"1234567890123"}}));
}

TEST_F(PersonsListTest, MovingToAnotherRowSettlesTheRecord) {
    struct Case {
        const char* what;
        std::function<void(PersonsList&)> prepare;
        int rowsAfterMove;
        size_t pendingAfterMove;
    };
    const Case cases[] = {
        {"untouched new record is dropped", [](PersonsList&) {}, 4, 0},
        {"typed new record is posted",
         [](PersonsList& l) { l.setFieldText(l.currentRow(), kUser, "nov"); }, 5, 1},
        {"edited row is posted",
         [](PersonsList& l) {
             l.moveTo(2);
             l.setFieldText(2, kMb, "1111111111111");
         },
         4, 1},
        {"row put in edit state without a change leaves no change",
         [](PersonsList& l) {
             l.moveTo(2);
             l.beginEdit();
             l.setFieldText(2, kMb, *l.value(2, kMb));
         },
         4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonsList l(baza::test::scratchSettings());
        PersonsModel m(l);
        l.openAndStartNew();
        c.prepare(l);
        l.moveTo(0);
        EXPECT_EQ(l.state(), State::Browse);
        EXPECT_EQ(l.rowCount(), c.rowsAfterMove);
        EXPECT_EQ(l.unsavedChanges(), c.pendingAfterMove);
        EXPECT_EQ(l.currentRow(), 0);
    }
}

TEST_F(PersonsListTest, LeavingAnUntouchedInsertedRecordLandsOnTheChosenRow) {
    list.openAndStartNew();
    list.moveTo(1); // drops the appended record
    EXPECT_EQ(user(), "goran");
    list.insertRecord();
    EXPECT_EQ(list.currentRow(), 1) << "inserted in front of the current row";
    EXPECT_EQ(list.rowCount(), 5);
    EXPECT_EQ(list.value(2, kUser), "goran");
    // Row 3 as the operator sees it now (with the new record) is Љубица.
    list.moveTo(3);
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_EQ(user(), "ljubica");
}

TEST_F(PersonsListTest, InsertedRecordIsSavedInFrontOfTheCurrentRow) {
    list.openAndStartNew();
    list.moveTo(1);
    list.insertRecord();
    list.setFieldText(1, kIme, "Вметнат");
    list.save();
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Вметнат'"), "1");
}

TEST_F(PersonsListTest, CancelRestoresAnEditedRowAndDropsANewOne) {
    list.openAndStartNew();
    list.cancelRecord();
    EXPECT_EQ(list.rowCount(), 4);
    list.moveTo(1);
    const Value old = list.value(1, kPrezime);
    list.setFieldText(1, kPrezime, "Друго");
    EXPECT_EQ(list.state(), State::Edit);
    list.cancelRecord();
    EXPECT_EQ(list.state(), State::Browse);
    EXPECT_EQ(list.value(1, kPrezime), old);
    EXPECT_EQ(list.unsavedChanges(), 0u);
}

TEST_F(PersonsListTest, PostRecordNeverKeepsAnUntouchedNewRecord) {
    list.openAndStartNew();
    list.postRecord();
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_EQ(list.unsavedChanges(), 0u);
}

TEST_F(PersonsListTest, DeleteRowsRemovesEverySelectedRowAndNeverTheBuiltInOnes) {
    list.openAndStartNew();
    // Rows 0..3 are the persons, 4 the untouched new record.
    list.deleteRows({0, 2, 4});
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.value(0, kUser), "goran");
    EXPECT_EQ(list.value(1, kUser), "nikola");
    list.deleteRows({0, 1});
    EXPECT_EQ(list.rowCount(), 0);
    list.save();
    EXPECT_EQ(admin.scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM baza.lica"), "1,2");
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(PersonsListTest, DeleteRowsAroundAnUntouchedNewRecordDeletesTheSelectedPersons) {
    struct Case {
        std::vector<int> selected; // of Марија, Горан, the new record, Љубица, Никола
        const char* usersLeft;
    };
    const Case cases[] = {
        {{1, 2, 3}, "marija,nikola"},
        {{2, 3, 4}, "marija,goran"},
        {{0, 2, 4}, "goran,ljubica"},
        {{2}, "marija,goran,ljubica,nikola"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usersLeft);
        loadPersons(admin);
        PersonsList l(baza::test::scratchSettings());
        l.openAndStartNew();
        l.moveTo(2);
        l.insertRecord();
        ASSERT_EQ(l.rowCount(), 5);
        ASSERT_EQ(l.currentRow(), 2);
        ASSERT_EQ(l.value(3, kUser), "ljubica");
        l.deleteRows(c.selected);
        std::string left;
        for (int row = 0; row < l.rowCount(); ++row)
            left += (left.empty() ? "" : ",") + l.value(row, kUser).value_or("?");
        EXPECT_EQ(left, c.usersLeft);
        l.save();
        EXPECT_EQ(admin.scalar("SELECT GROUP_CONCAT(`user` ORDER BY id) FROM baza.lica WHERE id>2"),
                  c.usersLeft);
    }
}

TEST_F(PersonsListTest, ModelShowsACellThatCannotBeReadAsEmptyWithoutThrowing) {
    admin.exec("ALTER TABLE baza.lica DROP COLUMN status");
    list.openAndStartNew();
    list.moveTo(0);
    QVariant shown;
    EXPECT_NO_THROW(shown = model.data(model.index(0, kStatus), Qt::DisplayRole));
    EXPECT_FALSE(shown.isValid());
    EXPECT_NO_THROW(shown = model.data(model.index(0, kStatus), Qt::EditRole));
    EXPECT_FALSE(shown.isValid());
    EXPECT_EQ(model.data(model.index(0, kIme), Qt::DisplayRole).toString(), "Марија")
        << "the other columns show as ever";
}

TEST_F(PersonsListTest, DeleteOnAnEmptyListReportsTheEmptyDataset) {
    admin.exec("DELETE FROM baza.lica WHERE id>2");
    list.openAndStartNew();
    list.deleteCurrent(); // the new record only
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(errorOf([&] { list.deleteCurrent(); }),
              "MyQuery1: Cannot perform this operation on an empty dataset");
}

TEST_F(PersonsListTest, TypingIntoAnEmptyListStartsANewRecord) {
    admin.exec("DELETE FROM baza.lica WHERE id>2");
    list.openAndStartNew();
    list.deleteCurrent();
    list.beginEdit();
    EXPECT_EQ(list.state(), State::Insert);
    EXPECT_EQ(list.rowCount(), 1);
}

TEST_F(PersonsListTest, FailedOpeningLeavesTheListClosedForEveryButton) {
    struct Case {
        const char* key;
        const char* value;
        const char* messageStart;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string noSocket = dir.filePath("no-such.sock").toStdString();
    const std::string noSocketMessage =
        "Can't connect to local MySQL server through socket '" + noSocket + "'";
    const Case cases[] = {
        {"password", "wrong-password", "Access denied for user 'root'@'localhost'"},
        {"socket", noSocket.c_str(), noSocketMessage.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PersonsList broken(settingsWith(c.key, c.value));
        PersonsModel brokenModel(broken);
        const std::string opening = errorOf([&] { broken.openAndStartNew(); });
        EXPECT_TRUE(opening.starts_with(c.messageStart)) << opening;
        EXPECT_FALSE(broken.isOpen());
        EXPECT_EQ(broken.rowCount(), 0);
        EXPECT_EQ(brokenModel.rowCount(), 0);
        const std::function<void()> buttons[] = {
            [&] { broken.save(); }, [&] { broken.newPerson(); }, [&] { broken.deleteCurrent(); }};
        for (const auto& press : buttons)
            EXPECT_EQ(errorOf(press),
                      "MyQuery1: Cannot perform this operation on a closed dataset");
    }
}

TEST_F(PersonsListTest, RejectedChangeStaysPendingWithTheLaterOnesAndRetryWritesEachOnce) {
    struct Case {
        const char* what;
        int column;
        const char* bad;
        const char* good;
        const char* message;
    };
    const Case cases[] = {
        {"value too long", kMb, "12345678901234", "1234567890123",
         "Data too long for column 'mb' at row 1"},
        {"character outside cp1251", kIme, "Горан王", "Горан",
         "Полето 'ime': знакот 6 не може да се зачува во кодната страница 1251"},
        {"emoji", kPrezime, "Стојановски 🙂", "Стојановски",
         "Полето 'prezime': знакот 13 не може да се зачува во кодната страница 1251"},
    };
    const char* fields[] = {"ime", "prezime", "mb", "user", "password", "status"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadPersons(admin);
        PersonsList l(baza::test::scratchSettings());
        PersonsModel m(l);
        l.openAndStartNew();
        const Rows before = allPersons(admin);
        // 1: a new person; 2: a change of id 3; 3: the bad value in id 4; 4: delete id 5.
        l.setFieldText(l.currentRow(), kIme, "Нов");
        l.moveTo(0);
        l.setFieldText(0, kPrezime, "Петровска-Ивановска");
        l.moveTo(1);
        l.setFieldText(1, c.column, c.bad);
        l.moveTo(2);
        l.deleteCurrent();
        ASSERT_EQ(l.unsavedChanges(), 4u);
        const int rowsBefore = l.rowCount();

        // Named as the list shows the person, the refused value included.
        const std::string named = std::string(c.column == kIme ? c.bad : "Горан") + " " +
                                  (c.column == kPrezime ? c.bad : "Стојановски");
        EXPECT_EQ(errorOf([&] { l.save(); }), std::string(c.message) + "\n" + named);
        EXPECT_EQ(l.currentRow(), 1) << "the refused person is current";
        EXPECT_EQ(l.unsavedChanges(), 2u) << "the refused change and the delete after it";
        EXPECT_EQ(l.rowCount(), rowsBefore) << "the list is not read anew";
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Нов'"), "1");
        EXPECT_EQ(admin.scalar("SELECT prezime FROM baza.lica WHERE id=3"), "Петровска-Ивановска");
        const std::string column = fields[c.column];
        EXPECT_EQ(admin.scalar("SELECT `" + column + "` FROM baza.lica WHERE id=4"),
                  before[3][c.column + 1])
            << "nothing of the refused record is written";
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE id=5"), "1");

        l.moveTo(1);
        l.setFieldText(1, c.column, c.good);
        l.save();
        EXPECT_EQ(l.unsavedChanges(), 0u);
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE ime='Нов'"), "1")
            << "written changes are not sent again";
        EXPECT_EQ(admin.scalar("SELECT `" + column + "` FROM baza.lica WHERE id=4"), c.good);
        EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE id=5"), "0");
    }
}

TEST_F(PersonsListTest, DuplicateKeyIsRefusedWithTheServersMessage) {
    admin.exec("ALTER TABLE baza.lica ADD UNIQUE KEY (`user`)");
    list.openAndStartNew();
    list.setFieldText(list.currentRow(), kUser, "goran");
    // A person without a name is named by the login name.
    EXPECT_EQ(errorOf([&] { list.save(); }), "Duplicate entry 'goran' for key 'user'\ngoran");
    EXPECT_EQ(list.unsavedChanges(), 1u) << "the refused person stays pending";
    list.setFieldText(list.currentRow(), kUser, "goran2");
    EXPECT_EQ(errorOf([&] { list.save(); }), "");
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM baza.lica WHERE `user`='goran2'"), "1");
}

TEST_F(PersonsListTest, PasswordsAreStoredExactlyAndMaskedCharacterForCharacter) {
    const std::string passwords[] = {
        "a", "  two  spaces  ", "AB12CD3-EF45GH6-IJ78KL9-MN01OP2", "лозинка-1", "%_'\"\\;--", "x",
    };
    list.openAndStartNew();
    for (const std::string& p : passwords) {
        list.setFieldText(list.currentRow(), kPassword, p);
        const QString shown =
            model.data(model.index(list.currentRow(), kPassword), Qt::DisplayRole).toString();
        EXPECT_EQ(shown, QString(QString::fromStdString(p).size(), PersonsModel::maskCharacter()));
        EXPECT_EQ(model.data(model.index(list.currentRow(), kPassword), Qt::EditRole)
                      .toString()
                      .toStdString(),
                  p);
        list.setFieldText(list.currentRow(), kUser, "u" + std::to_string(&p - passwords));
        list.newPerson();
    }
    list.save();
    for (const std::string& p : passwords)
        EXPECT_EQ(admin.scalar("SELECT password FROM baza.lica WHERE `user`='u" +
                               std::to_string(&p - passwords) + "'"),
                  p);
}

TEST_F(PersonsListTest, RefreshDropsUnsavedChangesAndKeepsTheCurrentRowWhereItStillExists) {
    struct Case {
        const char* what;
        int row;
        std::string serverChange;
        std::string expectedUser;
    };
    const Case cases[] = {
        {"current row still there", 2, "", "ljubica"},
        {"current row deleted on the server", 2, "DELETE FROM baza.lica WHERE id=5", "marija"},
        {"a new record was current", 4, "", "marija"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadPersons(admin);
        PersonsList l(baza::test::scratchSettings());
        PersonsModel m(l);
        l.openAndStartNew();
        l.setFieldText(l.currentRow(), kIme, "Несочуван");
        l.moveTo(1);
        l.setFieldText(1, kPrezime, "Несочуван");
        l.moveTo(c.row == 4 ? 1 : c.row);
        if (c.row == 4)
            l.newPerson();
        if (!c.serverChange.empty())
            admin.exec(c.serverChange);
        l.refresh();
        EXPECT_EQ(l.state(), State::Browse);
        EXPECT_EQ(l.unsavedChanges(), 0u);
        EXPECT_EQ(::shown(l), sixColumns(listedPersons(admin)));
        EXPECT_EQ(currentUser(l), c.expectedUser);
    }
}

// A table without `status`: writing the other cells works, writing that one
// fails, and the failure is the operator's error box, not an exception.
TEST_F(PersonsListTest, ModelReportsAnErrorOfACellWriteAsAnErrorBox) {
    admin.exec("ALTER TABLE baza.lica DROP COLUMN status");
    baza::test::CapturedReports reports;
    list.openAndStartNew();
    EXPECT_TRUE(model.setData(model.index(0, kIme), QString("Марија-Ана"), Qt::EditRole));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(list.value(0, kIme), "Марија-Ана");

    bool taken = true;
    EXPECT_NO_THROW(taken = model.setData(model.index(0, kStatus), QString("шеф"), Qt::EditRole));
    EXPECT_FALSE(taken);
    EXPECT_EQ(reports.only(), "MyQuery1: Field 'status' not found.");
}
