// The forms a tariff list arrives in: every accepted form reads as the same
// lines and gives the same tarifi; refused lines are named with file and line;
// cut-off copies of the 2019 list; which file a start loads.
#include "tariff_test_util.h"

#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <shown_text.h>
#include <tariff_list_2019.h>
#include <tariff_list_location.h>
#include <tariff_merge.h>
#include <baza_data/text_codec.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace tariffload;
using namespace tariffload::test;

namespace {

// Binary mode keeps CR LF, NUL and byte-order marks as given. Writing to a name already used
// replaces its content, which lets the loops below reuse one name. The stream closes on return, so
// the bytes are in the file before a caller loads it.
std::string writeFile(const QTemporaryDir& dir, const std::string& name,
                      const std::string& content) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path;
}

// Returns the bytes unchanged, line ends included. A path that can't be opened gives an empty
// string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads `path` as the program does and fails the test unless it is refused
// with `says`.
void expectRefused(const std::string& path, const std::string& says, int line) {
    try {
        // The refusal may come from the reader, for a bad line, or from the check of the whole
        // list; both throw DbError. Passing tariffLines2019 limits how many lines are kept, not
        // how many are counted.
        requireWhole2019List(TariffData::load(path, tariffLines2019));
        ADD_FAILURE() << "accepted; expected: " << says;
    } catch (const baza::DbError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("Tariff data file " + path), std::string::npos) << msg;
        if (line) {
            EXPECT_NE(msg.find(", line " + std::to_string(line) + ":"), std::string::npos) << msg;
        }
        EXPECT_NE(msg.find(says), std::string::npos) << msg;
    }
}

// Gives the header as cp1251, one byte for each Cyrillic letter, where the source text holds two.
std::string cp1251(const std::string& utf8) {
    return baza::utf8ToCp1251(utf8, "header");
}

// The small list (tariffload_small.txt) in each form a list may arrive in.
struct Form {
    const char* name;
    // Raw bytes of the file, with its own separators, line ends and encoding.
    std::string content;
};

// Six spellings of the same five lines. A file keeps one separator throughout and may open with a
// header. Codes may be grouped 4-2-2-2 with blanks or dots, and rates may carry a decimal comma or
// closing zeros: 0106 19 00 58 with 17,5 must read as 0106190058 with 17.5, and 10,00 as 10. In a
// comma file a rate with a decimal comma has to be quoted.
const std::vector<Form> forms = {
    {"our tab layout", "0101210000\tPCS\t0\t5\n0106190058\tKGM\t17.5\t18\n0401100000\tKGM\t10\t5\n"
                       "6203423100\tKGM\t17.5\t18\n9706000000\tKGM\t7\t18\n"},
    {"semicolon export with a byte-order mark, a Cyrillic header, CRLF, codes in blanks and "
     "decimal commas",
     "\xEF\xBB\xBF" + std::string("Тарифа;ЕМ;Стапка;ДДВ\r\n") +
         "0101 21 00 00;PCS;0;5\r\n0106 19 00 58;KGM;17,5;18\r\n0401 10 00 00;KGM;10,00;5\r\n"
         "6203 42 31 00;KGM;17,50;18\r\n9706 00 00 00;KGM;7;18\r\n"},
    {"cp1251 header, semicolons", cp1251("Тарифен број;Мерка;Царина;ДДВ\n") +
                                      "0101210000;PCS;0;5\n0106190058;KGM;17.5;18\n"
                                      "0401100000;KGM;10;5\n6203423100;KGM;17.5;18\n"
                                      "9706000000;KGM;7;18\n"},
    {"comma export, every field quoted, codes with dots",
     "\"code\",\"unit\",\"rate\",\"vat\"\n\"0101.21.00.00\",\"PCS\",\"0\",\"5\"\n"
     "\"0106.19.00.58\",\"KGM\",\"17,5\",\"18\"\n\"0401.10.00.00\",\"KGM\",\"10\",\"5\"\n"
     "\"6203.42.31.00\",\"KGM\",\"17,5\",\"18\"\n\"9706.00.00.00\",\"KGM\",\"7\",\"18\"\n"},
    {"comma export, rates with points, only some fields quoted",
     "0101210000,PCS,0.00,5\n\"0106190058\",KGM,17.50,18\n0401100000,\"KGM\",10.0,5\n"
     "6203423100,KGM,\"17.5\",18\n9706000000,KGM,7.00,\"18\"\n"},
    {"tab layout with a header and CRLF",
     "code\tunit\trate\tvat\r\n0101210000\tPCS\t0\t5\r\n0106190058\tKGM\t17.5\t18\r\n"
     "0401100000\tKGM\t10\t5\r\n6203423100\tKGM\t17.5\t18\r\n9706000000\tKGM\t7\t18\r\n"},
};

