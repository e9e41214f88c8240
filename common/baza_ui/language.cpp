/*
 * Chooses the operator's language from the system's settings, loads the translations for it and
 * serves texts in it. systemLanguages lists what is wanted, availableLanguage picks the first that
 * can be had, and installLanguage loads the files into one shared state and hooks them into Qt and
 * the data layer. Lookups go through the application object when there is one, else straight to
 * the loaded translators. Until installLanguage has run, that state is English.
 */
#include <baza_ui/language.h>

#include <baza_data/own_text.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <utility>

namespace baza {
namespace {

// Qt's plural rule for Macedonian takes every number ending in 1 as singular;
// the language's own takes 11 (111, 211 ...) as plural: "11 промени".
class OurTranslator : public QTranslator {
  public:
    explicit OurTranslator(QString language) : language_(std::move(language)) {}

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        // 11, 111 and 211 are looked up as 5, which Qt's rule takes as plural; 21 stays singular.
        // A negative n means a text without a number and passes unchanged.
        if (language_ == QLatin1String("mk") && n >= 0 && n % 100 == 11)
            n = 5; // a number of the plural form; the caller fills %n with its own
        return QTranslator::translate(context, source, disambiguation, n);
    }

  private:
    QString language_;
};

// Our texts and Qt's own, for the current language; empty for English.
struct Loaded {
    QString language = QStringLiteral("en");
    std::unique_ptr<OurTranslator> ours;
    std::unique_ptr<QTranslator> qts;
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

QString ourFile(const QString& language) {
    return QStringLiteral(":/i18n/baza-tools_%1.qm").arg(language);
}

// "mk_MK.UTF-8", "mk-MK", "mk@latin" -> "mk".
QString languageOf(const QString& name) {
    // Stops at the first character that is not a letter; a name that starts with none gives an
    // empty string.
    qsizetype end = 0;
    while (end < name.size() && name[end].isLetter())
        ++end;
    return name.left(end).toLower();
}

// A plain function over translated(), in the form setTranslateFunction takes, so that the data
// layer's texts follow the same lookup.
std::string translateForData(const char* context, const char* source, const char* disambiguation,
                             int n) {
    return translated(context, source, disambiguation, n).toStdString();
}

std::unique_ptr<QTranslator> qtTranslator(const QString& language) {
    auto translator = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_") + language;
    // Qt's own folder comes first, then "translations" beside the program, which can be found only
    // with an application object. Null when neither has the file; callers have to allow for it.
    for (const QString& folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
          QCoreApplication::instance()
              ? QCoreApplication::applicationDirPath() + QStringLiteral("/translations")
              : QString()})
        if (!folder.isEmpty() && translator->load(name, folder))
            return translator;
    return nullptr;
}

} // namespace

QStringList systemLanguages() {
    QStringList wanted;
#ifdef _WIN32
    // The user's display language, then the others the user listed.
    for (const QString& name : QLocale::system().uiLanguages())
        wanted << languageOf(name);
#else
    QString messages;
    // The first variable that is not empty decides, even when a later one names another language.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = qEnvironmentVariable(variable);
        if (!messages.isEmpty())
            break;
    }
    // Drops encoding and modifier, so that "C.UTF-8" is recognised as the C locale too.
    const QString base = messages.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // gettext reads LANGUAGE only when the messages locale is not C.
    if (base.isEmpty() || base == QLatin1String("C") || base == QLatin1String("POSIX"))
        return {QStringLiteral("en")};
    // LANGUAGE goes before the locale itself: "sq:mk" with LANG=mk_MK.UTF-8 gives sq, mk, the
    // second mk being removed below as a duplicate.
    for (const QString& entry : qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':')))
        if (!languageOf(entry).isEmpty())
            wanted << languageOf(entry);
    wanted << languageOf(base);
#endif
    wanted.removeDuplicates();
    wanted.removeAll(QString());
    return wanted;
}

QString availableLanguage(const QStringList& wanted) {
    for (const QString& language : wanted) {
        // The texts are written in English, so it needs no file, and languages listed after it are
        // wanted less: {"en", "mk"} gives "en".
        if (language == QLatin1String("en"))
            break;
        if (QFile::exists(ourFile(language)))
            return language;
    }
    return QStringLiteral("en");
}

QString installLanguage() {
    Loaded& state = loaded();
    QCoreApplication* app = QCoreApplication::instance();
    const QString language = availableLanguage(systemLanguages());
    // Reloads when the language changed, and tries again when our file failed to load last time.
    if (language != state.language || (language != QLatin1String("en") && !state.ours)) {
        if (app) {
            // Taken out before the reset below destroys them, or the application would keep
            // pointers to dead objects.
            if (state.ours)
                QCoreApplication::removeTranslator(state.ours.get());
            if (state.qts)
                QCoreApplication::removeTranslator(state.qts.get());
        }
        state.ours.reset();
        state.qts.reset();
        state.language = language;
        if (language != QLatin1String("en")) {
            state.qts = qtTranslator(language);
            state.ours = std::make_unique<OurTranslator>(language);
            if (!state.ours->load(ourFile(language)))
                state.ours.reset();
        }
    }
    // Done even when nothing was reloaded, since a new application object starts without
    // translators. Removing first keeps a repeated call from installing the same one twice.
    if (app) {
        // The last one installed is asked first: ours may override Qt's.
        if (state.qts) {
            QCoreApplication::removeTranslator(state.qts.get());
            QCoreApplication::installTranslator(state.qts.get());
        }
        if (state.ours) {
            QCoreApplication::removeTranslator(state.ours.get());
            QCoreApplication::installTranslator(state.ours.get());
        }
    }
    setTranslateFunction(state.ours ? &translateForData : nullptr);
    return state.language;
}

QString currentLanguage() {
    return loaded().language;
}

QString translated(const char* context, const char* source, const char* disambiguation, int n) {
    if (QCoreApplication::instance())
        return QCoreApplication::translate(context, source, disambiguation, n);
    QString text;
    // Ours before Qt's, the same order the application object asks them in.
    const QTranslator* const translators[] = {loaded().ours.get(), loaded().qts.get()};
    for (const QTranslator* translator : translators)
        if (translator && text.isEmpty())
            text = translator->translate(context, source, disambiguation, n);
    if (text.isEmpty())
        text = QString::fromUtf8(source);
    // QTranslator only picks the plural form; the number is filled in here. For 11 the form comes
    // from 5, yet the text says 11.
    if (n >= 0)
        text.replace(QStringLiteral("%n"), QString::number(n));
    return text;
}

} // namespace baza
