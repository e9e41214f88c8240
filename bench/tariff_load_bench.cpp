// Times the 2019 tariff load over a realistic tarifi (about 16,200 rows: most
// of the tariff's codes, some twice, and codes the tariff no longer has):
//   load       the program's own staging and merge classes;
//   reference  the same per-row work straight on the C API (prepared select by
//              code, update by key, insert);
//   set-based  one UPDATE ... JOIN and one INSERT ... SELECT on the bare C API,
//              the lower bound.
// The per-row floor is the reference on a tarifi with its index on `tarifa`;
// the load is timed with that index and without it.
//
//   tariff_load_bench                         all of them, 3 runs each, as a table
//   tariff_load_bench VARIANT [--no-index]    one run of load, reference, set-based
//                                             or setup (the fresh tarifi alone), for
//                                             timing whole processes (/usr/bin/time)
//   tariff_load_bench --delay-ms D [...]      the same through a relay that holds
//                                             each command back D ms (a network
//                                             with that round trip)
//
// Needs a server: BAZA_TOOLS_CONFIG as for the programs (scripts/scratch-db).
#include <baza_data/connection.h>
#include <baza_data/statement.h>
#include <catalogue.h>
#include <tariff_data.h>
#include <tariff_merge.h>

#include "delayed_server.h"

#include <test_db.h>

#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tariffload;

namespace {

// makeTarifi drops and recreates this database on each call, so nothing kept in it survives a run.
const char* const db = "bench_tariff";

// One C API connection that closes itself. With a null `database` it has no default schema, which
// makeTarifi needs, as it drops and creates the schema itself. Failures are thrown with the
// server's message.
struct Raw {
    MYSQL* m = mysql_init(nullptr);
    Raw(const char* database) {
        const baza::ConnectionSettings s = baza::ConnectionSettings::fromEnvironment();
        if (s.optionFile)
            mysql_optionsv(m, MYSQL_READ_DEFAULT_FILE, s.optionFile->c_str());
        // Host, user and password are passed as null to mysql_real_connect below, so they come
        // from the option file and this group. Both options must therefore be set before
        // connecting.
        mysql_optionsv(m, MYSQL_READ_DEFAULT_GROUP, s.group.c_str());
        mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "cp1251");
        if (!mysql_real_connect(m, nullptr, nullptr, nullptr, database, 0, nullptr, 0))
            throw std::runtime_error(mysql_error(m));
        // With strict mode off for this session, a value that does not fit its column is adjusted
        // with a warning instead of failing the statement.
        exec("SET SESSION sql_mode=REPLACE(REPLACE(@@sql_mode,'STRICT_TRANS_TABLES',''),"
             "'STRICT_ALL_TABLES','')");
    }
    ~Raw() { mysql_close(m); }
    void exec(const std::string& sql) {
        // The statement is cut to 200 characters in the message, because an INSERT from makeTarifi
        // can carry 2,000 rows.
        if (mysql_real_query(m, sql.data(), sql.size()))
            throw std::runtime_error(std::string(mysql_error(m)) + ": " + sql.substr(0, 200));
        // A result set has to be fetched before the connection takes its next command. Statements
        // without one, such as UPDATE, give null here.
        if (MYSQL_RES* r = mysql_store_result(m))
            mysql_free_result(r);
    }
};

std::string joined(const std::vector<std::string>& lines) {
    return baza::joinLines(lines);
}

