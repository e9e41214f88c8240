// Queries with cached updates, read and written against the scratch server.
#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/query.h>
#include <test_db.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <locale>
#include <thread>

using namespace baza;
using baza::test::AdminDb;

namespace {

// Reads rows through a query, changes them in its cache and looks through a separate admin session
// at what reached the server. Opening fills the cache; edits, inserts and deletes stay there,
// settled by a post or by moving to another record, until applyUpdates sends them. Where a write
// fails, the tests check both sides: which changes are still pending and which rows the table
// holds. The tests count on the three starting rows with ids 1 to 3, which SetUp makes anew.
class QueryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The database is made afresh, so ids start at 1 again. One test below calls SetUp inside
        // its loop and relies on this.
        admin.recreateDatabase("cache");
        // Tests depend on these details: a name of 12 characters is too long for ime, cp1251
        // cannot hold every character, and MyISAM has no transactions, so rows written before an
        // error stay written.
        admin.exec("CREATE TABLE cache.lica (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                   "ime varchar(10), prezime varchar(20)) ENGINE=MyISAM DEFAULT CHARSET=cp1251");
        admin.exec("INSERT INTO cache.lica (ime, prezime) VALUES ('Ана','Петровска'),"
                   "('Марко','Јовановски'),('Ѓорѓи',NULL)");
    }
    void TearDown() override { admin.dropDatabase("cache"); }

    // Reads past the query's cache, so it shows what is on the server. Row and column count from
    // 0: lica()[1][1] is the ime of id 2.
    std::vector<std::vector<Value>> lica() {
        return admin.rows("SELECT id, ime, prezime FROM cache.lica ORDER BY id");
    }

    AdminDb admin;
    // In strict mode the server refuses a value that is too long instead of cutting it, which the
    // test of a failed change needs.
    Connection db{"MyConnection1", "cache", SqlMode::Strict, test::scratchSettings()};
};

using Rows = std::vector<std::vector<Value>>;

} // namespace

TEST_F(QueryTest, UpdateInsertAndDeleteEachWriteOneRow) {
    // The lines are joined into one statement. It leaves out id 1, so record 0 of the query is
    // Марко with id 2.
    Query q(db, "MyQuery1", {"select *", "FROM lica", "where id>1"});
    q.open();
    ASSERT_EQ(q.rowCount(), 2);
    q.edit();
    q.setField("ime", "Марија");
    q.next(); // moving posts the change into the cache
    EXPECT_EQ(q.state(), Query::State::Browse);
    // The move above went on to Ѓорѓи, id 3, so this deletes him and not the record just edited.
    q.deleteRow();
    q.append();
    q.setField("ime", "Нов");
    q.setField("prezime", "Корисник");
    EXPECT_EQ(lica()[1][1], "Марко") << "nothing is written before applyUpdates";

    // The appended record was not posted; applyUpdates settles it first and sends it with the
    // others.
    q.applyUpdates();
    EXPECT_EQ(q.unsavedChanges(), 0u);
    EXPECT_EQ(
        lica(),
        (Rows{{"1", "Ана", "Петровска"}, {"2", "Марија", "Јовановски"}, {"4", "Нов", "Корисник"}}));
    // The inserted row learnt its auto-increment id.
    q.moveTo(1);
    EXPECT_EQ(q.field("id"), "4");
    EXPECT_EQ(q.field("ime"), "Нов");
}

