#!/usr/bin/env python3
"""Writes tariff_2019.sample.txt, a made-up stand-in for the 2019 tariff list.

The official 2019 list is not at hand, so this builds a stand-in with its
published shape: the same number of lines, the same code range and chapters,
the same units, customs rates and VAT rates with the same row counts, and the
same known lines. Codes follow the nomenclature layout HHHH SS NN XX (heading,
subheading, national split); units and rates lean on the chapter so that the
list reads like a tariff. The build is fully deterministic: it uses its own
seeded generator and keyed hashes, never Python's `random`, so every Python 3
writes the same bytes.

Layout of the output: one line per tariff line, code TAB unit TAB rate TAB VAT,
LF line ends, ascending codes, no header. A whole rate is written without a
decimal point ("15"), a fractional one with one decimal ("17.5").

Usage: make_tariff_2019.py [output]   (default: tariff_2019.sample.txt beside this file)
"""

import hashlib
import math
import os
import sys

# ---------------------------------------------------------------------------
# Published figures of the 2019 list.

# Published figures of the 2019 list: tariff_2019_figures.py, which the check
# reads too.

from tariff_2019_figures import (CHAPTERS as PUBLISHED_CHAPTERS, DISTINCT_RATES, ENDING_00,
                                 FRACTIONAL_RATES, KNOWN_LINES, OTHER_ENDINGS,
                                 PUBLISHED_RATE_COUNTS, RATE_MAX, RATE_MIN, ROWS, RUN_BASE,
                                 RUN_LENGTH, UNIT_COUNTS, VAT_COUNTS)

# The counts of the rates that are not published, chosen below 17.5's 393 so
# that 0, 5, 15 and 10 stay the four most common.
RATE_COUNTS = dict(PUBLISHED_RATE_COUNTS, **{
    "2.1": 60, "2.5": 140, "3.7": 45, "5.5": 170, "6.5": 150, "12.5": 60,
    "1": 90, "2": 160, "3": 220, "4": 110, "6": 120, "7": 130, "8": 150,
    "9": 60, "11": 40, "12": 110, "13": 35, "14": 30, "16": 25, "18": 20,
    "20": 260, "22": 15, "23": 10, "25": 120, "27": 8, "28": 7, "30": 140,
    "32": 6, "35": 50, "40": 40, "45": 12, "50": 15, "60": 8,
})

# ---------------------------------------------------------------------------
# Nomenclature frame: chapter -> (number of headings, relative size).
# Headings are numbered 01.. within the chapter. Chapter 77 is not used.

CHAPTERS = {
    "01": (6, 30), "02": (10, 150), "03": (8, 420), "04": (10, 110),
    "05": (11, 25), "06": (4, 40), "07": (14, 110), "08": (14, 130),
    "09": (10, 60), "10": (8, 50), "11": (9, 60), "12": (14, 80),
    "13": (2, 25), "14": (4, 10), "15": (22, 110), "16": (5, 90),
    "17": (4, 40), "18": (6, 30), "19": (5, 50), "20": (9, 220),
    "21": (6, 50), "22": (9, 220), "23": (9, 60), "24": (3, 20),
    "25": (30, 90), "26": (21, 40), "27": (16, 130), "28": (53, 250),
    "29": (42, 600), "30": (6, 60), "31": (5, 40), "32": (15, 70),
    "33": (7, 40), "34": (7, 40), "35": (7, 25), "36": (6, 10),
    "37": (7, 40), "38": (26, 150), "39": (26, 250), "40": (17, 90),
    "41": (15, 80), "42": (6, 40), "43": (4, 15), "44": (21, 300),
    "45": (4, 8), "46": (2, 15), "47": (7, 15), "48": (23, 180),
    "49": (11, 20), "50": (7, 12), "51": (13, 40), "52": (12, 180),
    "53": (11, 40), "54": (8, 120), "55": (16, 170), "56": (9, 50),
    "57": (5, 40), "58": (11, 50), "59": (11, 40), "60": (6, 60),
    "61": (17, 250), "62": (17, 280), "63": (10, 50), "64": (6, 120),
    "65": (6, 15), "66": (3, 5), "67": (4, 10), "68": (15, 60),
    "69": (14, 40), "70": (20, 110), "71": (18, 90), "72": (29, 400),
    "73": (26, 200), "74": (19, 70), "75": (8, 20), "76": (16, 70),
    "78": (6, 8), "79": (7, 10), "80": (7, 8), "81": (13, 50),
    "82": (15, 70), "83": (11, 30), "84": (87, 1400), "85": (48, 750),
    "86": (9, 30), "87": (16, 220), "88": (5, 20), "89": (8, 30),
    "90": (33, 350), "91": (14, 90), "92": (9, 25), "93": (7, 25),
    "94": (6, 70), "95": (8, 60), "96": (20, 70), "97": (6, 8),
}

