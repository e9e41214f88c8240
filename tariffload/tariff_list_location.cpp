#include "tariff_list_location.h"

#include <baza_data/db_error.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tariffload {

std::string dataFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/baza-tools")
        .toStdString();
}

namespace {
// As the system writes it: with backslashes on Windows.
std::string native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}
} // namespace

std::string tariffListPath(const ListChoice& choice, const std::string& folder) {
    if (choice.dataFile)
        return native(QFileInfo(QString::fromStdString(*choice.dataFile)).absoluteFilePath());
    const std::string name = choice.sample ? sampleListName : officialListName;
    const std::string path = native(QString::fromStdString(folder + "/" + name));
    // Whatever stands there is taken, so that a list that cannot be read is
    // refused with the reason, not as missing.
    if (QFileInfo::exists(QString::fromStdString(path)))
        return path;
    if (choice.sample)
        throw baza::DbError(
            baza::translate("tariffload", "The sample tariff list is not there: looked for %1")
                .arg(path));
    throw baza::DbError(baza::translate("tariffload",
                                        "No tariff list to load: the official 2019 list is not "
                                        "there (looked for %1). Put the official list there, or "
                                        "name a list with --data FILE, or load the generated "
                                        "sample list, which is not the official one, with "
                                        "--sample")
                            .arg(path));
}

} // namespace tariffload