// tarifi as an installation has it; `indexed`: with its key on `tarifa`.
void makeTarifi(const TariffData& data, bool indexed) {
    Raw admin(nullptr);
    admin.exec(std::string("DROP DATABASE IF EXISTS ") + db);
    admin.exec(std::string("CREATE DATABASE ") + db + " DEFAULT CHARACTER SET cp1251");
    admin.exec(std::string("USE ") + db);
    std::string create =
        "CREATE TABLE tarifi (id int(11) NOT NULL AUTO_INCREMENT, tarifa varchar(10), "
        "tar1 varchar(4), tar2 varchar(2), tar3 varchar(2), tar4 varchar(2), opis varchar(255), "
        "stapka decimal(5,2), em varchar(3), ddv tinyint(4)";
    // Thirteen year flags, y2006 to y2018. The variants also write y2019, which is absent here, so
    // stageAndExtend has to run before their statements.
    for (int y = 2006; y <= 2018; ++y)
        create += ", y" + std::to_string(y) + " int(1) NOT NULL DEFAULT 0";
    create += ", vaziod date, vazido date, PRIMARY KEY (id)";
    if (indexed)
        create += ", KEY tarifa (tarifa)";
    create += ") ENGINE=MyISAM DEFAULT CHARSET=cp1251";
    admin.exec(create);

    std::vector<std::string> codes;
    const auto& lines = data.lines();
    // With 10,705 lines, 509 are skipped and 2,039 of the rest are added twice, which gives 12,235
    // codes. The filler loop below then adds 3,965 to reach 16,200.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i % 21 == 20)
            continue; // new in 2019: about 500 codes
        codes.push_back(lines[i].code);
        if (i % 5 == 0 && codes.size() < 20000)
            codes.push_back(lines[i].code); // held twice: about 2,000
    }
    for (int i = 0; codes.size() < 16200; ++i) { // no longer in the tariff
        char code[16];
        // The prefix and eight padded digits make ten characters, as in "9900000007". The modulo
        // keeps the number from growing past eight digits.
        std::snprintf(code, sizeof code, "99%08d", i % 100000000);
        codes.push_back(code);
    }
    std::string insert;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (insert.empty())
            insert = "INSERT INTO tarifi (tarifa, tar1, tar2, tar3, tar4, opis, stapka, em, ddv, "
                     "y2017, y2018, vaziod, vazido) VALUES ";
        else
            insert += ",";
        const std::string& c = codes[i];
        // A code is split 4+2+2+2, so "9900000007" gives "9900", "00", "00" and "07". A code
        // shorter than eight characters would make the last substr throw. The rate cycles from 0
        // to 29, and y2018 is 0 on every seventh row.
        insert += "('" + c + "','" + c.substr(0, 4) + "','" + c.substr(4, 2) + "','" +
                  c.substr(6, 2) + "','" + c.substr(8, 2) + "','opis " + std::to_string(i) + "'," +
                  std::to_string(i % 30) + ".00,'KGM',18,1," + (i % 7 ? "1" : "0") +
                  ",'2017-01-01','2018-12-31')";
        // Sends a batch after each 2,000 rows and once more at the end: 16,200 codes make eight
        // full batches and one of 200. Clearing the string makes the next row start a new INSERT.
        if (i % 2000 == 1999 || i + 1 == codes.size()) {
            admin.exec(insert);
            insert.clear();
        }
    }
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The clock covers connecting, staging and merging, but not building tarifi, which the caller must
// have done just before.
double timeLoad(const TariffData& data) {
    const auto t0 = std::chrono::steady_clock::now();
    baza::Connection conn("MyConnection1", db, baza::SqlMode::Lenient);
    catalogue::statement(conn, "CreateTarifi").execute();
    baza::Statement(conn, "InsertTarifi", data.insertLines()).execute();
    TariffMerge(conn).run({}, TariffMerge::StepOrder::BeforeMove);
    return seconds(t0);
}

// The per-row work of the merge on bare prepared statements.
struct Prepared {
    // Open to callers, because timeReference reads the result rows through it.
    MYSQL_STMT* s;
    Prepared(MYSQL* m, const std::string& sql) : s(mysql_stmt_init(m)) {
        if (mysql_stmt_prepare(s, sql.data(), sql.size()))
            throw std::runtime_error(mysql_stmt_error(s));
    }
    ~Prepared() { mysql_stmt_close(s); }
    // Needs one value per placeholder, in their order. The library keeps pointers to the strings'
    // bytes, so `values` must stay alive until the statement is executed; run() ensures that by
    // doing both within one call.
    void bind(const std::vector<std::string>& values) {
        std::vector<MYSQL_BIND> b(values.size());
        // Zeroing leaves `length` and `is_null` null, so the library takes each length from
        // `buffer_length` and sends no parameter as NULL.
        std::memset(b.data(), 0, sizeof(MYSQL_BIND) * b.size());
        for (size_t i = 0; i < values.size(); ++i) {
            b[i].buffer_type = MYSQL_TYPE_STRING;
            b[i].buffer = const_cast<char*>(values[i].data());
            b[i].buffer_length = values[i].size();
        }
        if (mysql_stmt_bind_param(s, b.data()))
            throw std::runtime_error(mysql_stmt_error(s));
    }
    void run(const std::vector<std::string>& values) {
        bind(values);
        if (mysql_stmt_execute(s))
            throw std::runtime_error(mysql_stmt_error(s));
    }
};