// Without a key a row can only be found by the old values of its columns. Two rows here are alike
// in all of them, so a change must be held to one row, and their NULL note must still match.
TEST_F(QueryTest, TableWithoutKeyChangesOneRowFoundByAllOldValues) {
    admin.exec("CREATE TABLE cache.ver (ver varchar(10), note varchar(5)) ENGINE=MyISAM");
    admin.exec("INSERT INTO cache.ver VALUES ('19.10.01', NULL), ('19.10.01', NULL), ('x', 'y')");
    Query q(db, "ver", {"select * from ver"});
    q.open();
    q.edit();
    q.setField("ver", "19.11.04");
    q.applyUpdates();
    // Index 2 is the row ('x', 'y'); the first save changed record 0 and left the order of the
    // cache as it was.
    q.moveTo(2);
    q.deleteRow();
    q.applyUpdates();
    EXPECT_EQ(admin.rows("SELECT ver, note FROM cache.ver ORDER BY ver"),
              (Rows{{"19.10.01", std::nullopt}, {"19.11.04", std::nullopt}}));

    // Of two rows alike, a delete too takes one.
    admin.exec("INSERT INTO cache.ver VALUES ('19.10.01', NULL)");
    // The admin session added the row behind the query's back, so the cache has to be read again
    // before the row can be deleted.
    q.reread();
    int alike = 0;
    // The select has no ORDER BY, so the row is looked up by its value. The loop ends because two
    // such rows were just read.
    while (q.value(alike, q.fieldIndex("ver")) != Value("19.10.01"))
        ++alike;
    q.moveTo(alike);
    q.deleteRow();
    q.applyUpdates();
    EXPECT_EQ(admin.rows("SELECT ver, note FROM cache.ver ORDER BY ver"),
              (Rows{{"19.10.01", std::nullopt}, {"19.11.04", std::nullopt}}));

    admin.exec("DELETE FROM cache.ver");
    // The table is empty and the query reads just one of its two columns: an insert must work from
    // the result's columns alone, with no row to go by.
    Query empty(db, "ver", {"select ver from ver"});
    empty.open();
    ASSERT_EQ(empty.rowCount(), 0);
    empty.append();
    empty.setField("ver", "19.11.04");
    empty.applyUpdates();
    EXPECT_EQ(admin.rows("SELECT ver FROM cache.ver"), (Rows{{"19.11.04"}}));
}

// Changes are sent in the order they were made, not in the order of the rows: two inserts, the
// update of record 0, a third insert and a delete.
TEST_F(QueryTest, FailedChangeStaysPendingWithTheRestAndRetrySendsNothingTwice) {
    Query q(db, "MyQuery1", {"select *", "FROM lica"});
    q.open();
    q.append();
    q.setField("ime", "Прв");
    q.append();
    q.setField("ime", "Втор");
    q.moveTo(0);
    q.edit();
    q.setField("ime", "Предолго име"); // 12 characters into varchar(10)
    // Moving away posts the edit. Its length is not checked here; the server refuses it when it is
    // sent.
    q.moveTo(1);
    q.append();
    q.setField("ime", "Четврт");
    q.moveTo(2);
    q.deleteRow(); // Ѓорѓи
    ASSERT_EQ(q.unsavedChanges(), 5u);

    try {
        q.applyUpdates();
        ADD_FAILURE() << "the too long value was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(std::string(e.what()), "Data too long for column 'ime' at row 1");
    }
    // Of five changes the two inserts made before the update went through; the update, the insert
    // after it and the delete wait, 5 - 2 = 3.
    EXPECT_EQ(q.unsavedChanges(), 3u);
    // Прв and Втор are in the table, while Четврт is not and Ѓорѓи is still there: nothing after
    // the refused update was sent.
    EXPECT_EQ(lica(), (Rows{{"1", "Ана", "Петровска"},
                            {"2", "Марко", "Јовановски"},
                            {"3", "Ѓорѓи", std::nullopt},
                            {"4", "Прв", std::nullopt},
                            {"5", "Втор", std::nullopt}}));

    // Takes away the cause of the refusal, so the same pending update can now pass without being
    // edited again.
    admin.exec("ALTER TABLE cache.lica MODIFY ime varchar(30)");
    q.applyUpdates();
    EXPECT_EQ(q.unsavedChanges(), 0u);
    // Прв and Втор appear once each, with the ids 4 and 5 of the first try, so the retry sent only
    // the three changes left.
    EXPECT_EQ(lica(), (Rows{{"1", "Предолго име", "Петровска"},
                            {"2", "Марко", "Јовановски"},
                            {"4", "Прв", std::nullopt},
                            {"5", "Втор", std::nullopt},
                            {"6", "Четврт", std::nullopt}}));
    q.applyUpdates();
    EXPECT_EQ(lica().size(), 5u) << "a further apply sends nothing";
}