// Every form reads as the same tariff lines, and so stages the same insert and
// gives the same tarifi.
TEST(ListForms, EachAcceptedFormGivesTheSameTarifi) {
    baza::test::AdminDb admin;
    QTemporaryDir dir;
    // Holds tarifi as merged from the first form; the later forms are compared with it.
    std::vector<std::vector<baza::Value>> reference;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        TariffData data;
        ASSERT_NO_THROW(data = TariffData::load(writeFile(dir, "list.csv", form.content)));
        // Equal sizes are asserted first because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(data.lines().size(), smallData().lines().size());
        for (size_t i = 0; i < data.lines().size(); ++i) {
            const TariffLine& got = data.lines()[i];
            const TariffLine& want = smallData().lines()[i];
            EXPECT_EQ(std::tie(got.code, got.unit, got.rate, got.vat),
                      std::tie(want.code, want.unit, want.rate, want.vat))
                << "line " << i + 1;
        }
        EXPECT_EQ(data.insertLines(), smallData().insertLines());

        // The fixture is loaded anew for each form: a merge adds columns to tarifi and stops with
        // an error when such a column is already there.
        loadMergeFixture(admin, "tl_forms");
        baza::Connection conn("MyConnection1", "tl_forms", baza::SqlMode::Lenient,
                              baza::test::scratchSettings());
        // Staging comes before the merge, which takes its lines from the staging table and not
        // from data.
        stage(conn, data);
        TariffMerge(conn).run({}, TariffMerge::StepOrder::BeforeMove);
        const auto rows = tarifiRows(admin, "tl_forms");
        // The first form is compared with itself here, so its own proof is the check against
        // smallData() above.
        if (reference.empty())
            reference = rows;
        EXPECT_EQ(rows, reference);
    }
    admin.dropDatabase("tl_forms");
}

// A list with one fault, and where and how the reader must report it.
struct Refused {
    const char* what;
    std::string content;
    int line; // 0: the error names the file only
    // Part of the message, searched for anywhere in it, so a case can give just the words that
    // tell its fault apart.
    const char* says;
};

const std::string good = "0101210000\tPCS\t0\t5\n";

const std::vector<Refused> refusedCases = {
    {"three fields", "0101210000\tPCS\t0\n", 1, "expected 4 fields separated by tabs, found 3"},
    {"five fields", good + "0101220000\tPCS\t0\t5\tx\n", 2, "expected 4 fields"},
    {"an empty line between two lines", good + "\n0101220000\tPCS\t0\t5\n", 2,
     "the line is empty; empty lines are left out only at the end"},
    {"an empty line first", "\n" + good, 1, "the line is empty"},
    {"empty CRLF lines between two lines", good + "\r\n\r\n0101220000\tPCS\t0\t5\r\n", 2,
     "the line is empty"},
    {"a line of blanks at the end is no empty line", good + "  \n", 2, "expected 4 fields"},
    {"spaces for tabs", "0101210000 PCS 0 5\n", 1, "expected 4 fields"},
    {"a line with tabs in a semicolon file", "0101210000;PCS;0;5\n0101220000\tPCS\t0\t5\n", 2,
     "expected 4 fields separated by ';', found 1"},
    {"unquoted decimal comma in a comma file", "0101210000,PCS,0,5\n0101220000,PCS,17,5,18\n", 2,
     "expected 4 fields separated by ',', found 5"},
    {"quote not closed", "0101210000;PCS;0;5\n\"0101220000;PCS;0;5\n", 2, "not closed"},
    {"text after the closing quote", "\"0101\"21;PCS;0;5\n", 1, "after the closing quote"},
    {"nine digits", "010121000\tPCS\t0\t5\n", 1, "not ten digits"},
    {"a letter in the code", "01012100O0\tPCS\t0\t5\n", 1, "not ten digits"},
    {"nine digits in groups", "0101 21 00 0\tPCS\t0\t5\n", 1, "not ten digits"},
    {"two blanks in the code", "0101  21 00 00\tPCS\t0\t5\n", 1, "not ten digits"},
    {"a dot after the code", "0101210000.\tPCS\t0\t5\n", 1, "not ten digits"},
    {"a blank before the code", " 0101210000\tPCS\t0\t5\n", 1, "not ten digits"},
    {"code twice", good + good, 2, "ascending"},
    {"code twice, written two ways", good + "0101.21.00.00\tPCS\t0\t5\n", 2, "ascending"},
    {"code going down", good + "0101200000\tPCS\t0\t5\n", 2, "ascending"},
    {"two-letter unit", "0101210000\tKG\t0\t5\n", 1, "unit"},
    {"lower-case unit", "0101210000\tkgm\t0\t5\n", 1, "unit"},
    {"quote in the unit", "0101210000\tK'M\t0\t5\n", 1, "unit"},
    {"rate 100", "0101210000\tPCS\t100\t5\n", 1, "rate"},
    {"three decimals", "0101210000\tPCS\t17.555\t5\n", 1, "rate"},
    {"thousands and decimals", "0101210000;PCS;1.000,5;5\n", 1, "rate"},
    {"negative rate", "0101210000\tPCS\t-1\t5\n", 1, "rate"},
    {"exponent", "0101210000\tPCS\t1e1\t5\n", 1, "rate"},
    {"empty rate", "0101210000\tPCS\t\t5\n", 1, "rate"},
    {"trailing point", "0101210000\tPCS\t5.\t5\n", 1, "rate"},
    {"a header row below the first line", good + "code\tunit\trate\tvat\n", 2, "not ten digits"},
    {"VAT 256", "0101210000\tPCS\t0\t256\n", 1, "VAT"},
    {"fractional VAT", "0101210000\tPCS\t0\t5.0\n", 1, "VAT"},
    {"a lone CR at the end of the last line", "0101210000\tPCS\t0\t5\r", 1, "VAT"},
    {"empty file", "", 0, "no tariff lines"},
    {"a header and no lines", "code;unit;rate;vat\n", 0, "no tariff lines"},
};

