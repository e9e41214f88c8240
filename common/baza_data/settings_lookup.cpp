/*
 * Settles what is said and done about the settings files: a note of where they were looked for,
 * and the one file, if any, to name to Connector/C. In both, a file named in the settings decides
 * the matter before the standard places are looked at.
 */
#include <baza_data/settings_lookup.h>

#include <baza_data/db_error.h>
#include <baza_data/own_text.h>
#include <baza_data/system_paths.h>

#include <filesystem>
#include <system_error>

namespace baza {

std::string noSettingsFileNote(const ConnectionSettings& settings,
                               const std::vector<std::string>& candidates) {
    if (settings.optionFile)
        return {};
    std::string looked;
    for (const std::string& file : candidates) {
        std::error_code error;
        // With an error code the check does not throw; a path that cannot be examined counts as
        // missing and is listed in the note.
        if (std::filesystem::exists(pathFromUtf8(file), error))
            return {};
        looked += (looked.empty() ? "" : ", ") + file;
    }
    return translate("baza", "no settings file: looked in %1").arg(looked).shown();
}

std::string noSettingsFileNote(const ConnectionSettings& settings) {
    return noSettingsFileNote(settings, standardOptionFiles());
}

std::optional<std::string> clientOptionFile(const ConnectionSettings& settings) {
    if (settings.optionFile)
        return clientFilePath(*settings.optionFile);
    std::vector<std::string> present, unreachable;
    for (const std::string& file : standardOptionFiles()) {
        std::error_code error;
        // A folder of that name does not count as a settings file.
        if (!std::filesystem::is_regular_file(pathFromUtf8(file), error))
            continue;
        present.push_back(file);
        if (!clientReadsAsItIs(file))
            unreachable.push_back(file);
    }
    // Connector/C can then open each file present by itself, and none needs naming.
    if (unreachable.empty())
        return std::nullopt;
    // The only file present must be the unreachable one, so naming it leaves no other file unread.
    if (present.size() == 1)
        return clientFilePath(present.front());
    std::string all;
    for (const std::string& file : present)
        all += (all.empty() ? "'" : ", '") + file + "'";
    throw DbError(translate("baza", "There are several settings files (%1), and '%2' cannot be "
                                    "read by the MySQL client along with the others: its path "
                                    "has letters that this system's code page for non-Unicode "
                                    "programs lacks. Keep one settings file, or name the one to "
                                    "use with BAZA_TOOLS_CONFIG")
                      .arg(all)
                      .arg(unreachable.front()));
}

} // namespace baza
