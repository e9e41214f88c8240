// The fixed SQL texts of the loader window, one per named component, as lines
// (joined with CR LF by the statement or query that holds them).
#pragma once

#include <string>
#include <vector>

namespace tariffload::catalogue {

using Lines = std::vector<std::string>;

// Staging table.
extern const Lines CreateTarifi;
extern const Lines drop;

// Merge into tarifi.
extern const Lines c1;
extern const Lines c2;
extern const Lines dopolna;
extern const Lines dopolna1;
extern const Lines c;
// The whole of tarifi, read once by a merge that matches codes itself, and the
// collation under which `tarifa` compares.
extern const Lines qTarifi;
extern const Lines qTarifaCollation;
// Has the 2019 walk already written a row (so the 2018 values are saved)?
extern const Lines q2019;

// Probes. The baza1 twins s2 and t2 are s1 and t1 with baza1 in the schema
// condition.
extern const Lines qBaza1;
extern const Lines s1;
extern const Lines s2;
// Staging table still there: a walk that did not complete.
extern const Lines t1;
extern const Lines t2;

} // namespace tariffload::catalogue