// Staging and the new columns of tarifi with the 2018 values saved: the same
// first half of every variant.
void stageAndExtend(Raw& r, const TariffData& data) {
    // The order matters: the staging table is created before its lines are inserted, and tarifi is
    // extended before a variant names y2019.
    r.exec(joined(catalogue::lines("CreateTarifi")));
    r.exec(joined(data.insertLines()));
    r.exec(joined(catalogue::lines("c1")));
    r.exec(joined(catalogue::lines("c2")));
}

// For each staged line, looks up the rows of tarifi with its code, then updates each by id, or
// inserts one row if there are none. Connecting and staging are timed too, as in timeLoad; closing
// the connection is not.
double timeReference(const TariffData& data) {
    const auto t0 = std::chrono::steady_clock::now();
    Raw r(db);
    stageAndExtend(r, data);
    // Prepared only after stageAndExtend, since the server checks column names such as y2019 at
    // this point. Being declared after `r`, the statements are also closed before their
    // connection.
    Prepared select(r.m, "select * from tarifi where tarifa=?");
    Prepared update(r.m, "UPDATE tarifi SET stapka=?,em=?,ddv=?,y2019=?,vazido=? WHERE id=?");
    // Nine placeholders, then thirteen zeros for y2006 to y2018 and a 1 for y2019.
    Prepared insert(r.m,
                    "insert into tarifi (tar1, tar2, tar3, tar4, opis, stapka, em, tarifa, "
                    "ddv, y2006, y2007, y2008, y2009, y2010, y2011, y2012, y2013, y2014, y2015, "
                    "y2016, y2017, y2018, y2019, vaziod, vazido) values (?,?,?,?,?,?,?,?,?,0,0,"
                    "0,0,0,0,0,0,0,0,0,0,0,1,'2019-01-01','2019-12-31')");
    if (mysql_real_query(r.m, "select * from tarifa2019", 24))
        throw std::runtime_error(mysql_error(r.m));
    // Reads the whole staging table into client memory, which leaves the connection free for the
    // prepared statements run inside the loop.
    MYSQL_RES* staged = mysql_store_result(r.m);
    const std::string opis = "\xf2\xe0\xf0\xe8\xf4\xe0 2019"; // "тарифа 2019" in cp1251
    while (MYSQL_ROW s = mysql_fetch_row(staged)) {
        // Columns are taken by position, so this depends on the column order of tarifa2019.
        const std::string code = s[0], unit = s[1], rate = s[2], vat = s[3];
        select.run({code});
        // Every field as text, as a query that keeps the rows for editing reads them.
        MYSQL_RES* meta = mysql_stmt_result_metadata(select.s);
        const unsigned n = mysql_num_fields(meta);
        // 256 bytes hold the widest column makeTarifi creates, opis varchar(255), because cp1251
        // uses one byte per character.
        std::vector<std::vector<char>> buffers(n, std::vector<char>(256));
        std::vector<unsigned long> lengths(n);
        // Chars rather than bools, since std::vector<bool> has no addressable elements to hand to
        // the library.
        std::vector<char> nulls(n);
        std::vector<MYSQL_BIND> out(n);
        std::memset(out.data(), 0, sizeof(MYSQL_BIND) * n);
        for (unsigned i = 0; i < n; ++i) {
            out[i].buffer_type = MYSQL_TYPE_STRING;
            out[i].buffer = buffers[i].data();
            out[i].buffer_length = 256;
            out[i].length = &lengths[i];
            out[i].is_null = reinterpret_cast<my_bool*>(&nulls[i]);
        }
        mysql_stmt_bind_result(select.s, out.data());
        // Buffers the rows on the client, so that the connection can run the updates that follow.
        mysql_stmt_store_result(select.s);
        std::vector<std::string> ids;
        // Field 0 is the id, the first column of tarifi. The ids are collected first and the
        // result is freed before any row is changed.
        while (mysql_stmt_fetch(select.s) == 0)
            ids.emplace_back(buffers[0].data(), lengths[0]);
        mysql_stmt_free_result(select.s);
        mysql_free_result(meta);
        if (!ids.empty()) {
            for (const std::string& id : ids)
                update.run({rate, unit, vat, "1", "2019-12-31", id});
        } else {
            insert.run({code.substr(0, 4), code.substr(4, 2), code.substr(6, 2), code.substr(8, 2),
                        opis, rate, unit, code, vat});
        }
    }
    mysql_free_result(staged);
    return seconds(t0);
}

