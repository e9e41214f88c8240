// Runs a part of a test in the language that `lang` names, as a system set to
// it would (LANG set; LANGUAGE, LC_ALL and LC_MESSAGES unset), with the
// translation installed; the environment and the language before it come
// back at the end.
#pragma once

#include "scoped_environment.h"

#include <baza_ui/language.h>

#include <optional>
#include <string>

namespace baza::test {

class ScopedLanguage {
  public:
    explicit ScopedLanguage(const std::string& lang) : lang_("LANG", lang) {
        baza::installLanguage();
    }

  private:
    // Destroyed last, once the variables are back.
    struct Reinstall {
        ~Reinstall() { baza::installLanguage(); }
    } reinstall_;
    ScopedEnvironment language_{"LANGUAGE", std::nullopt};
    ScopedEnvironment all_{"LC_ALL", std::nullopt};
    ScopedEnvironment messages_{"LC_MESSAGES", std::nullopt};
    ScopedEnvironment lang_;
};

} // namespace baza::test
