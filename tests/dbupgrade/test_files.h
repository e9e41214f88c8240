// Files of the upgrade tests: a temporary folder of each test's own, a file's
// contents, and option files derived from the scratch server's.
#pragma once

#include <test_db.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace dbupgrade::test {

// A folder under the system's temporary folder, made with a unique name and
// removed with everything in it at the end.
class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "dbupgrade-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX"));
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// A file's bytes; nullopt when there is no such file.
inline std::optional<std::string> contents(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value of a key of the scratch server's option file; empty when absent.
inline std::string scratchOption(const std::string& key) {
    std::ifstream in(*baza::test::scratchSettings().optionFile);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

// Writes the scratch server's option file to `path` with the keys of `changes`
// set to their values (a key it lacks is added, nullopt drops the key).
inline void writeOptionFile(const std::string& path,
                            std::map<std::string, std::optional<std::string>> changes) {
    std::ifstream in(*baza::test::scratchSettings().optionFile);
    std::ofstream out(path);
    for (std::string line; std::getline(in, line);) {
        const auto change = changes.find(line.substr(0, line.find('=')));
        if (change == changes.end()) {
            out << line << "\n";
            continue;
        }
        if (change->second)
            out << change->first << "=" << *change->second << "\n";
        changes.erase(change);
    }
    for (const auto& [key, value] : changes)
        if (value)
            out << key << "=" << *value << "\n";
}

} // namespace dbupgrade::test