double timeSetBased(const TariffData& data) {
    const auto t0 = std::chrono::steady_clock::now();
    Raw r(db);
    stageAndExtend(r, data);
    // Run before the INSERT, so that the join does not also visit the rows the INSERT adds.
    r.exec("UPDATE tarifi t JOIN tarifa2019 s ON t.tarifa=s.tarifa SET t.stapka=s.cs, t.em=s.em, "
           "t.ddv=s.ddv, t.y2019=1, t.vazido='2019-12-31'");
    // SUBSTRING counts from 1, so (5,2) here is substr(4, 2) in timeReference. The years left out
    // take the DEFAULT 0 from makeTarifi, matching the zeros that timeReference writes out.
    r.exec(
        "INSERT INTO tarifi (tar1, tar2, tar3, tar4, opis, stapka, em, tarifa, ddv, y2019, "
        "vaziod, vazido) SELECT SUBSTRING(s.tarifa,1,4), SUBSTRING(s.tarifa,5,2), "
        "SUBSTRING(s.tarifa,7,2), SUBSTRING(s.tarifa,9,2), '\xf2\xe0\xf0\xe8\xf4\xe0 2019', s.cs, "
        "s.em, s.tarifa, s.ddv, 1, '2019-01-01', '2019-12-31' FROM tarifa2019 s "
        "WHERE NOT EXISTS (SELECT 1 FROM tarifi t WHERE t.tarifa=s.tarifa)");
    return seconds(t0);
}

// Best of three, each on a freshly built tarifi; leaves the last result there.
template <class Run> double best(const TariffData& data, bool indexed, Run run, int times = 3) {
    double out = 0;
    for (int i = 0; i < times; ++i) {
        makeTarifi(data, indexed);
        const double t = run(data);
        // The first time seeds the minimum; the initial 0 would otherwise win every comparison.
        out = i == 0 ? t : std::min(out, t);
    }
    return out;
}

// Covers the contents of the rows, ids included, so two variants agree only if their new rows also
// got the same ids.
std::string checksum() {
    Raw r(db);
    if (mysql_real_query(r.m, "CHECKSUM TABLE tarifi", 21))
        throw std::runtime_error(mysql_error(r.m));
    MYSQL_RES* res = mysql_store_result(r.m);
    MYSQL_ROW row = mysql_fetch_row(res);
    // Column 0 is the table's name and column 1 the checksum, which is NULL when the server has
    // none to give.
    std::string out = row && row[1] ? row[1] : "";
    mysql_free_result(res);
    return out;
}

} // namespace

// Rebuilds tarifi before looking at the variant, so each one starts from the same table; the
// returned seconds leave that rebuild out.
double runOnce(const TariffData& data, const std::string& variant, bool indexed) {
    makeTarifi(data, indexed);
    if (variant == "load")
        return timeLoad(data);
    if (variant == "reference")
        return timeReference(data);
    if (variant == "set-based")
        return timeSetBased(data);
    // Only the rebuild has run, so the time of such a process can be subtracted from that of the
    // other variants.
    if (variant == "setup")
        return 0;
    throw std::runtime_error("unknown variant " + variant +
                             " (load, reference, set-based or setup)");
}