# Headings that are much longer than their chapter's average.
HEADING_WEIGHT = {
    "0201": 2, "0202": 2, "0203": 2, "0207": 3, "0302": 3, "0303": 3,
    "0304": 3, "0305": 2, "0406": 3, "1701": 2, "1702": 1.5, "2008": 3,
    "2009": 3, "2204": 4, "2207": 1.5, "2208": 5, "4403": 6, "4406": 2,
    "4407": 8, "4408": 3, "4412": 4, "5208": 3, "5209": 2, "5210": 2,
    "5211": 2, "5407": 3, "5512": 2, "5513": 2, "5515": 2, "6402": 2,
    "6403": 4, "6404": 2, "7106": 2, "7108": 3, "7112": 2, "7113": 3,
    "7208": 3, "7210": 2, "7219": 3, "7220": 2, "7225": 2, "8471": 3,
    "8481": 2, "8483": 2, "8708": 4,
}

# Headings written out line by line: the ones that hold known lines or the
# rare units.
FIXED_HEADINGS = {
    "0101": ["0101210000", "0101291000", "0101299000", "0101301000",
             "0101309000", "0101900000"],
    "0106": ["0106110000", "0106120000", "0106130000", "0106141000",
             "0106149000", RUN_BASE]
            + ["010619%04d" % n for n in range(1, RUN_LENGTH + 1)]
            + ["0106200000", "0106310000", "0106320000", "0106330000",
               "0106390000", "0106410000", "0106490000", "0106900000"],
    "2402": ["2402100000", "2402201000", "2402209010", "2402209020",
             "2402209030", "2402209040", "2402209090", "2402901000",
             "2402909000"],
    "2705": ["2705000000"],
    "2711": ["2711110000", "2711121100", "2711121900", "2711129100",
             "2711129300", "2711129400", "2711129700", "2711130000",
             "2711140000", "2711190000", "2711210000", "2711290000"],
    "2716": ["2716000000"],
    "2815": ["2815110000", "2815120000", "2815200000", "2815300000"],
    "2844": ["2844101000", "2844103000", "2844105000", "2844109000",
             "2844201000", "2844202500", "2844203100", "2844203500",
             "2844205100", "2844205900", "2844209900", "2844301100",
             "2844301900", "2844305100", "2844305500", "2844306100",
             "2844306900", "2844309100", "2844309900", "2844401000",
             "2844402000", "2844403000", "2844408000", "2844500000"],
    "2847": ["2847000000"],
    "2905": ["2905110000", "2905120000", "2905130000", "2905141000",
             "2905149000", "2905160000", "2905170000", "2905190000",
             "2905220000", "2905290000", "2905310000", "2905320000",
             "2905390000", "2905410000", "2905420000", "2905430000",
             "2905440000", "2905450000", "2905490000", "2905510000",
             "2905590000"],
    "3102": ["3102101000", "3102101200", "3102101500", "3102101900",
             "3102109000", "3102210000", "3102290000", "3102301000",
             "3102309000", "3102401000", "3102409000", "3102500000",
             "3102600000", "3102800000", "3102900000"],
    "3103": ["3103111000", "3103119000", "3103191000", "3103199000",
             "3103900000"],
    "3104": ["3104201000", "3104205000", "3104209000", "3104300000",
             "3104900000"],
    "8537": ["8537101000", "8537109100", "8537109500", "8537109800",
             "8537209100", "8537209900"],
    "8544": ["8544110000", "8544190000", "8544200000", "8544300000",
             "8544421000", "8544429000", "8544491000", "8544499100",
             "8544499500", "8544600000", "8544700000"],
    "9021": ["9021100000", "9021211000", "9021219000", "9021290000",
             "9021310000", "9021390000", "9021400000", "9021500000",
             "9021900000"],
    "9706": ["9706000000"],
}

# Further runs of national lines (heading, length, unit, rate, VAT); each
# starts at the heading's first code ending in "0000".
EXTRA_RUNS = [
    ("2942", 40, "KGM", "5.5", "18"),
    ("3003", 27, "KGM", "0", "5"),
    ("3824", 22, "KGM", "6.5", "18"),
    ("3921", 9, "KGM", "6.5", "18"),
    ("8708", 15, "KGM", "3", "18"),
]

