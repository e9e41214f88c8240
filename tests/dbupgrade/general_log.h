// The scratch server's general query log, kept in mysql.general_log for the
// length of one object, to see which statements a program sent.
#pragma once

#include <test_db.h>

#include <cctype>
#include <string>
#include <vector>

namespace dbupgrade::test {

class GeneralLog {
  public:
    explicit GeneralLog(baza::test::AdminDb& admin) : admin_(admin) {
        admin_.exec("SET GLOBAL log_output='TABLE'");
        admin_.exec("SET GLOBAL general_log=0");
        admin_.exec("TRUNCATE mysql.general_log");
        admin_.exec("SET GLOBAL general_log=1");
    }
    ~GeneralLog() {
        try {
            admin_.exec("SET GLOBAL general_log=0");
            admin_.exec("SET GLOBAL log_output='FILE'");
        } catch (...) {
            // The test has failed already when the server is gone.
        }
    }
    GeneralLog(const GeneralLog&) = delete;
    GeneralLog& operator=(const GeneralLog&) = delete;

    // Every query text logged so far (text protocol and prepared), in order.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (auto& row : admin_.rows("SELECT CONVERT(argument USING utf8mb4) FROM "
                                     "mysql.general_log WHERE command_type IN "
                                     "('Query','Execute','Prepare') ORDER BY event_time"))
            out.push_back(row[0].value_or(""));
        return out;
    }

    // The logged texts that can change something: all but SELECT, SET and SHOW.
    std::vector<std::string> changes() {
        std::vector<std::string> out;
        for (const std::string& text : texts()) {
            std::string word;
            for (char c : text) {
                if (std::isalpha(static_cast<unsigned char>(c)))
                    word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                else if (!word.empty() || !std::isspace(static_cast<unsigned char>(c)))
                    break;
            }
            if (word != "SELECT" && word != "SET" && word != "SHOW")
                out.push_back(text);
        }
        return out;
    }

  private:
    baza::test::AdminDb& admin_;
};

} // namespace dbupgrade::test
