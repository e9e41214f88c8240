/*
 * Builds the note naming the paths tried, and yields an empty string once an option file is named
 * or one candidate exists.
 */
#include "settings_lookup.h"

#include "own_text.h"

#include "fixed_paths.h"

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
        // With the error_code overload, a path that cannot be examined counts as absent instead of
        // throwing.
        if (std::filesystem::exists(pathFromUtf8(file), error))
            return {};
        looked += (looked.empty() ? "" : ", ") + file;
    }
    return translate("baza", "no settings file: looked in %1").arg(looked).shown();
}

std::string noSettingsFileNote(const ConnectionSettings& settings) {
    return noSettingsFileNote(settings, standardOptionFiles());
}

} // namespace baza