# Units placed by heading, rarest first; each takes the free lines of its
# headings in the order listed. KGM takes what is left.
UNIT_PLACES = [
    ("MIL", ["2402"]),
    ("MWH", ["2716"]),
    ("EAB", ["2705"]),
    ("TJO", ["2711210000"]),
    ("CEN", ["9021219000"]),
    ("KSH", ["2815120000"]),
    ("KOH", ["2815200000"]),
    ("KHY", ["2847"]),
    ("KMA", ["2921"]),
    ("KUR", ["284410"]),
    ("GFI", ["284420"]),
    ("KNI", ["3102"]),
    ("KPP", ["3103"]),
    ("KPO", ["3104"]),
    ("KDW", ["0711", "2003", "2005"]),
    ("CTM", ["7102", "7103", "7104"]),
    ("NCL", ["8506", "8507"]),
    ("KSD", ["1701", "1702", "1703"]),
    ("CCT", ["8901"]),
    ("MTR", ["3706", "3702", "5806", "5808"]),
    ("GRM", ["7106", "7108", "7110", "7112", "7107", "7109", "7111",
             "2843", "7113", "7114", "7115"]),
    ("LPA", ["2207", "2208"]),
    ("PRS", ["6403", "6402", "6404", "6401", "6405", "6115", "6116",
             "6216", "4203"]),
    ("MTQ", ["4403", "4407", "4406", "4408", "4412", "4401", "2804"]),
    ("LTR", ["2201", "2202", "2203", "2204", "2205", "2206", "2209",
             "2009", "2208", "2207", "1509", "1510"]),
    ("MTK", ["5701", "5702", "5703", "5704", "5705", "4104", "4105",
             "4106", "4107", "4112", "4113", "4114", "4115", "7003",
             "7004", "7005", "7006", "7007", "7008", "7009", "6907",
             "6908", "5208", "5209", "5210", "5211", "5212", "5407",
             "5408", "5512", "5513", "5514", "5515", "5516", "5111",
             "5112", "5113", "5309", "5310", "5311", "6001", "6002",
             "6003", "6004", "6005", "6006", "5801", "5802", "5803",
             "5804", "5805", "5811", "5901", "5902", "5903", "3918",
             "4814", "4410", "4411"]),
    ("PCS", ["0101", "0102", "0103", "0104", "0105",
             "8701", "8702", "8703", "8704", "8705", "8711", "8712",
             "8716", "8801", "8802", "8901", "8903", "8906", "8907",
             "8407", "8408", "8415", "8418", "8422", "8424", "8425",
             "8426", "8427", "8429", "8430", "8433", "8450", "8451",
             "8452", "8456", "8457", "8458", "8459", "8460", "8461",
             "8462", "8463", "8465", "8467", "8469", "8470", "8471",
             "8472", "8501", "8502", "8508", "8509", "8510", "8516",
             "8517", "8518", "8519", "8521", "8525", "8527", "8528",
             "8529", "8539", "9006", "9007", "9011", "9101", "9102",
             "9103", "9105", "9201", "9202", "9205", "9207", "9401",
             "9403", "9503", "9504"]
            + ["61%02d" % h for h in range(1, 12)]
            + ["62%02d" % h for h in range(1, 12)]
            + ["4202", "9004", "9603",
               "8414", "8419", "8421", "8423", "8428", "8443", "8504",
               "8526", "8530", "8531", "8543", "8706", "8709", "8710",
               "8713", "9005", "9008", "9015", "9016", "9017", "9024",
               "9025", "9026", "9027", "9028", "9029", "9030", "9031",
               "9104", "9106", "9107", "9203", "9204", "9206", "9208",
               "9209", "9302", "9303", "9304", "9305", "9402", "9405",
               "9505", "9506", "9507", "9508", "6112", "6113", "6114",
               "6117", "6212", "6213", "6214", "6215", "6217", "4201",
               "6505", "6506", "6601", "6602", "6603", "8301"]),
]

