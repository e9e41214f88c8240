// The command-line manners that the three programs share: --help, --version,
// an unknown option refused with the usage, and a clear word when a window
// program has no display to open its window on.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace baza {

// The project's one version, as CMake has it.
QString toolsVersion();

// Exit code of a command line that could not be read (sysexits' EX_USAGE), apart
// from the codes that the programs give for their own results.
inline constexpr int usageExitCode = 64;

class CommandLine {
  public:
    CommandLine(const QString& programName, const QString& description);

    void addOption(const QCommandLineOption& option);

    // Reads the arguments; works before any application object exists. Returns
    // the exit code when the program is done already: --help and --version print
    // to standard output and give 0; an unknown option, a missing value or a
    // stray argument prints the error and the usage to standard error.
    std::optional<int> parse(int argc, char** argv);

    bool isSet(const QString& name) const;
    QString value(const QString& name) const;

    QString programName() const { return programName_; }

  private:
    QString programName_;
    QCommandLineParser parser_;
};

// Whether a window can be opened here: always on Windows; elsewhere when Qt's
// platform is named (QT_QPA_PLATFORM) or a display is (DISPLAY,
// WAYLAND_DISPLAY). When neither is, writes one line to standard error saying
// what is missing and how to run the program, and returns false; Qt itself
// would abort.
bool displayAvailable(const QString& programName);

} // namespace baza
