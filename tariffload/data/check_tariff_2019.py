#!/usr/bin/env python3
"""Checks a 2019 tariff data file against the published figures of the list.

Reads the file named on the command line (default: tariff_2019.sample.txt beside
this script), layout code TAB unit TAB rate TAB VAT, one tariff line per
line. Prints every mismatch and exits 1 if there is any, 0 otherwise.
"""

import os
import re
import sys
from collections import Counter

from tariff_2019_figures import (CHAPTERS, DISTINCT_RATES, ENDING_00, FIRST_CODE,
                                 FRACTIONAL_RATES, KNOWN_LINES, LAST_CODE, MOST_COMMON_RATES,
                                 PUBLISHED_RATE_COUNTS, RATE_MAX, RATE_MIN, ROWS, RUN, RUN_BASE,
                                 UNIT_COUNTS, VAT_COUNTS)

CODE_RE = re.compile(r"[0-9]{10}")
UNIT_RE = re.compile(r"[A-Z]{3}")
# Whole rates without a decimal point, fractional ones with one decimal.
RATE_RE = re.compile(r"(0|[1-9][0-9]*)(\.[1-9])?")
VAT_RE = re.compile(r"(0|[1-9][0-9]*)")


SHOWN_FAILURES = 30


class Report:
    def __init__(self):
        self.failures = []

    def expect(self, ok, message):
        if not ok:
            self.failures.append(message)

    def counts(self, what, actual, expected):
        for key in sorted(set(actual) | set(expected)):
            self.expect(actual.get(key, 0) == expected.get(key, 0),
                        "%s %s: %d rows, expected %d"
                        % (what, key, actual.get(key, 0), expected.get(key, 0)))


def read_lines(path, report):
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError as e:
        report.expect(False, "not plain ASCII: byte %d" % e.start)
        text = data.decode("ascii", "replace")
    report.expect("\r" not in text, "carriage returns found (LF line ends only)")
    report.expect(text.endswith("\n"), "last line does not end in a line feed")
    rows = []
    for number, line in enumerate(text.split("\n")[:-1] if text.endswith("\n")
                                  else text.split("\n"), 1):
        fields = line.split("\t")
        if len(fields) != 4:
            report.expect(False, "line %d: %d TAB-separated fields, expected 4: %r"
                          % (number, len(fields), line))
            continue
        code, unit, rate, vat = fields
        report.expect(CODE_RE.fullmatch(code) is not None,
                      "line %d: code %r is not ten digits" % (number, code))
        report.expect(UNIT_RE.fullmatch(unit) is not None,
                      "line %d: unit %r is not three upper-case letters" % (number, unit))
        report.expect(RATE_RE.fullmatch(rate) is not None,
                      "line %d: rate %r is not written as a whole number or with one decimal"
                      % (number, rate))
        report.expect(VAT_RE.fullmatch(vat) is not None,
                      "line %d: VAT %r is not a whole number" % (number, vat))
        rows.append((code, unit, rate, vat))
    return rows