# Customs rates by chapter group: rate -> how well it fits the group.
RATE_GROUPS = [
    (range(1, 15), {"0": .5, "5": .5, "10": .6, "15": .7, "17.5": .5,
                    "20": .8, "25": .7, "30": .9, "35": .8, "40": .7,
                    "45": .6, "50": .6, "22": .5, "23": .5, "27": .5,
                    "28": .5, "32": .5, "12.5": .4, "13": .3}),
    (range(15, 25), {"5": .4, "10": .6, "15": .7, "17.5": .6, "20": .8,
                     "25": .7, "30": .8, "35": .6, "40": .5, "45": .5,
                     "50": .5, "22": .5, "23": .4, "27": .4, "28": .4,
                     "32": .4, "12.5": .5, "13": .4, "8": .3}),
    (range(25, 39), {"0": .9, "1": .7, "2": .6, "3": .7, "4": .6,
                     "5": .8, "5.5": .9, "6.5": .9, "2.1": .3, "2.5": .4,
                     "3.7": .3, "6": .5, "7": .4, "8": .4, "9": .3}),
    (range(39, 41), {"5": .7, "6.5": .8, "8": .7, "10": .6, "0": .4,
                     "3": .4, "12": .4}),
    (range(41, 50), {"0": .6, "5": .6, "8": .6, "10": .7, "12": .5,
                     "15": .5, "4": .4, "6": .5, "7": .4, "16": .3}),
    (range(50, 61), {"5": .6, "8": .7, "10": .8, "12": .7, "15": .6,
                     "11": .5, "13": .4, "14": .4, "16": .4, "18": .3,
                     "9": .4}),
    (range(61, 64), {"15": .9, "17.5": .9, "20": .6, "12.5": .5,
                     "16": .4, "18": .4}),
    (range(64, 68), {"15": .7, "17.5": .8, "20": .7, "12.5": .5,
                     "10": .4}),
    (range(68, 71), {"5": .6, "7": .7, "9": .6, "10": .7, "12": .6,
                     "15": .5, "3": .4, "6": .4}),
    (range(71, 72), {"0": .5, "5": .5, "7": .5, "10": .6, "15": .6,
                     "20": .4, "25": .3}),
    (range(72, 84), {"0": .7, "3": .6, "4": .6, "5": .7, "6": .5,
                     "7": .6, "8": .5, "9": .4, "10": .5, "11": .4,
                     "12": .4, "14": .3}),
    (range(84, 86), {"0": .9, "2.1": .9, "2.5": .9, "3.7": .9, "2": .6,
                     "3": .6, "4": .6, "5": .7, "6": .4, "1": .4,
                     "8": .3, "10": .3}),
    (range(86, 90), {"0": .5, "5": .6, "10": .7, "13": .6, "14": .6,
                     "20": .6, "2": .3, "3": .3, "4": .3}),
    (range(90, 98), {"0": .7, "2": .5, "3": .5, "4": .5, "5": .6,
                     "6": .4, "7": .5, "10": .6, "15": .5, "20": .5,
                     "25": .3, "30": .3}),
]

# Rates tied to particular goods (tobacco and spirits carry the top rate).
RATE_BONUS = {"60": {"2402": 1.5, "2403": 1.2, "2208": 1.0}}

# Reduced VAT: food, water, medicines, medical aids and books first, then
# feed, fertilisers, farm machinery, computers and the like.
VAT5_FIRST = ["2201", "30", "4901", "4902", "4903", "4904", "9018",
              "9019", "9021", "9022"]
VAT5_NEXT = ["23", "31", "3808", "8432", "8433", "8434", "8435", "8436",
             "8471", "8541", "4818", "9619"]


# ---------------------------------------------------------------------------
# Deterministic helpers.

MASK = (1 << 64) - 1