TEST(ListForms, EachRefusedLineIsNamedWithFileAndLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Refused& r : refusedCases) {
        SCOPED_TRACE(r.what);
        const std::string path = writeFile(dir, "tariff.txt", r.content);
        try {
            // Only the reader's own rules are tested here. The check for the whole 2019 list is
            // not called, so a one-line file fails for its fault and not for its length.
            TariffData::load(path);
            ADD_FAILURE() << "accepted";
        } catch (const baza::DbError& e) {
            const std::string msg = e.what();
            // rfind from position 0 can match at the start alone, so the message has to begin with
            // the file.
            EXPECT_EQ(msg.rfind("Tariff data file " + path, 0), 0u) << msg;
            if (r.line) {
                EXPECT_NE(msg.find(", line " + std::to_string(r.line) + ":"), std::string::npos)
                    << msg;
            }
            EXPECT_NE(msg.find(r.says), std::string::npos) << msg;
        }
    }
}

TEST(ListForms, MissingFileIsRefusedNamingIt) {
    const std::string path = "/nonexistent/tariff_2019.txt";
    try {
        TariffData::load(path);
        FAIL() << "accepted";
    } catch (const baza::DbError& e) {
        // The whole text is compared, including the system's own reason for a missing file at the
        // end.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot read the tariff data file " + path + ": No such file or directory");
    }
}

// The sample is the whole 2019 list in shape, in its own form and as an export.
TEST(WholeList, TheSampleAndItsExportPass) {
    QTemporaryDir dir;
    // The mark is a literal of its own because a hex escape takes in every hex digit that follows:
    // written together, the c of "code" would become part of \xBF.
    std::string exported = "\xEF\xBB\xBF" + std::string("code;unit;rate;vat\r\n");
    for (const TariffLine& l : shippedData().lines()) {
        std::string rate = l.rate;
        // 17.5 becomes 17,5. The fields are parted by semicolons, so the comma needs no quotes.
        std::replace(rate.begin(), rate.end(), '.', ',');
        // Groups the code 4-2-2-2: 0101210000 is written as 0101 21 00 00.
        exported += l.code.substr(0, 4) + " " + l.code.substr(4, 2) + " " + l.code.substr(6, 2) +
                    " " + l.code.substr(8, 2) + ";" + l.unit + ";" + rate + ";" + l.vat + "\r\n";
    }
    for (const std::string& path : {shippedDataPath(), writeFile(dir, "export.csv", exported)}) {
        SCOPED_TRACE(path);
        TariffData data;
        ASSERT_NO_THROW(data = TariffData::load(path));
        // load() by itself accepts a list of another length, as the small list shows, so being the
        // whole 2019 list is a separate check on its result.
        EXPECT_NO_THROW(requireWhole2019List(data));
        EXPECT_EQ(data.insertLines(), shippedData().insertLines());
    }
}

