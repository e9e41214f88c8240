// Which tariff list a start loads: the file named with --data, the generated
// sample with --sample, or else the official list installed beside the program.
#pragma once

#include <optional>
#include <string>

namespace tariffload {

inline constexpr const char* officialListName = "tariff_2019.txt";
inline constexpr const char* sampleListName = "tariff_2019.sample.txt";

struct ListChoice {
    std::optional<std::string> dataFile; // --data FILE
    bool sample = false;                 // --sample
};

// The program's data folder, <folder of the binary>/../share/baza-tools, as the
// installed tree and the build tree both have it. Needs the application object.
std::string dataFolder();

// The list to load. A named file is returned as an absolute path, read later;
// a missing official list or sample raises baza::DbError naming the place
// looked at and the options.
std::string tariffListPath(const ListChoice& choice, const std::string& dataFolder);

} // namespace tariffload