class Rng:
    """SplitMix64: small, seeded, the same on every platform."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def random(self):
        return (self.next64() >> 11) / float(1 << 53)

    def randint(self, low, high):
        return low + self.next64() % (high - low + 1)

    def sample_sorted(self, items, k):
        """k of items, keeping their order."""
        pool = list(range(len(items)))
        for i in range(k):
            j = i + self.next64() % (len(pool) - i)
            pool[i], pool[j] = pool[j], pool[i]
        return [items[i] for i in sorted(pool[:k])]


def keyed(*parts):
    """A number in [0, 1) fixed by its key."""
    digest = hashlib.sha256("|".join(parts).encode("ascii")).digest()
    return int.from_bytes(digest[:8], "big") / float(1 << 64)


def apportion(total, weights, minimum):
    """Integers, each at least minimum, summing to total, shaped by weights
    (largest remainder)."""
    free = total - minimum * len(weights)
    if free < 0:
        raise SystemExit("cannot apportion %d over %d parts" % (total, len(weights)))
    wsum = float(sum(weights))
    shares = [free * w / wsum for w in weights]
    parts = [int(math.floor(s)) for s in shares]
    left = free - sum(parts)
    order = sorted(range(len(weights)), key=lambda i: (parts[i] - shares[i], i))
    for i in order[:left]:
        parts[i] += 1
    return [p + minimum for p in parts]


def suffixes(n, rng):
    """n ascending two-digit suffixes in nomenclature style: one line is "00";
    otherwise groups d0 (undivided) or d1, d2, ..., d9 (divided, d9 = other),
    with group 9 always present."""
    if n == 1:
        return ["00"]
    low = max(2, -(-n // 9))
    groups = rng.randint(low, min(n, 9))
    digits = rng.sample_sorted([str(d) for d in range(1, 9)], groups - 1) + ["9"]
    sizes = [1] * groups
    for _ in range(n - groups):
        open_groups = [i for i in range(groups) if sizes[i] < 9]
        sizes[open_groups[rng.next64() % len(open_groups)]] += 1
    out = []
    for digit, size in zip(digits, sizes):
        if size == 1:
            out.append(digit + "0")
        else:
            out.extend(digit + str(j) for j in range(1, size))
            out.append(digit + "9")
    return out


# ---------------------------------------------------------------------------
# Building the list.

def heading_codes(heading, lines, rng):
    """lines codes ending in "00" for one heading."""
    if lines == 1:
        return [heading + "000000"]
    subs = max(1, min(lines, 81, int(round(lines / (1.3 + 2.2 * rng.random())))))
    while -(-lines // subs) > 81:
        subs += 1
    sizes = apportion(lines, [0.4 + rng.random() for _ in range(subs)], 1)
    if max(sizes) > 81:
        sizes = apportion(lines, [1.0] * subs, 1)
    codes = []
    for sub, size in zip(suffixes(subs, rng), sizes):
        for nat in suffixes(size, rng):
            codes.append(heading + sub + nat + "00")
    return codes


def build_codes(rng):
    chapters = sorted(CHAPTERS)
    chapter_lines = apportion(ENDING_00, [CHAPTERS[c][1] for c in chapters], 0)
    codes = []
    for chapter, total in zip(chapters, chapter_lines):
        headings = [chapter + "%02d" % h for h in range(1, CHAPTERS[chapter][0] + 1)]
        fixed_00 = sum(1 for h in headings if h in FIXED_HEADINGS
                       for c in FIXED_HEADINGS[h] if c.endswith("00"))
        free = [h for h in headings if h not in FIXED_HEADINGS]
        weights = [HEADING_WEIGHT.get(h, 1) * (0.3 + 1.7 * rng.random()) for h in free]
        counts = dict(zip(free, apportion(total - fixed_00, weights, 1))) if free else {}
        if not free and total != fixed_00:
            raise SystemExit("chapter %s cannot hold %d lines" % (chapter, total))
        for heading in headings:
            if heading in FIXED_HEADINGS:
                codes.extend(FIXED_HEADINGS[heading])
            else:
                codes.extend(heading_codes(heading, counts[heading], rng))
    return codes


def add_national_lines(codes, rng):
    """Adds the extra runs and the national splits. Returns the codes and the
    runs: base code -> (members including the base, unit, rate, VAT)."""
    fixed = {c for h in FIXED_HEADINGS for c in FIXED_HEADINGS[h]}
    known = KNOWN_LINES["0106190001"]
    runs = {RUN_BASE: ([RUN_BASE] + ["010619%04d" % n for n in range(1, RUN_LENGTH + 1)],)
            + known}
    extra = set()
    for heading, length, unit, rate, vat in EXTRA_RUNS:
        base = next(c for c in codes if c.startswith(heading) and c.endswith("0000"))
        members = [base[:6] + "%04d" % n for n in range(1, length + 1)]
        runs[base] = ([base] + members, unit, rate, vat)
        extra.update(members)
    have = sum(1 for c in codes if not c.endswith("00")) + len(extra)
    need = OTHER_ENDINGS - have
    parents = [c for c in codes if c not in fixed and c not in runs]
    children = set()
    while need > 0:
        parent = parents.pop(rng.next64() % len(parents))
        count = min(need, rng.randint(2, 6))
        for tail in rng.sample_sorted(["%d0" % d for d in range(1, 9)], count - 1) + ["90"]:
            children.add(parent[:8] + tail)
        need -= count
    return sorted(set(codes) | extra | children), runs


def preset(runs, field):
    """Values fixed before the free assignment: the known lines and the runs."""
    values = {}
    for members, *fields in runs.values():
        for m in members:
            values[m] = fields[field]
    for code, fields in KNOWN_LINES.items():
        values[code] = fields[field]
    return values


def assign_units(codes, runs):
    unit = preset(runs, 0)
    for u, places in UNIT_PLACES:
        need = UNIT_COUNTS[u] - sum(1 for v in unit.values() if v == u)
        if need < 0:
            raise SystemExit("unit %s preset on more lines than it has" % u)
        for place in places:
            for code in codes:
                if need == 0:
                    break
                if code.startswith(place) and code not in unit:
                    unit[code] = u
                    need -= 1
        if need:
            raise SystemExit("not enough lines for unit %s (%d short)" % (u, need))
    for code in codes:
        unit.setdefault(code, "KGM")
    return unit


def rate_fit(rate, code):
    chapter = int(code[:2])
    fit = 0.0
    for chapters, fits in RATE_GROUPS:
        if chapter in chapters:
            fit = fits.get(rate, 0.0)
    for prefix, bonus in RATE_BONUS.get(rate, {}).items():
        if code.startswith(prefix):
            fit += bonus
    return fit + 0.5 * keyed("rate", code[:4], rate) + 0.15 * keyed("rate", code, rate)


def assign_rates(codes, runs):
    rate = preset(runs, 1)
    order = sorted((r for r in RATE_COUNTS if r != "0"), key=lambda r: (RATE_COUNTS[r], r))
    for r in order:
        need = RATE_COUNTS[r] - sum(1 for v in rate.values() if v == r)
        if need < 0:
            raise SystemExit("rate %s preset on more lines than it has" % r)
        free = [c for c in codes if c not in rate]
        free.sort(key=lambda c: (-rate_fit(r, c), c))
        for code in free[:need]:
            rate[code] = r
    for code in codes:
        rate.setdefault(code, "0")
    return rate


def vat_fit(code):
    if any(code.startswith(p) for p in VAT5_FIRST) or int(code[:2]) <= 21:
        tier = 1.0
    elif any(code.startswith(p) for p in VAT5_NEXT):
        tier = 0.6
    else:
        tier = 0.0
    return tier + 0.3 * keyed("vat", code[:4]) + 0.05 * keyed("vat", code)


def assign_vat(codes, runs):
    vat = preset(runs, 2)
    need = VAT_COUNTS["5"] - sum(1 for v in vat.values() if v == "5")
    free = sorted((c for c in codes if c not in vat), key=lambda c: (-vat_fit(c), c))
    for code in free[:need]:
        vat[code] = "5"
    for code in codes:
        vat.setdefault(code, "18")
    return vat


def check_figures():
    for name, counts in (("unit", UNIT_COUNTS), ("rate", RATE_COUNTS), ("VAT", VAT_COUNTS)):
        if sum(counts.values()) != ROWS:
            raise SystemExit("%s counts add up to %d, not %d" % (name, sum(counts.values()), ROWS))
    if set(CHAPTERS) != PUBLISHED_CHAPTERS:
        raise SystemExit("the nomenclature frame's chapters are not the published ones")
    if len(RATE_COUNTS) != DISTINCT_RATES:
        raise SystemExit("%d rates, not %d" % (len(RATE_COUNTS), DISTINCT_RATES))
    if {r for r in RATE_COUNTS if "." in r} != FRACTIONAL_RATES:
        raise SystemExit("the fractional rates are not the published ones")
    whole = [float(r) for r in RATE_COUNTS]
    if min(whole) != RATE_MIN or max(whole) != RATE_MAX:
        raise SystemExit("rates range %g..%g, not %d..%d" % (min(whole), max(whole), RATE_MIN,
                                                              RATE_MAX))


def main():
    check_figures()
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "tariff_2019.sample.txt")
    rng = Rng(2019)
    codes, runs = add_national_lines(build_codes(rng), rng)
    if len(codes) != ROWS or sum(1 for c in codes if c.endswith("00")) != ENDING_00:
        raise SystemExit("built %d lines, expected %d" % (len(codes), ROWS))
    unit = assign_units(codes, runs)
    rate = assign_rates(codes, runs)
    vat = assign_vat(codes, runs)
    with open(out, "w", encoding="ascii", newline="\n") as f:
        for code in codes:
            f.write("%s\t%s\t%s\t%s\n" % (code, unit[code], rate[code], vat[code]))
    print("wrote %d lines to %s" % (len(codes), out))


if __name__ == "__main__":
    main()