struct Figures {
    std::vector<double> times;
    // Needs at least one recorded time, as does median().
    double min() const { return *std::min_element(times.begin(), times.end()); }
    double median() const {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        // Takes the lower middle value for an even count: index 1 for both three and four times.
        return sorted[(sorted.size() - 1) / 2];
    }
};

int main(int argc, char** argv) {
    try {
        const TariffData data = TariffData::load(BAZA_TARIFF_FILE);
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        std::vector<std::string> args(argv + 1, argv + argc);
        // Declared ahead of every connection made below, so the relay and its option file last
        // until the runs are over.
        std::unique_ptr<DelayedServer> delayed;
        double delayMs = 0;
        // Recognised only as the first argument; anywhere else it is taken for a variant or
        // ignored.
        if (args.size() >= 2 && args[0] == "--delay-ms") {
            delayMs = std::stod(args[1]);
            const std::string serverOptionFile = std::getenv("BAZA_TOOLS_CONFIG");
            delayed = std::make_unique<DelayedServer>(
                std::chrono::microseconds(static_cast<long>(delayMs * 1000)), serverOptionFile,
                serverOptionFile + ".relay.cnf");
            // The bench's connections go through it.
            setenv("BAZA_TOOLS_CONFIG", delayed->optionFile.c_str(), 1);
            // Leaves the arguments as if the option had not been given: "--delay-ms 2 load
            // --no-index" continues as "load --no-index".
            args.erase(args.begin(), args.begin() + 2);
        }
        if (!args.empty()) {
            const bool indexed = !(args.size() > 1 && args[1] == "--no-index");
            const double t = runOnce(data, args[0], indexed);
            std::printf("%s %s: %.3f s\n", args[0].c_str(),
                        indexed ? "with index" : "without index", t);
            Raw(nullptr).exec(std::string("DROP DATABASE ") + db);
            return 0;
        }
        if (delayed)
            std::printf("through a relay holding each command %.1f ms\n", delayMs);
        // Both counts are fixed text, so a change to the fill target in makeTarifi or to the
        // tariff file has to be carried over here.
        std::printf("tarifi of 16,200 rows, 10,705 staged lines, interleaved, 3 runs each:\n");
        Figures load, loadBare, setBased;
        std::string loaded, loadedBare;
        // Each round times all three variants, so a slow spell on the server is not borne by one
        // alone. Each run changes tarifi, hence the rebuild before it, and a checksum must be read
        // before the next rebuild drops the table.
        for (int i = 0; i < 3; ++i) {
            makeTarifi(data, true);
            load.times.push_back(timeLoad(data));
            loaded = checksum();
            makeTarifi(data, false);
            loadBare.times.push_back(timeLoad(data));
            loadedBare = checksum();
            makeTarifi(data, true);
            setBased.times.push_back(timeSetBased(data));
        }
        const auto row = [](const char* what, const Figures& f) {
            std::printf("  %-30s min %7.3f s, median %7.3f s\n", what, f.min(), f.median());
        };
        row("load, index on tarifa", load);
        row("load, no index", loadBare);
        row("set-based bound", setBased);
        std::printf("  ratio load / bound, index      %.2f (min), %.2f (median)\n",
                    load.min() / setBased.min(), load.median() / setBased.median());
        std::printf("  ratio load / bound, no index   %.2f (min), %.2f (median)\n",
                    loadBare.min() / setBased.min(), loadBare.median() / setBased.median());
        // Each staged line takes at least two commands, a select and a write. For 10,705 lines and
        // a delay of 1 ms that is over 21 seconds per run.
        if (!delayed) {
            // The per-row work costs a round trip per line: on a socket only.
            const double floor = best(data, true, timeReference);
            // Reads the tarifi left by the last reference run. The checksums compared with it come
            // from the last round above.
            const std::string referenced = checksum();
            std::printf("  per-row floor (bare C API)     %7.3f s (best of 3)\n", floor);
            std::printf("  same tarifi as the per-row work: %s\n",
                        loaded == referenced && loadedBare == referenced ? "yes" : "NO");
        }
        // Skipped when something throws; the database then stays until the next makeTarifi drops
        // it.
        Raw(nullptr).exec(std::string("DROP DATABASE ") + db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tariff_load_bench: %s\n", e.what());
        return 1;
    }
}
