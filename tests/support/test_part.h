// A test whose cases are many independent runs (one per cut point, say) can be
// split into parts that CTest runs side by side, each on its own scratch
// server: BAZA_TEST_PART="i/n" makes this executable run the i-th of n equal
// ranges. Without it the whole range runs.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace baza::test {

struct Range {
    int first = 1; // 1-based, inclusive
    int last = 0;
};

// The part of 1..total that this run covers.
inline Range partOf(int total) {
    const char* text = std::getenv("BAZA_TEST_PART");
    if (!text || !*text)
        return {1, total};
    const std::string part = text;
    const size_t slash = part.find('/');
    const int index = std::stoi(part.substr(0, slash));
    const int count = slash == std::string::npos ? 0 : std::stoi(part.substr(slash + 1));
    if (count < 1 || index < 1 || index > count)
        throw std::invalid_argument("BAZA_TEST_PART must read i/n with 1 <= i <= n: " + part);
    return {1 + total * (index - 1) / count, total * index / count};
}

} // namespace baza::test
