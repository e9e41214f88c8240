/*
 * Runs an upgrade from two fixed step tables: run() works through the one for `baza`, then the one
 * for `baza1` if that database is found, and at the end writes the release through the version
 * query. runPass() carries out each step by its action and looks up queries and statements by name
 * in the shared components. The order matters: the first pass opens `ver`, which stampVersion()
 * relies on, and an exception from a step leaves run() before the stamp is written.
 */
#include "upgrade_sequence.h"

#include "firm_names.h"

namespace dbupgrade {

using Action = Step::Action;

const std::vector<Step>& bazaPass() {
    // Built on the first call and shared afterwards; the names are views of string literals, so
    // they stay valid. The probe stands first in a step: `izjava_p` decides whether
    // `alterprofakturi` runs, while `truncnorma` has no probe and runs each time.
    static const std::vector<Step> steps = {
        {"", {"truncnorma"}},
        {"", {}, Action::OpenVersion},
        {"", {"HR"}},
        {"izjava_p", {"alterprofakturi"}},
        {"", {"alterfakturi"}},
        {"ci1014", {"ci"}},
        {"", {"ci1"}},
        {"zemjaRS", {"RS"}},
        {"zemjaME", {"ME"}},
        {"ol_u", {"alterupravitel", "alterol"}},
        {"zabeleska_nalozi", {"alternalozi"}},
        {"zabeleska_fakturi", {"alterfakturizab"}},
        {"qryNOK", {"AlterNOK"}},
        {"qryNormativZbirno", {"AlterNormativZbirno"}},
        {"qryFolder", {"AlterFolder"}},
        {"", {"AlterSbroj"}},
        {"qryFra", {"AlterFra"}},
        {"qryKor", {"AlterKor"}},
        {"", {}, Action::FirmNames},
        {"qryProfakturi", {"cmdProfakturi"}},
        {"qryFaktur", {"cmdFaktur"}},
        {"qryFaktura", {"cmdFaktura"}},
        {"qryFakturaS", {"cmdFakturaS"}},
        {"qryProfaktura", {"cmdProfaktura"}},
        {"qryOperacii", {"cmdOperacii", "cmdOperaciiNalozi", "cmdNaloziOpis", "InsertOperacii"}},
        {"",
         {"cmdKorisnik", "MRNFakturi", "MRNProFakturi", "MRNSBroj", "MRNima4", "MRNima7",
          "cmdNalozi", "AlterVgradeni", "AlterUslugi"}},
        {"qryUslugi", {"CreateFakUslugi"}},
    };
    return steps;
}

// The version query stays open from the first pass, so it is not opened here.
const std::vector<Step>& baza1Pass() {
    static const std::vector<Step> steps = {
        {"", {"truncnorma"}},
        {"", {"HR"}},
        {"izjava_p1", {"alterprofakturi"}},
        {"", {"alterfakturi"}},
        {"ci1014", {"ci"}},
        {"", {"ci1"}},
        {"zemjaRS", {"RS"}},
        {"zemjaME", {"ME"}},
        {"ol_u1", {"alterupravitel", "alterol"}},
        {"zabeleska_nalozi1", {"alternalozi1"}},
        {"zabeleska_fakturi1", {"alterfakturizab1"}},
        {"qryNOK1", {"AlterNOK1"}},
        {"qryNormativZbirno1", {"AlterNormativZbirno1"}},
        {"qryFolder1", {"AlterFolder1"}},
        {"", {"AlterSbroj1"}},
        {"qryFra1", {"AlterFra1"}},
        {"qryKor1", {"AlterKor1"}},
        {"", {}, Action::FirmNames},
        {"qryProfakturi1", {"cmdProfakturi1"}},
        {"qryFaktur1", {"cmdFaktur1"}},
        {"qryFaktura1", {"cmdFaktura1"}},
        {"qryFakturaS1", {"cmdFakturaS1"}},
        {"qryProfaktura1", {"cmdProfaktura1"}},
        {"qryOperacii1",
         {"cmdOperacii1", "cmdOperaciiNalozi1", "cmdNaloziOpis1", "InsertOperacii1"}},
        {"",
         {"cmdKorisnik", "MRNFakturi1", "MRNProFakturi1", "MRNSBroj1", "MRNima41", "MRNima71",
          "cmdNalozi1", "AlterVgradeni1", "AlterUslugi1"}},
        {"qryUslugi1", {"CreateFakUslugi1"}},
    };
    return steps;
}

UpgradeSequence::UpgradeSequence(Components& components, std::string release)
    : components_(components), release_(std::move(release)) {}

void UpgradeSequence::run() {
    runPass(bazaPass());
    // A server without `baza1` is a normal case: the second pass is skipped and the stamp still
    // follows.
    if (!baza::isMissing(components_.query("Baza1Set"))) {
        // Both passes use names such as `HR` and `ci1`, so the connection has to be on `baza1`
        // before the second one starts.
        components_.myConnection1().switchDatabase("baza1");
        components_.myConnection1().connect();
        runPass(baza1Pass());
    }
    stampVersion();
}

void UpgradeSequence::runPass(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        switch (step.action) {
        case Action::OpenVersion:
            components_.query("ver").open();
            break;
        case Action::FirmNames:
            normaliseFirmNames(components_.query("qStranski"), components_.query("qFirmi"),
                               components_.statement("AlterS"));
            break;
        case Action::Run:
            // One probe speaks for the whole step: if `ol_u` finds something, neither
            // `alterupravitel` nor `alterol` runs. Testing for the empty name first avoids looking
            // up a query without a name. The break leaves the switch, not the loop, so the next
            // step follows.
            if (!step.probe.empty() && !baza::isMissing(components_.query(step.probe)))
                break;
            for (std::string_view name : step.statements)
                components_.statement(name).execute();
            break;
        }
    }
}

// The first row the version query returned takes the release; an empty table
// gets a new row. The old value is never read.
void UpgradeSequence::stampVersion() {
    baza::Query& ver = components_.query("ver");
    // Counts the rows of the query opened in the first pass, so that pass must have run.
    if (ver.rowCount() == 0) {
        ver.append();
    } else {
        ver.first();
        ver.edit();
    }
    ver.setField("ver", release_);
    ver.applyUpdates();
}

} // namespace dbupgrade