def check(rows, report):
    codes = [r[0] for r in rows]
    report.expect(len(rows) == ROWS, "%d rows, expected %d" % (len(rows), ROWS))
    report.expect(len(set(codes)) == len(codes),
                  "%d duplicate codes" % (len(codes) - len(set(codes))))
    for i in range(1, len(codes)):
        if codes[i - 1] >= codes[i]:
            report.expect(False, "codes not strictly ascending at line %d: %s after %s"
                          % (i + 1, codes[i], codes[i - 1]))
            break
    if codes:
        report.expect(codes[0] == FIRST_CODE, "first code %s, expected %s" % (codes[0], FIRST_CODE))
        report.expect(codes[-1] == LAST_CODE, "last code %s, expected %s" % (codes[-1], LAST_CODE))

    chapters = {c[:2] for c in codes}
    report.expect(len(chapters) == 96, "%d chapters, expected 96" % len(chapters))
    report.expect(chapters == CHAPTERS,
                  "chapters differ from 01..97 without 77: missing %s, extra %s"
                  % (sorted(CHAPTERS - chapters), sorted(chapters - CHAPTERS)))

    ending_00 = sum(1 for c in codes if c.endswith("00"))
    report.expect(ending_00 == ENDING_00,
                  "%d codes end in 00, expected %d" % (ending_00, ENDING_00))
    report.expect(len(codes) - ending_00 == ROWS - ENDING_00,
                  "%d codes end in other digits, expected %d"
                  % (len(codes) - ending_00, ROWS - ENDING_00))

    if RUN_BASE in codes:
        start = codes.index(RUN_BASE)
        block = rows[start:start + len(RUN)]
        report.expect([r[0] for r in block] == RUN,
                      "%s is not followed by 0106190001..0106190058" % RUN_BASE)
        values = {r[1:] for r in block}
        report.expect(len(values) == 1,
                      "the run from %s does not share unit and rates: %s"
                      % (RUN_BASE, sorted(values)))
    else:
        report.expect(False, "run base %s missing" % RUN_BASE)

    units = Counter(r[1] for r in rows)
    report.expect(len(units) == len(UNIT_COUNTS),
                  "%d distinct units, expected %d" % (len(units), len(UNIT_COUNTS)))
    report.counts("unit", units, UNIT_COUNTS)

    rates = Counter(r[2] for r in rows)
    report.expect(len(rates) == DISTINCT_RATES,
                  "%d distinct rates, expected %d" % (len(rates), DISTINCT_RATES))
    for rate, count in PUBLISHED_RATE_COUNTS.items():
        report.expect(rates.get(rate, 0) == count,
                      "rate %s: %d rows, expected %d" % (rate, rates.get(rate, 0), count))
    ranked = [r for r, _ in sorted(rates.items(), key=lambda kv: -kv[1])]
    report.expect(ranked[:4] == MOST_COMMON_RATES,
                  "most common rates %s, expected %s" % (ranked[:4], MOST_COMMON_RATES))
    tenth = rates.get(MOST_COMMON_RATES[-1], 0)
    for rate, count in rates.items():
        if rate not in MOST_COMMON_RATES:
            report.expect(count < tenth, "rate %s on %d rows, not fewer than rate 10's %d"
                          % (rate, count, tenth))
    fractional = {r for r in rates if "." in r}
    report.expect(fractional == FRACTIONAL_RATES,
                  "fractional rates %s, expected %s"
                  % (sorted(fractional), sorted(FRACTIONAL_RATES)))
    numeric = [float(r) for r in rates if RATE_RE.fullmatch(r)]
    if numeric:
        report.expect(min(numeric) == RATE_MIN and max(numeric) == RATE_MAX,
                      "rates range %g..%g, expected %d..%d"
                      % (min(numeric), max(numeric), RATE_MIN, RATE_MAX))

    report.counts("VAT", Counter(r[3] for r in rows), VAT_COUNTS)

    by_code = {r[0]: r for r in rows}
    for code, fields in KNOWN_LINES.items():
        line = (code,) + fields
        report.expect(by_code.get(code) == line,
                      "line %s reads %s, expected %s"
                      % (code, by_code.get(code), "\t".join(line)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "tariff_2019.sample.txt")
    report = Report()
    try:
        rows = read_lines(path, report)
    except OSError as e:
        print("%s: %s" % (path, e.strerror), file=sys.stderr)
        return 2
    check(rows, report)
    if report.failures:
        for message in report.failures[:SHOWN_FAILURES]:
            print("%s: %s" % (path, message), file=sys.stderr)
        if len(report.failures) > SHOWN_FAILURES:
            print("%s: ... %d more" % (path, len(report.failures) - SHOWN_FAILURES),
                  file=sys.stderr)
        print("%s: %d mismatch(es)" % (path, len(report.failures)), file=sys.stderr)
        return 1
    print("%s: %d lines, all figures of the 2019 list match" % (path, len(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
