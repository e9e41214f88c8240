// Brings `tarifi` of the connection's current database to the 2019 tariff
// staged in `tarifa2019`: new columns, the 2018 values saved, then every staged
// line written over the rows of its code or inserted as a new row (set-based
// where tarifi and the staging table compare codes alike, line by line where not).
#pragma once

#include <baza_data/query.h>
#include <baza_data/statement.h>

#include <functional>
#include <string>
#include <vector>

namespace baza {
class Connection;
}

namespace tariffload {

class TariffMerge {
  public:
    using ProgressStep = std::function<void()>;
    // Whether the progress step runs before or after the move to the next staged row.
    enum class StepOrder { BeforeMove, AfterMove };

    explicit TariffMerge(baza::Connection& connection);

    // The whole merge: extend(), then walk().
    void run(const ProgressStep& step, StepOrder order);

    // The new columns, then the 2018 values saved.
    void extend();
    // The 2018 values saved alone, for a merge resumed after the new columns
    // were added.
    void saveYear2018();
    // Has any row of tarifi been marked valid in 2019 yet?
    bool walkStarted();
    // Each staged row: the rows of its code updated, or one row inserted.
    void walk(const ProgressStep& step, StepOrder order);
    // The components the last walk ran, for the progress lines.
    const char* walkedWith() const { return walkedWith_; }

  private:
    const char* walkedWith_ = "";
    // The components under their catalogue names.
    baza::Statement addColumns_;       // c1: y2019, cs2018, em2018
    baza::Statement save2018Values_;   // c2
    baza::Query stagedRows_;           // dopolna
    baza::Query rowsOfCode_;           // dopolna1
    baza::Statement insertLine_;       // c
    baza::Query firstRowOf2019_;       // q2019
    baza::Query tarifaCollation_;      // qTarifaCollation
    baza::Query stagedCount_;          // qStagedCount
    baza::Statement indexStaging_;     // IndexStaging
    baza::Statement updateKnownLines_; // UpdateKnownLines
    baza::Statement insertNewLines_;   // InsertNewLines

    // Does `tarifa` compare under the staging column's collation, so that the
    // merge can join the two tables?
    bool joinsWithStaging();
    void mergeSetBased(const ProgressStep& step);
    void walkRowByRow(const ProgressStep& step, StepOrder order);
    void mergeStagedRow();
    void update(baza::Query& rows, const baza::Value& rate, const baza::Value& unit,
                const baza::Value& vat);
    void insert(const baza::Value& code, const baza::Value& rate, const baza::Value& unit,
                const baza::Value& vat);
};

} // namespace tariffload
