// Conversion to and from cp1251, and where `:name` parameters are found.
#include <baza_data/db_error.h>
#include <baza_data/sql_text.h>
#include <baza_data/text_codec.h>

#include <gtest/gtest.h>

using namespace baza;

// Both directions are checked on the same pair, so a wrong entry in one table cannot hide behind
// the same mistake in the other. The empty text must come back empty, not as an error.
TEST(TextCodec, RoundTripsEveryCp1251Text) {
    struct Case {
        std::string utf8;
        std::string cp1251;
    };
    const Case cases[] = {
        {"abc 123", "abc 123"},
        {"ЦИ СКОПЈЕ 4", "\xD6\xC8 \xD1\xCA\xCE\xCF\xA3\xC5 4"},
        {"Ѓорѓи Ќосе Џафер љ њ ѕ", "\x81\xEE\xF0\x83\xE8 \x8D\xEE\xF1\xE5 \x8F\xE0\xF4\xE5\xF0 "
                                   "\x9A \x9C \xBE"},
        {"„цитат“ — €", "\x84\xF6\xE8\xF2\xE0\xF2\x93 \x97 \x88"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToCp1251(c.utf8, "f"), c.cp1251) << c.utf8;
        EXPECT_EQ(cp1251ToUtf8(c.cp1251), c.utf8) << c.utf8;
    }
}

// The position counts characters from 1, not bytes: in the first case three two-byte letters and a
// blank take seven bytes, yet the character after them is number 5.
TEST(TextCodec, RefusesCharactersOutsideCp1251NamingFieldAndPosition) {
    // The message never quotes the text: it may be a password.
    const std::pair<std::string, std::string> cases[] = {
        {"Ана 中", "Field 'password': character 5 cannot be stored in code page 1251"},
        {"😀", "Field 'password': character 1 cannot be stored in code page 1251"},
        {"abcĀ", "Field 'password': character 4 cannot be stored in code page 1251"},
    };
    for (const auto& [text, message] : cases) {
        try {
            utf8ToCp1251(text, "Field 'password'");
            ADD_FAILURE() << "accepted " << text;
        } catch (const DbError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// Reading does not throw where writing does: the byte without a character becomes U+FFFD and its
// neighbours stay. The literals are split because a hex escape would take the following b as
// another digit.
TEST(TextCodec, UndefinedByteReadsAsReplacementCharacter) {
    EXPECT_EQ(cp1251ToUtf8("a\x98"
                           "b"),
              "a\xEF\xBF\xBD"
              "b");
}

// CR LF goes between lines only, so nothing follows the last one, and an empty line shows as two
// CR LF in a row.
TEST(SqlText, JoinsLinesWithCrLfKeepingBlanks) {
    EXPECT_EQ(joinLines({"from fakturi", "join faktura ", "", "  on x"}),
              "from fakturi\r\njoin faktura \r\n\r\n  on x");
    EXPECT_EQ(joinLines({"one"}), "one");
}

TEST(SqlText, FindsParametersOnlyOutsideQuotesNamesAndComments) {
    struct Case {
        std::string sql;
        std::string text;
        std::vector<std::string> names;
    };
    // Names are listed in the order of their question marks. A doubled quote or a backslash before
    // a quote keeps the string open, so the :no after it stays text. A line comment ends at the
    // newline, after which parameters count again, as :a does.
    const Case cases[] = {
        {"where ime like :i", "where ime like ?", {"i"}},
        {"set stfirma=:firma\r\nwhere stfirma=:f1",
         "set stfirma=?\r\nwhere stfirma=?",
         {"firma", "f1"}},
        {"values (:t1, :ddv_, 0, '2019-01-01 10:30', \":x\")",
         "values (?, ?, 0, '2019-01-01 10:30', \":x\")",
         {"t1", "ddv_"}},
        {"select `a:b`, 'it''s :no', 'a\\':no' from t where x=:yes",
         "select `a:b`, 'it''s :no', 'a\\':no' from t where x=?",
         {"yes"}},
        {"select 1 -- :no\nfrom t # :no2\nwhere /* :no3 */ a=:a",
         "select 1 -- :no\nfrom t # :no2\nwhere /* :no3 */ a=?",
         {"a"}},
        {"select '10:30' from t", "select '10:30' from t", {}},
    };
    for (const Case& c : cases) {
        ParsedSql p = parseParameters(c.sql);
        EXPECT_EQ(p.text, c.text) << c.sql;
        EXPECT_EQ(p.parameters, c.names) << c.sql;
    }
}