// Copies of the sample cut, lengthened or altered as a transfer or an editor
// might leave them.
TEST(WholeList, CopiesThatAreNotTheWholeListAreRefused) {
    const std::string whole = readFile(shippedDataPath());
    // Pins the last line at 20 bytes: ten for the code, three for the unit, one and two for the
    // rates, three tabs and the line break. The cuts of 20, 2 and 1 bytes below count on it.
    ASSERT_EQ(whole.substr(whole.size() - 20), "9706000000\tKGM\t7\t18\n");
    std::string first5000;
    {
        std::istringstream in(whole);
        std::string line;
        // getline drops the line break, so it is put back. The copy then ends on a whole line and
        // its length is its one fault.
        for (int i = 0; i < 5000 && std::getline(in, line); ++i)
            first5000 += line + "\n";
    }
    std::string vat19 = whole;
    const size_t at = vat19.find("2402201000\tMIL\t60\t18\n");
    ASSERT_NE(at, std::string::npos);
    // Both texts are 21 bytes long, so nothing after this row moves.
    vat19.replace(at, 21, "2402201000\tMIL\t60\t19\n");
    // The line breaks before the row count the lines above it; one more gives its own number,
    // counted from 1.
    const int vat19Line = static_cast<int>(std::count(whole.begin(), whole.begin() + at, '\n')) + 1;

    const std::string withoutLast = whole.substr(0, whole.size() - 20);
    // The shortened copy must still end in a line break, or it would be refused for that and not
    // for its 10704 lines.
    ASSERT_EQ(withoutLast.back(), '\n');
    // 9706000010 is higher than the last code, 9706000000, so the ascending order holds and only
    // the count is wrong.
    const std::string oneMore = whole + "9706000010\tKGM\t7\t18\n";

    // Cutting two bytes leaves a last line ending in VAT 1, which still makes 10705 lines, so the
    // count can't show the loss; the missing line break does. Cutting one byte leaves 18 whole and
    // is refused in the same way, since a complete last line can't be told from a cut one.
    const struct {
        const char* what;
        std::string content;
        int line;
        const char* says;
    } cases[] = {
        {"the first 5,000 lines", first5000, 0, "holds 5000 tariff lines, not the 10705"},
        {"10,704 lines, the last one left out", withoutLast, 0,
         "holds 10704 tariff lines, not the 10705"},
        {"10,706 lines, one added at the end", oneMore, 0,
         "holds 10706 tariff lines, not the 10705"},
        {"the last line cut inside its VAT rate", whole.substr(0, whole.size() - 2), 10705,
         "the last line has no line break"},
        {"the last line without its line break", whole.substr(0, whole.size() - 1), 10705,
         "the last line has no line break"},
        {"a VAT rate that the 2019 list does not have", vat19, vat19Line,
         "VAT rate 19 is not one of the 2019 rates"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(writeFile(dir, "cut.txt", c.content), c.says, c.line);
    }
}

// Of a file longer than the list only the list's number of lines is kept;
// the others are checked and counted all the same.
TEST(WholeList, LinesBeyondTheKeptOnesAreCheckedAndCounted) {
    QTemporaryDir dir;
    const std::string small = readFile(smallDataPath());
    // With a limit of 3 the first three of the five lines are kept, while lineCount() and
    // lastFileLine() still report 5.
    const TariffData data = TariffData::load(writeFile(dir, "list.txt", small), 3);
    EXPECT_EQ(data.lines().size(), 3u);
    EXPECT_EQ(data.lineCount(), 5u);
    EXPECT_EQ(data.lastFileLine(), 5);
    EXPECT_EQ(data.lines().back().code, "0401100000");
    const std::string badLast = small + "9706000000\tKGM\t7\t18\n";
    try {
        TariffData::load(writeFile(dir, "list.txt", badLast), 3);
        ADD_FAILURE() << "accepted";
    } catch (const baza::DbError& e) {
        EXPECT_NE(std::string(e.what()).find(", line 6: code 9706000000 does not follow"),
                  std::string::npos)
            << e.what();
    }
}

// Editors and exports leave empty lines after the last one; they are left out,
// and the list loads as it would without them.
TEST(WholeList, EmptyLinesAtTheEndAreLeftOut) {
    const std::string whole = readFile(shippedDataPath());
    std::string crlf;
    // Puts a CR before every LF and copies all other bytes, giving the sample with Windows line
    // ends.
    for (char c : whole)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"one empty line", whole + "\n"},
        {"three empty lines", whole + "\n\n\n"},
        {"three empty lines, CRLF", crlf + "\r\n\r\n\r\n"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TariffData data;
        ASSERT_NO_THROW(data = TariffData::load(writeFile(dir, "list.txt", c.content)));
        // The added empty lines must not raise the count above 10705, nor make the last tariff
        // line look cut off.
        EXPECT_NO_THROW(requireWhole2019List(data));
        EXPECT_EQ(data.insertLines(), shippedData().insertLines());
    }
}

