// Screenshots of the message boxes that the code under test opens: the next
// modal box is painted into a PNG and answered with its default button.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <string>

namespace baza::test {

// The folder of the screenshots: $BAZA_SCREENSHOTS, else screenshots/ in
// the build folder's bin/.. (made when missing).
inline QString screenshotFolder() {
    QString folder = qEnvironmentVariable("BAZA_SCREENSHOTS");
    if (folder.isEmpty())
        folder = QStringLiteral(BAZA_BIN_DIR "/../screenshots");
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

// Runs `open`, which opens a modal message box; the box is grabbed into
// `name`.png in the screenshot folder and closed. Returns the picture (null
// when no box came) and sets `text` to the box's text and `buttons` to its
// buttons' captions.
inline QImage grabNextBox(const std::function<void()>& open, const std::string& name,
                          QString* text = nullptr, QStringList* buttons = nullptr) {
    QImage picture;
    std::function<void()> poll;
    poll = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, poll);
            return;
        }
        picture = box->grab().toImage();
        picture.save(screenshotFolder() + "/" + QString::fromStdString(name) + ".png");
        if (text)
            *text = box->text();
        if (buttons)
            for (const QAbstractButton* button : box->buttons())
                *buttons << button->text();
        box->done(0);
    };
    QTimer::singleShot(0, poll);
    open();
    return picture;
}

} // namespace baza::test
