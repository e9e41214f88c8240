// The operator's language: the system's (on Windows the user's display
// language; elsewhere LANGUAGE, LC_ALL, LC_MESSAGES and LANG as gettext reads
// them), where a translation of ours exists for it, else English, the
// language the texts are written in. Qt's own texts (a box's buttons, the
// command line's usage) follow it where Qt or we have them translated.
#pragma once

#include <baza_data/own_text.h>

#include <QString>
#include <QStringList>

namespace baza {

// The languages the system asks for, most wanted first, as language codes
// ("mk", "en"); {"en"} under the C locale.
QStringList systemLanguages();

// The first of `wanted` that has a translation here, "en" when none has.
QString availableLanguage(const QStringList& wanted);

// Loads the system's language and installs it into the application object,
// when there is one, and into the data layer's texts. Call it again after a
// new application object is made, or after the environment changed. Returns
// the language in use ("mk", "en").
QString installLanguage();

// The language installLanguage() chose last; "en" before it ran.
QString currentLanguage();

// `source` of `context` in the current language, with or without an
// application object; `n` >= 0 picks the plural form and fills %n.
QString translated(const char* context, const char* source, const char* disambiguation = nullptr,
                   int n = -1);

// A text of ours as the windows show it.
inline QString toQString(const OwnText& text) {
    return QString::fromStdString(text.shown());
}

} // namespace baza
