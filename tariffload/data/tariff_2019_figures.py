"""The published figures of the 2019 tariff list, in one place.

make_tariff_2019.py builds the sample list to them and check_tariff_2019.py
checks a list against them; both import this module.
"""

ROWS = 10705
FIRST_CODE = "0101210000"
LAST_CODE = "9706000000"
# Codes ending in "00"; the others end in other digits.
ENDING_00 = 9276
OTHER_ENDINGS = ROWS - ENDING_00
# Chapters (the first two digits): 96 of them, 01 to 97 without 77.
CHAPTERS = frozenset("%02d" % c for c in range(1, 98)) - {"77"}

UNIT_COUNTS = {
    "KGM": 7910, "PCS": 1743, "MTK": 432, "LTR": 160, "MTQ": 149, "PRS": 104,
    "LPA": 57, "GRM": 50, "KSD": 17, "MTR": 13, "KNI": 12, "MIL": 9, "GFI": 7,
    "KDW": 5, "KPP": 5, "KPO": 5, "CTM": 5, "NCL": 5, "KUR": 4, "CCT": 3,
    "TJO": 2, "CEN": 2, "EAB": 1, "MWH": 1, "KSH": 1, "KOH": 1, "KHY": 1,
    "KMA": 1,
}

# Customs rates: how many distinct values, the counts that are published, the
# four most common in order, the values that are not whole, and the range.
DISTINCT_RATES = 38
PUBLISHED_RATE_COUNTS = {"0": 4498, "5": 1155, "15": 1149, "10": 894, "17.5": 393}
MOST_COMMON_RATES = ["0", "5", "15", "10"]
FRACTIONAL_RATES = frozenset({"2.1", "2.5", "3.7", "5.5", "6.5", "12.5", "17.5"})
RATE_MIN, RATE_MAX = 0, 60

VAT_COUNTS = {"18": 8198, "5": 2507}

# Lines known from the published list: code -> (unit, rate, VAT).
KNOWN_LINES = {
    "0101210000": ("PCS", "0", "5"),
    "0106190001": ("KGM", "0", "18"),
    "2402201000": ("MIL", "60", "18"),
    "2705000000": ("EAB", "0", "18"),
    "2711110000": ("TJO", "2", "18"),
    "2716000000": ("MWH", "0", "18"),
    "2905110000": ("KGM", "5.5", "18"),
    "8537109500": ("KGM", "2.1", "18"),
    "8544300000": ("KGM", "3.7", "18"),
    "9021211000": ("CEN", "0", "5"),
    "9706000000": ("KGM", "7", "18"),
}

# The run of the list: RUN_BASE followed by 0106190001..0106190058, all with
# the same unit and rates.
RUN_BASE = "0106190000"
RUN_LENGTH = 58
RUN = [RUN_BASE] + ["010619%04d" % n for n in range(1, RUN_LENGTH + 1)]