// A list saved in a two- or four-byte encoding is refused naming the encoding,
// with or without its byte-order mark, before any line is read as data.
TEST(ListEncoding, WideEncodingsAreRefusedNamingThem) {
    const std::string ascii = readFile(smallDataPath());
    // Writes each byte as a unit of the given width, padded with zero bytes, which is right for
    // ASCII text. The digit 0 (hex 30) becomes 30 00 in UTF-16LE, 00 30 in UTF-16BE and 30 00 00
    // 00 in UTF-32LE.
    const auto widened = [&](int width, bool bigEndian) {
        std::string out;
        for (char c : ascii) {
            std::string unit(width, '\0');
            unit[bigEndian ? width - 1 : 0] = c;
            out += unit;
        }
        return out;
    };
    // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the longer one has to
    // be recognised first. The four-byte marks are built with an explicit length, because a plain
    // literal would end at its first NUL. The file of 4096 NUL bytes fits no encoding, and its
    // message counts the first 1024 bytes.
    const struct {
        const char* what;
        std::string content;
        const char* says;
    } cases[] = {
        {"UTF-16LE with its mark", "\xFF\xFE" + widened(2, false),
         "is UTF-16LE text (it starts with the UTF-16LE byte-order mark)"},
        {"UTF-16BE with its mark", "\xFE\xFF" + widened(2, true),
         "is UTF-16BE text (it starts with the UTF-16BE byte-order mark)"},
        {"UTF-32LE with its mark", std::string("\xFF\xFE\0\0", 4) + widened(4, false),
         "is UTF-32LE text"},
        {"UTF-32BE with its mark", std::string("\0\0\xFE\xFF", 4) + widened(4, true),
         "is UTF-32BE text"},
        {"UTF-16LE without a mark", widened(2, false),
         "looks like UTF-16LE text without a byte-order mark"},
        {"UTF-16BE without a mark", widened(2, true),
         "looks like UTF-16BE text without a byte-order mark"},
        {"UTF-32LE without a mark", widened(4, false),
         "looks like UTF-32LE text without a byte-order mark"},
        {"NUL bytes only", std::string(4096, '\0'), "is not text (1024 of its first 1024 bytes"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeFile(dir, "list.txt", c.content);
        try {
            TariffData::load(path);
            ADD_FAILURE() << "accepted";
        } catch (const baza::DbError& e) {
            const std::string msg = e.what();
            // The blank after the path rules out a ", line" there: the file is refused as a whole.
            EXPECT_EQ(msg.rfind("Tariff data file " + path + " ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
            EXPECT_NE(msg.find("save it as plain text (UTF-8 or ANSI)"), std::string::npos) << msg;
        }
    }
}

// Bytes that cannot be shown stand escaped in the message, which so quotes the
// whole field and is not cut short at a NUL.
TEST(ListEncoding, BytesThatCannotBeShownAreEscaped) {
    // The code with the NUL is still ten bytes long (5 + 1 + 4), so it is refused for the byte and
    // not for its length. It is joined from pieces because a NUL inside a plain literal would end
    // the string.
    const struct {
        const char* what;
        std::string content;
        const char* says;
    } cases[] = {
        {"a NUL in the code", std::string("01012") + '\0' + "0000\tPCS\t0\t5\n",
         "code '01012\\x000000' is not ten digits"},
        {"a cp1251 letter in the unit", "0101210000\tK\xC3M\t0\t5\n",
         "unit 'K\\xc3M' is not three upper-case letters"},
        {"a control character in the rate", "0101210000\tPCS\t1\x1b\t5\n",
         "rate '1\\x1b' is not a number"},
        {"UTF-8 Cyrillic stays as it is", "0101210000\tКГМ\t0\t5\n", "unit 'КГМ' is not three"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeFile(dir, "list.txt", c.content);
        try {
            TariffData::load(path);
            ADD_FAILURE() << "accepted";
        } catch (const baza::DbError& e) {
            const std::string msg = e.what();
            // The expected text goes on past the escaped NUL, so finding it shows that the rest of
            // the field was quoted too.
            EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
            EXPECT_EQ(msg.find('\0'), std::string::npos);
        }
    }
}

// How a message quotes bytes: each well-formed printable character as it
// stands, every byte of anything else escaped on its own.
TEST(ListEncoding, QuotedBytesKeepPrintableUtf8AndEscapeTheRest) {
    // Decoding without checks would turn C1 81 into the letter A, ED A0 80 into the surrogate
    // U+D800 and F4 90 80 80 into U+110000, so these are escaped byte by byte. C2 85 is well
    // formed but is the control U+0085; C2 A0, U+00A0, is kept. After a broken sequence, reading
    // resumes at the next byte: D0 before Z is escaped and Z stays.
    const struct {
        const char* what;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"ASCII, Cyrillic, a sign of three bytes, one of four", "a Ж € \xF0\x9F\x98\x80",
         "a Ж € \xF0\x9F\x98\x80"},
        {"a C0 control and DEL", "a\tb\x7F", "a\\x09b\\x7f"},
        {"a C1 control, well-formed", "a\xC2\x85z", "a\\xc2\\x85z"},
        {"no-break space, the first printable above C1", "\xC2\xA0", "\xC2\xA0"},
        {"an overlong form", "\xC1\x81", "\\xc1\\x81"},
        {"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"cut short at the end", "Ж\xD0", "Ж\\xd0"},
        {"a lead byte before ASCII", "\xD0Z", "\\xd0Z"},
        {"a continuation byte alone", "\x80Ж", "\\x80Ж"},
        {"a NUL", std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownText(c.bytes), c.shown) << c.what;
}

// Which file a start loads: --data as given (made absolute against the working
// folder), --sample, else the official list in the data folder.
TEST(ListLocation, EachChoiceFindsItsFile) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string official = folder + "/tariff_2019.txt";
    const std::string sample = folder + "/tariff_2019.sample.txt";
    const std::string relative = "lists/my list.txt";
    // Worked out from the current folder at run time, so the test doesn't depend on where it is
    // started.
    const std::string absolute =
        QDir::current().absoluteFilePath("lists/my list.txt").toStdString();

    // Just the sample exists at first; the official list is added later, so its absence can be
    // tested.
    writeFile(dir, "tariff_2019.sample.txt", "x");
    EXPECT_EQ(tariffListPath({relative, false}, folder), absolute);
    // A path that is already absolute comes back unchanged, blanks included.
    EXPECT_EQ(tariffListPath({"/srv/a b/list.csv", false}, folder), "/srv/a b/list.csv");
    EXPECT_EQ(tariffListPath({std::nullopt, true}, folder), sample);
    try {
        // The sample is there, yet it must not step in for the missing official list. The error
        // names the expected file and both options that would choose another.
        tariffListPath({std::nullopt, false}, folder);
        ADD_FAILURE() << "no official list, yet a path";
    } catch (const baza::DbError& e) {
        const std::string msg = e.what();
        for (const std::string& part :
             {official, std::string("--data FILE"), std::string("--sample")})
            EXPECT_NE(msg.find(part), std::string::npos) << msg;
    }
    // Whatever stands in the official list's place is taken, to be refused
    // with its reason when it cannot be read: here a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("tariff_2019.txt"));
    EXPECT_EQ(tariffListPath({std::nullopt, false}, folder), official);
    // The folder has to go before a file of the same name can be written.
    ASSERT_TRUE(QDir(dir.path()).rmdir("tariff_2019.txt"));
    writeFile(dir, "tariff_2019.txt", "x");
    EXPECT_EQ(tariffListPath({std::nullopt, false}, folder), official);
    // Now the official list exists and the sample doesn't: asking for the sample must fail and not
    // fall back to the official list.
    QFile::remove(QString::fromStdString(sample));
    try {
        tariffListPath({std::nullopt, true}, folder);
        ADD_FAILURE() << "no sample, yet a path";
    } catch (const baza::DbError& e) {
        EXPECT_NE(std::string(e.what()).find(sample), std::string::npos) << e.what();
    }
}

} // namespace
