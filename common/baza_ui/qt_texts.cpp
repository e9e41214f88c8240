/*
 * Holds the list of Qt's own texts for which we bring translations, each with the context that Qt
 * looks it up under. It is plain data, built once and handed out by reference; nothing is
 * translated here.
 */
#include <baza_ui/qt_texts.h>

#include <QtGlobal>

namespace baza {

const std::vector<QtText>& qtTextsWeTranslate() {
    // QT_TRANSLATE_NOOP leaves the literal as it is and only marks it for lupdate, so the context
    // has to be given again as a value of its own. Context and text must match Qt's to the
    // character, "&" and "%1" included, because a lookup goes by both; a changed letter would
    // leave Qt's text untranslated.
    static const std::vector<QtText> texts = {
        // The standard buttons of a message box or dialog.
        {"QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "OK")},
        {"QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel")},
        {"QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "Close")},
        // The command line.
        {"QCommandLineParser",
         QT_TRANSLATE_NOOP("QCommandLineParser", "Displays version information.")},
        {"QCommandLineParser", QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown option '%1'.")},
        {"QCommandLineParser", QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown options: %1.")},
        {"QCommandLineParser",
         QT_TRANSLATE_NOOP("QCommandLineParser", "Missing value after '%1'.")},
        {"QCommandLineParser",
         QT_TRANSLATE_NOOP("QCommandLineParser", "Unexpected value after '%1'.")},
        {"QCommandLineParser", QT_TRANSLATE_NOOP("QCommandLineParser", "[options]")},
        {"QCommandLineParser", QT_TRANSLATE_NOOP("QCommandLineParser", "Usage: %1")},
        {"QCommandLineParser", QT_TRANSLATE_NOOP("QCommandLineParser", "Options:")},
        {"QCommandLineParser", QT_TRANSLATE_NOOP("QCommandLineParser", "Arguments:")},
        // An edit field's context menu.
        {"QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "&Undo")},
        {"QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "&Redo")},
        {"QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "Cu&t")},
        {"QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "&Copy")},
        {"QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "&Paste")},
        {"QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "Delete")},
        {"QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "Select All")},
    };
    // The list is static, so the reference stays good after the call.
    return texts;
}

} // namespace baza