// The first insert is written, the second cannot be put into cp1251, and the third waits behind
// it. That leaves two changes pending and 3 + 1 = 4 rows in the table.
TEST_F(QueryTest, TextOutsideCp1251StopsItsRowOnly) {
    Query q(db, "MyQuery1", {"select *", "FROM lica"});
    q.open();
    q.append();
    q.setField("ime", "Јана");
    q.append();
    q.setField("prezime", "Ли 李");
    q.append();
    q.setField("ime", "Петар");
    try {
        q.applyUpdates();
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("Field 'prezime'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(q.unsavedChanges(), 2u);
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM cache.lica"), "4");
    // The row must not have been written with a substitute for the character that cp1251 lacks;
    // such a row would still begin with Ли.
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM cache.lica WHERE prezime LIKE 'Ли%'"), "0");
}

TEST_F(QueryTest, EditingStatesAndSettlingOfRecords) {
    Query q(db, "MyQuery1", {"select *", "FROM lica"});
    q.open();
    q.append();
    EXPECT_EQ(q.state(), Query::State::Insert);
    // The record being inserted already counts, 3 + 1, before anything is set in it or posted.
    EXPECT_EQ(q.rowCount(), 4);
    q.append(); // the untouched one is dropped
    EXPECT_EQ(q.rowCount(), 4);
    q.setField("ime", "x");
    // Cancelling an insert drops the whole record, even though a field was set, and the count is 3
    // again.
    q.cancel();
    EXPECT_EQ(q.rowCount(), 3);
    q.moveTo(1);
    q.insert(); // in front of the current row
    // The new record takes index 1 and moves Марко to 2, where the checks after the post find him.
    EXPECT_EQ(q.recNo(), 1);
    q.setField("ime", "Пред");
    q.post();
    EXPECT_EQ(q.value(1, q.fieldIndex("ime")), "Пред");
    EXPECT_EQ(q.value(2, q.fieldIndex("ime")), "Марко");
    q.moveTo(2);
    q.edit();
    q.setField("ime", "Друго");
    // While editing, field() gives the value just set; cancel then brings back the one that was
    // read.
    EXPECT_EQ(q.field("ime"), "Друго");
    q.cancel();
    EXPECT_EQ(q.field("ime"), "Марко");
    q.deleteRow(); // the posted insert and this delete
    // With Марко deleted, index 1 is the posted record Пред. It was never sent, so deleting it
    // takes its insert out of the cache and leaves only the delete of Марко.
    q.moveTo(1);
    q.deleteRow();
    EXPECT_EQ(q.unsavedChanges(), 1u) << "an insert deleted before saving is forgotten";
    q.applyUpdates();
    // Ана and Ѓорѓи remain: neither the cancelled insert nor the deleted one reached the server.
    EXPECT_EQ(admin.scalar("SELECT COUNT(*) FROM cache.lica"), "2");
}

// Leaving an untouched new record removes it, and the rows behind it move up by one. A target
// below it must move up as well: Марко is asked for as 2 and ends at 1.
TEST_F(QueryTest, MovingDownFromAnUntouchedNewRecordLandsOnTheChosenRow) {
    Query q(db, "MyQuery1", {"select *", "FROM lica"});
    q.open();
    q.moveTo(1);
    q.insert();  // untouched, in front of Марко
    q.moveTo(2); // the row that shows Марко while the new record stands before it
    EXPECT_EQ(q.rowCount(), 3);
    EXPECT_EQ(q.field("ime"), "Марко");
    q.insert();
    // The rows stand as Ана, the new record, Марко, Ѓорѓи. Once the new one goes the last index is
    // 2, so using 3 unchanged would point past the end.
    q.moveTo(3); // the last row, beyond which nothing is left once the new one goes
    EXPECT_EQ(q.field("ime"), "Ѓорѓи");
}

TEST_F(QueryTest, ServerMessagesQuotingCyrillicReadAsUtf8) {
    // The unique key makes the server refuse a second Ана with a message that quotes the name,
    // which brings Cyrillic text into the error.
    admin.exec("ALTER TABLE cache.lica ADD UNIQUE KEY (ime)");
    Query q(db, "MyQuery1", {"select *", "FROM lica"});
    q.open();
    q.append();
    q.setField("ime", "Ана");
    try {
        q.applyUpdates();
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(std::string(e.what()), "Duplicate entry 'Ана' for key 'ime'");
    }
}

TEST_F(QueryTest, ClosedAndEmptyDatasetErrors) {
    // No id is above 99, so the same query gives first the errors of a closed dataset and then,
    // once opened, those of an empty one.
    Query q(db, "MyQuery1", {"select *", "FROM lica", "where id>99"});
    // Gives the text of the DbError, or "no error" when the action passes, so a call that wrongly
    // succeeds shows up in the comparison.
    auto message = [&](auto&& action) {
        try {
            action();
        } catch (const DbError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { q.append(); }),
              "MyQuery1: Cannot perform this operation on a closed dataset");
    EXPECT_EQ(message([&] { q.applyUpdates(); }),
              "MyQuery1: Cannot perform this operation on a closed dataset");
    EXPECT_EQ(message([&] { q.deleteRow(); }),
              "MyQuery1: Cannot perform this operation on a closed dataset");
    q.open();
    EXPECT_EQ(message([&] { q.deleteRow(); }),
              "MyQuery1: Cannot perform this operation on an empty dataset");
    EXPECT_EQ(message([&] { q.setField("ime", "x"); }),
              "MyQuery1: Dataset not in edit or insert mode");
    // The name of a field is checked even though there is no record to read it from.
    EXPECT_EQ(message([&] { q.field("nema"); }), "MyQuery1: Field 'nema' not found");
}

// The program's locales, C++ and C, put back in the teardown whatever became
// of the test, so that a failed case leaves no decimal comma to the next.
class UnderADecimalComma : public QueryTest {
  protected:
    void SetUp() override {
        QueryTest::SetUp();
        previous_ = std::locale();
        // Called with a null pointer, setlocale only asks for the name. The name is copied into a
        // string because a later setlocale call may overwrite the text it points to.
        previousC_ = std::setlocale(LC_ALL, nullptr);
    }
    void TearDown() override {
        // Setting a named C++ locale also sets the C one, so the C locale is put back after it; in
        // the other order its saved value could be lost.
        std::locale::global(previous_);
        std::setlocale(LC_ALL, previousC_.c_str());
        QueryTest::TearDown();
    }

  private:
    std::locale previous_;
    std::string previousC_;
};

TEST_F(UnderADecimalComma, DecimalsAndDatesStayExact) {
    // Changes the decimal point alone; the rest comes from the locale it is added to.
    struct CommaNumbers : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes over the facet and deletes it. A locale put together like this has no name,
    // so the C locale cannot be counted on to follow and is set on its own below.
    std::locale::global(std::locale(std::locale(), new CommaNumbers));
    const char* cLocale = nullptr;
    // glibc's names, then the Windows C runtime's.
    for (const char* name : {"mk_MK.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8", "Macedonian", "German"})
        if ((cLocale = std::setlocale(LC_ALL, name)))
            break;
    // With none of the names installed the test fails here rather than pass with a decimal point
    // still in force.
    ASSERT_TRUE(cLocale) << "scripts/deps generates mk_MK.UTF-8";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    admin.exec("CREATE TABLE cache.t (id int AUTO_INCREMENT PRIMARY KEY, cs decimal(5,2), "
               "d date, n decimal(10,4)) ENGINE=MyISAM");
    admin.exec("INSERT INTO cache.t (cs, d, n) VALUES (17.5, '2019-12-31', 0.0001)");
    Query q(db, "t", {"select * from t where id=:id"});
    q.setParam(0, "1");
    q.open();
    // The column keeps two decimals, so 17.5 comes back as 17.50, with a point in spite of both
    // locales.
    EXPECT_EQ(q.field("cs"), "17.50");
    EXPECT_EQ(q.field("d"), "2019-12-31");
    EXPECT_EQ(q.field("n"), "0.0001");
    q.edit();
    q.setField("cs", "2.1");
    q.applyUpdates();
    q.append();
    q.setField("cs", "17.5");
    // Uses all ten digits that decimal(10,4) holds, six before the point and four after, so any
    // rounding on the way would show.
    q.setField("n", "123456.7891");
    q.applyUpdates();
    EXPECT_EQ(admin.rows("SELECT cs, n FROM cache.t ORDER BY id"),
              (Rows{{"2.10", "0.0001"}, {"17.50", "123456.7891"}}));
}

// Another user changes or deletes row 2 (Марко Јовановски) between our read
// and our write.
TEST_F(QueryTest, ChangedColumnsModeNeverOverwritesAnotherUsersChange) {
    // row2After is what the table must hold for id 2 after the save, whether the save was refused
    // or not.
    struct Case {
        const char* what;
        Query::UpdateMode mode;
        const char* meanwhile;
        bool deleteIt; // else: ime becomes "Нов"
        bool refused;
        Rows row2After; // id 2 afterwards (empty: gone)
    };
    // An update minds only the columns it changes, a delete the whole row. The change of case must
    // count although the usual cp1251 collation takes МАРКО and Марко as equal, so the old value
    // has to be compared exactly. Deleting a row already gone is no refusal, as the result is the
    // one wanted. By key nothing is compared, and the other user's name is overwritten.
    const Case cases[] = {
        {"same column",
         Query::UpdateMode::ByChangedColumns,
         "UPDATE cache.lica SET ime='Друг' WHERE id=2",
         false,
         true,
         {{"2", "Друг", "Јовановски"}}},
        {"same column, case only",
         Query::UpdateMode::ByChangedColumns,
         "UPDATE cache.lica SET ime='МАРКО' WHERE id=2",
         false,
         true,
         {{"2", "МАРКО", "Јовановски"}}},
        {"another column",
         Query::UpdateMode::ByChangedColumns,
         "UPDATE cache.lica SET prezime='Друг' WHERE id=2",
         false,
         false,
         {{"2", "Нов", "Друг"}}},
        {"row deleted",
         Query::UpdateMode::ByChangedColumns,
         "DELETE FROM cache.lica WHERE id=2",
         false,
         true,
         {}},
        {"delete of a changed row",
         Query::UpdateMode::ByChangedColumns,
         "UPDATE cache.lica SET prezime='Друг' WHERE id=2",
         true,
         true,
         {{"2", "Марко", "Друг"}}},
        {"delete of a deleted row",
         Query::UpdateMode::ByChangedColumns,
         "DELETE FROM cache.lica WHERE id=2",
         true,
         false,
         {}},
        {"nothing meanwhile",
         Query::UpdateMode::ByChangedColumns,
         "DO 0",
         false,
         false,
         {{"2", "Нов", "Јовановски"}}},
        {"by key: the last write wins",
         Query::UpdateMode::ByKey,
         "UPDATE cache.lica SET ime='Друг' WHERE id=2",
         false,
         false,
         {{"2", "Нов", "Јовановски"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the table anew for each case, on top of the call the fixture has already made, so
        // row 2 is Марко Јовановски again.
        SetUp();
        Query q(db, "MyQuery1", {"select *", "FROM lica"});
        q.setUpdateMode(c.mode);
        q.open();
        q.moveTo(1);
        if (c.deleteIt) {
            q.deleteRow();
        } else {
            q.edit();
            q.setField("ime", "Нов");
        }
        // Moving posts the edit of row 2, so it comes before the change of row 1 in the order of
        // sending.
        q.moveTo(0);
        q.edit();
        q.setField("prezime", "Петровска-Ивановска"); // a change after the refused one
        q.post();
        // Runs after the query has read the rows and before it writes them, which is the gap being
        // tested.
        admin.exec(c.meanwhile);
        bool refused = false;
        try {
            q.applyUpdates();
        } catch (const RowChangedError& e) {
            // Only this kind of error is taken as a refusal; any other DbError leaves the loop and
            // fails the test.
            refused = true;
            EXPECT_EQ(std::string(e.what()), "MyQuery1: The record was changed by another user");
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(q.unsavedChanges(), c.refused ? 2u : 0u) << "the refused row and the rest";
        EXPECT_EQ(admin.rows("SELECT id, ime, prezime FROM cache.lica WHERE id=2"), c.row2After);
        // The change of row 1 is in order by itself. It is held back when the one before it is
        // refused, so row 1 then keeps its old surname.
        EXPECT_EQ(admin.scalar("SELECT prezime FROM cache.lica WHERE id=1"),
                  c.refused ? "Петровска" : "Петровска-Ивановска");
    }
}

// In SQL a comparison with = NULL is never true. Looking for the old prezime that way would find
// no row and report a change by another user that never happened.
TEST_F(QueryTest, NullOldValuesAreFoundNullSafe) {
    Query q(db, "MyQuery1", {"select *", "FROM lica"});
    q.setUpdateMode(Query::UpdateMode::ByChangedColumns);
    q.open();
    q.moveTo(2); // Ѓорѓи, prezime NULL
    q.edit();
    q.setField("prezime", "Ѓорѓиев");
    q.applyUpdates();
    q.moveTo(1);
    q.deleteRow();
    q.applyUpdates();
    EXPECT_EQ(lica(), (Rows{{"1", "Ана", "Петровска"}, {"3", "Ѓорѓи", "Ѓорѓиев"}}));
}

TEST_F(QueryTest, FailedRereadKeepsRowsAndChanges) {
    Query q(db, "MyQuery1", {"select *", "FROM lica"});
    q.open();
    q.edit();
    q.setField("ime", "Друго");
    q.post();
    // With the table renamed the select fails on the server, so the reread breaks off after the
    // query already holds rows and a change.
    admin.exec("RENAME TABLE cache.lica TO cache.lica_away");
    EXPECT_THROW(q.reread(), DbError);
    EXPECT_TRUE(q.isOpen());
    EXPECT_EQ(q.rowCount(), 3);
    EXPECT_EQ(q.unsavedChanges(), 1u);
    EXPECT_EQ(q.field("ime"), "Друго");

    admin.exec("RENAME TABLE cache.lica_away TO cache.lica");
    admin.exec("DELETE FROM cache.lica WHERE id=3");
    // A reread that succeeds does replace everything: two rows after the delete, the pending
    // change dropped, and Ана in place of the unsaved Друго.
    q.reread();
    EXPECT_EQ(q.rowCount(), 2);
    EXPECT_EQ(q.unsavedChanges(), 0u);
    EXPECT_EQ(q.field("ime"), "Ана");
}

// Result columns are fetched in 256-byte chunks; longer values are read whole.
TEST_F(QueryTest, LongValuesReadBackWholeThroughAPreparedStatement) {
    admin.exec("CREATE TABLE cache.dugo (id int PRIMARY KEY, t text, v varchar(2000)) "
               "ENGINE=MyISAM DEFAULT CHARSET=cp1251");
    // 300 characters are 300 bytes in cp1251 and 600 in UTF-8, so the value is longer than one
    // chunk in either encoding.
    const std::string cyrillic300 = [] {
        std::string s;
        for (int i = 0; i < 300; ++i)
            s += "Ж"; // two bytes in UTF-8, one in cp1251
        return s;
    }();
    // 256 bytes fill one chunk exactly and 257 go one byte over; 1999 need several chunks and
    // still fit the varchar(2000).
    const std::string values[] = {std::string(256, 'a'), std::string(257, 'b'),
                                  std::string(1999, 'c'), cyrillic300};
    Statement insert(db, "insert", {"INSERT INTO dugo VALUES (:id, :t, :v)"});
    for (size_t i = 0; i < std::size(values); ++i) {
        insert.setParam(0, std::to_string(i));
        insert.setParam(1, values[i]);
        insert.setParam(2, values[i]);
        insert.execute();
    }
    // id is selected last on purpose: reading a long value in pieces must not disturb the column
    // that follows it.
    Query q(db, "dugo", {"select t, v, id from dugo where id>=:from order by id"});
    q.setParam(0, "0");
    q.open();
    ASSERT_EQ(q.rowCount(), static_cast<int>(std::size(values)));
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(i);
        q.moveTo(static_cast<int>(i));
        EXPECT_EQ(q.field("t"), values[i]);
        EXPECT_EQ(q.field("v"), values[i]);
        EXPECT_EQ(q.field("id"), std::to_string(i)) << "the columns after a long one";
    }
}

// NULL and the empty text stay apart on their way out as parameters and back
// as the columns of a prepared statement's result.
TEST_F(QueryTest, NullAndEmptyStayApartThroughAPreparedStatement) {
    const Value values[] = {std::nullopt, "", "Ж"};
    Statement insert(db, "insert", {"INSERT INTO lica (id, ime, prezime) VALUES (:id, :ime, 'x')"});
    for (size_t i = 0; i < std::size(values); ++i) {
        // Ids from 10 on keep clear of the rows with ids 1 to 3 that SetUp inserted.
        insert.setParam(0, std::to_string(10 + i));
        insert.setParam(1, values[i]);
        insert.execute();
    }
    // IS NULL is asked of the server itself, so the way out is proved before the way back: 1 for
    // the NULL, 0 for the empty text.
    EXPECT_EQ(admin.rows("SELECT ime IS NULL, ime FROM cache.lica WHERE id>=10 ORDER BY id"),
              (Rows{{"1", std::nullopt}, {"0", ""}, {"0", "Ж"}}));
    Query q(db, "lica", {"select ime, id from lica where id>=:from order by id"});
    q.setParam(0, "10");
    q.open();
    ASSERT_EQ(q.rowCount(), static_cast<int>(std::size(values)));
    for (size_t i = 0; i < std::size(values); ++i) {
        q.moveTo(static_cast<int>(i));
        // Compares optional values, so a NULL read back as an empty text, or the other way round,
        // fails.
        EXPECT_EQ(q.field("ime"), values[i]) << i;
    }
}

// The connection counts the rows an update finds, not the rows it changes: an
// update to the values the row already holds (here another user made the same
// change meanwhile) is no failure.
TEST_F(QueryTest, UpdateToTheValuesTheRowAlreadyHoldsIsNoFailure) {
    Query q(db, "MyQuery1", {"select *", "FROM lica"});
    q.open();
    // Comes after the query has read Ана, so the query's update sets the value the row by now
    // holds. The server would count 0 rows changed, the same answer as for a missing row, but 1
    // row found.
    admin.exec("UPDATE cache.lica SET ime='Ана-Марија' WHERE id=1");
    q.edit();
    q.setField("ime", "Ана-Марија");
    q.post();
    ASSERT_EQ(q.unsavedChanges(), 1u);
    EXPECT_NO_THROW(q.applyUpdates());
    EXPECT_EQ(q.unsavedChanges(), 0u);
}

// The connection breaks while the server still runs the change, held behind
// another session's lock. Until that session has ended the change may still
// land: the next save neither sends it again nor takes it as done, and says
// so; once the change has landed and its session ended, the save settles it
// without writing it twice.
TEST_F(QueryTest, AChangeTheLostSessionStillRunsIsNeitherSentAgainNorTakenAsDone) {
    // The test breaks the connection itself, and the second save needs a new one to ask what
    // became of the change.
    db.setReconnects(true);
    // A change sent again would wait behind the held table: the bound ends
    // that wait with an error instead of the test's time-out.
    db.setLockWaitTimeout(20);
    Query q(db, "MyQuery1", {"select *", "FROM lica"});
    q.open();
    // Bounds how long a save waits for the lost session to end. The table stays locked much longer
    // than 300 ms here, so the second save has to give up and say so.
    q.setLostSessionWait(std::chrono::milliseconds(300));
    q.edit();
    q.setField("ime", "Марија");
    q.post();

    // A session of its own holds the lock, which leaves admin free to watch the list of processes.
    AdminDb holder;
    holder.exec("LOCK TABLES cache.lica WRITE");
    std::string firstError;
    // applyUpdates blocks while the table is held, so it runs in a thread and the test goes on to
    // break its connection.
    std::thread save([&] {
        try {
            q.applyUpdates();
        } catch (const DbError& e) {
            firstError = e.what();
        }
    });
    // Once the UPDATE waits for the table, the client's side of the
    // connection is closed under it: the server goes on running it.
    const std::string waiting =
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'UPDATE%lica%' "
        "AND STATE LIKE 'Waiting for table%'";
    // Asks every 50 ms, at most 600 times, so for about 30 seconds. The query does not count
    // itself, because its own text begins with SELECT.
    for (int i = 0; i < 600 && admin.scalar(waiting) != "1"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(admin.scalar(waiting), "1") << "the save's UPDATE waits for the held table";
    test::breakClientSide(db.handle());
    // firstError is written by the thread, so it may be read only after the join.
    save.join();
    EXPECT_NE(firstError.find("Lost connection"), std::string::npos) << firstError;
    ASSERT_EQ(q.unsavedChanges(), 1u);
    // The server has not noticed that its client is gone. The UPDATE may still land, which makes
    // both sending it again and dropping it wrong.
    ASSERT_EQ(admin.scalar(waiting), "1") << "the server still runs the lost UPDATE";

    try {
        q.applyUpdates();
        ADD_FAILURE() << "a change its session may still write was taken as settled";
    } catch (const UncertainWriteError& e) {
        EXPECT_EQ(e.reason(), UncertainWriteError::Reason::StillRunning);
        EXPECT_NE(std::string(e.what()).find("cannot be told yet"), std::string::npos) << e.what();
    }
    EXPECT_EQ(q.unsavedChanges(), 1u);
    // A second UPDATE would wait for the same table and make the count 2.
    EXPECT_EQ(admin.scalar(waiting), "1") << "the lost UPDATE still waits; nothing was sent again";

    // Lets the lost UPDATE go through. The loop below waits until no session shows it any more,
    // since only then can its outcome be told.
    holder.exec("UNLOCK TABLES");
    const std::string lostSessions = "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                     "WHERE INFO LIKE 'UPDATE%lica%'";
    for (int i = 0; i < 600 && admin.scalar(lostSessions) != "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The change has landed, so this save finds it done and settles it; the table then holds
    // Марија once and the other rows as they were.
    EXPECT_NO_THROW(q.applyUpdates());
    EXPECT_EQ(q.unsavedChanges(), 0u);
    EXPECT_EQ(lica(), (Rows{{"1", "Марија", "Петровска"},
                            {"2", "Марко", "Јовановски"},
                            {"3", "Ѓорѓи", Value()}}));
}
