// Times dbupgrade's firm-name pass on `sbroj` of an installation grown by
// bench/big_site.sh, against the best single set-based UPDATE that gives the
// same table: one UPDATE sbroj JOIN a table of (typed name, registered name)
// that is already on the server. Interleaved, min and median of RUNS (3);
// every run starts from the same `sbroj`, and both must end with the same
// checksum.
//
//   firm_names_bench [DATABASE [RUNS]]      DATABASE: baza (default)
//
// Needs a server: BAZA_TOOLS_CONFIG as for the programs. Changes `sbroj` of
// DATABASE as the upgrade would (its column first made NOT NULL by AlterSbroj).
#include <baza_data/connection.h>
#include <baza_data/statement.h>
#include <catalogue.h>
#include <catalogue_objects.h>
#include <firm_names.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void exec(baza::Connection& c, const std::string& sql) {
    baza::Statement(c, "bench", {sql}).execute();
}

std::string scalar(baza::Connection& c, const std::string& sql, int column = 0) {
    baza::ResultSet result;
    baza::Statement(c, "bench", {sql}).run(result);
    return result.rows.at(0).at(column).value_or("");
}

struct Figures {
    std::vector<double> times;
    double min() const { return *std::min_element(times.begin(), times.end()); }
    double median() const {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted[(sorted.size() - 1) / 2];
    }
};

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string database = argc > 1 ? argv[1] : "baza";
        const int runs = argc > 2 ? std::stoi(argv[2]) : 3;
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        baza::Connection main("MyConnection1", database, baza::SqlMode::Lenient);
        baza::Connection version("MyConnection2", "test", baza::SqlMode::Lenient);
        main.connect();
        dbupgrade::CatalogueObjects components(main, version);
        components.statement("AlterSbroj").execute();

        exec(main, "DROP TABLE IF EXISTS bench_sbroj, bench_firm_map");
        exec(main, "CREATE TABLE bench_sbroj LIKE sbroj");
        exec(main, "INSERT INTO bench_sbroj SELECT * FROM sbroj");
        const auto restore = [&] {
            exec(main, "TRUNCATE sbroj");
            exec(main, "INSERT INTO sbroj SELECT * FROM bench_sbroj");
        };
        const std::string rows = scalar(main, "SELECT COUNT(*) FROM sbroj");
        const std::string typed = scalar(main, "SELECT COUNT(DISTINCT stfirma) FROM sbroj");

        // The typed names and what the pass makes of them, for the bound.
        dbupgrade::normaliseFirmNames(dbupgrade::FirmNameComponents::of(components));
        const std::string expected = scalar(main, "CHECKSUM TABLE sbroj", 1);
        exec(main, "CREATE TABLE bench_firm_map (typed varchar(50) NOT NULL, registered "
                   "varchar(50) NOT NULL, KEY typed (typed)) ENGINE=MEMORY DEFAULT CHARSET=cp1251 "
                   "SELECT DISTINCT b.stfirma AS typed, s.stfirma AS registered FROM bench_sbroj b "
                   "JOIN sbroj s ON s.Id=b.Id WHERE BINARY s.stfirma<>BINARY b.stfirma");
        const std::string rewritten = scalar(
            main, "SELECT COUNT(*) FROM sbroj s JOIN bench_sbroj b ON s.Id=b.Id WHERE BINARY "
                  "s.stfirma<>BINARY b.stfirma");

        Figures pass, bound;
        for (int i = 0; i < runs; ++i) {
            restore();
            auto t0 = std::chrono::steady_clock::now();
            dbupgrade::normaliseFirmNames(dbupgrade::FirmNameComponents::of(components));
            pass.times.push_back(seconds(t0));
            if (scalar(main, "CHECKSUM TABLE sbroj", 1) != expected)
                throw std::runtime_error("the pass gave another sbroj");

            restore();
            t0 = std::chrono::steady_clock::now();
            exec(main, "UPDATE sbroj JOIN bench_firm_map ON sbroj.stfirma=bench_firm_map.typed "
                       "SET sbroj.stfirma=bench_firm_map.registered");
            bound.times.push_back(seconds(t0));
            if (scalar(main, "CHECKSUM TABLE sbroj", 1) != expected)
                throw std::runtime_error("the bound gave another sbroj");
        }
        exec(main, "DROP TABLE bench_sbroj, bench_firm_map");
        std::printf("%s.sbroj: %s rows, %s distinct typed names, %s rows rewritten\n",
                    database.c_str(), rows.c_str(), typed.c_str(), rewritten.c_str());
        std::printf("  firm-name pass           min %7.3f s, median %7.3f s\n", pass.min(),
                    pass.median());
        std::printf("  one set-based UPDATE     min %7.3f s, median %7.3f s\n", bound.min(),
                    bound.median());
        std::printf("  ratio                    %.2f (min), %.2f (median)\n",
                    pass.min() / bound.min(), pass.median() / bound.median());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "firm_names_bench: %s\n", e.what());
        return 1;
    }
}
