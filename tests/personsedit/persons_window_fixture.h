// The window "ЛИЦА" in-process, for the tests of its parts: started on the
// scratch server's fresh persons, and read and driven by object names, keys
// and the grid's menu as an operator does.
#pragma once

#include "test_helpers.h"

#include <captured_reports.h>
#include <persons_grid.h>
#include <persons_list.h>
#include <persons_model.h>
#include <persons_window.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <memory>

namespace personsedit::test {

// Types text key by key into whatever has the focus (Cyrillic included, which
// QTest::keyClicks cannot send).
void typeText(const QString& text);

class PersonsWindowTest : public ::testing::Test {
  protected:
    using State = PersonsList::State;

    void SetUp() override;
    void TearDown() override { form.reset(); }

    void start(baza::ConnectionSettings settings = baza::test::scratchSettings());
    QLineEdit* edit(int n) { return form->findChild<QLineEdit*>(QString("DBEdit%1").arg(n)); }
    QPushButton* button(const char* name) { return form->findChild<QPushButton*>(name); }
    PersonsGrid* grid() { return form->findChild<PersonsGrid*>("SMDBGrid1"); }
    QString cell(int row, int column) {
        return grid()->model()->index(row, column).data().toString();
    }
    QString indicator(int row) {
        return grid()->model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
    }
    // The row whose indicator shows the record mark, and the mark: what the
    // operator sees of the current record and its state.
    int markedRow();
    QString mark();
    static QString markOf(State state);
    // The unsaved changes the window counts, as its refresh question says it
    // (answered "Не", so that they stay); 0 when it asks nothing, and then
    // the list has been read anew.
    size_t pendingShown();
    QAction* menuAction(const QString& text);
    void type(int n, const QString& text);
    void gridCurrent(int row, int column);
    // Clicks the button of the next modal message box once it is up.
    void answerNextBox(const QString& buttonText, QString* seenText);

    baza::test::AdminDb admin;
    baza::test::CapturedReports reports;
    QTemporaryDir settingsDir;
    std::unique_ptr<PersonsWindow> form;
};

} // namespace personsedit::test
