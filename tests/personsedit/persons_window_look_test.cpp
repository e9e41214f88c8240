// How the window looks: its controls' names, captions, places, fonts and
// colours, and the Cyrillic text a screenshot of it shows.
#include "persons_window_fixture.h"

#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <iterator>

using namespace personsedit;
using namespace personsedit::test;

// Walks one table of expected places and lets the type of each widget found decide which further
// checks apply. The captions of the edits and the grid are not compared.
TEST_F(PersonsWindowTest, ControlsHaveTheirNamesCaptionsAndPlaces) {
    start();
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "ЛИЦА");
    struct Place {
        const char* name;
        QString caption;
        QRect geometry; // empty size: only the position is fixed
    };
    const Place places[] = {
        {"Label1", "име", {56, 64, 0, 0}},         {"Label2", "презиме", {32, 96, 0, 0}},
        {"Label3", "ЕМБГ", {47, 128, 0, 0}},       {"Label4", "корисник", {28, 160, 0, 0}},
        {"Label5", "лозинка", {34, 192, 0, 0}},    {"Label6", "статус", {43, 224, 0, 0}},
        {"DBEdit1", "", {96, 56, 121, 22}},        {"DBEdit2", "", {96, 88, 121, 22}},
        {"DBEdit3", "", {96, 120, 121, 22}},       {"DBEdit4", "", {96, 152, 121, 22}},
        {"DBEdit5", "", {96, 184, 121, 22}},       {"DBEdit6", "", {96, 216, 121, 22}},
        {"Button1", "запиши", {144, 248, 75, 25}}, {"BitBtn1", "нов корисник", {16, 16, 97, 25}},
        {"BitBtn2", "бриши", {128, 16, 91, 25}},   {"SMDBGrid1", "", {232, 8, 660, 265}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        auto* w = form->findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->pos(), p.geometry.topLeft());
        // The labels are listed as 0 by 0, which QSize counts as empty, so their size stays free
        // and their top left corner alone is checked. DBEdit1 with 121 by 22 is checked for both.
        if (!p.geometry.size().isEmpty()) {
            EXPECT_EQ(w->size(), p.geometry.size());
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(label->text(), p.caption);
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text(), p.caption);
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            EXPECT_FALSE(e->hasFrame());
        }
    }
    EXPECT_EQ(edit(5)->echoMode(), QLineEdit::Password);
    // Titles and widths are indexed by the model's column, so titles[2] and widths[2] both belong
    // to "ЕМБГ", 100 pixels wide.
    const QStringList titles = {"име", "презиме", "ЕМБГ", "корисник", "лозинка", "статус"};
    const int widths[] = {100, 150, 100, 90, 90, 90};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(grid()->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(grid()->columnWidth(c), widths[c]);
    }
    EXPECT_EQ(grid()->verticalHeader()->width(), 11);
    EXPECT_EQ(grid()->rowHeight(0), 20);
    EXPECT_EQ(grid()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Tab order 0 to 9.
    const char* order[] = {"DBEdit1", "DBEdit2", "DBEdit3",   "DBEdit4", "DBEdit5",
                           "DBEdit6", "Button1", "SMDBGrid1", "BitBtn1", "BitBtn2"};
    QWidget* w = form->findChild<QWidget*>(order[0]);
    // The focus chain also holds widgets that Tab never stops at, such as labels. Those without a
    // focus policy and hidden ones are skipped, so that the next name compared is the next control
    // the operator reaches.
    for (size_t i = 1; i < std::size(order); ++i) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisible())
            w = w->nextInFocusChain();
        EXPECT_EQ(w->objectName(), order[i]);
    }
}

// Checks fonts and colours as the widgets report them, not as they are drawn; the drawn text is
// the matter of the screenshot test.
TEST_F(PersonsWindowTest, FontsAndColoursOfTheControls) {
    start();
    const QColor navy(0, 0, 128);
    struct Look {
        const char* name;
        int pixels;
        bool navyText;
    };
    const Look looks[] = {
        {"Label1", 13, true},     {"Label2", 13, true},   {"Label3", 13, true},
        {"Label4", 13, true},     {"Label5", 13, true},   {"Label6", 13, true},
        {"DBEdit1", 13, true},    {"DBEdit2", 13, true},  {"DBEdit3", 13, true},
        {"DBEdit4", 13, true},    {"DBEdit5", 13, true},  {"DBEdit6", 13, true},
        {"Button1", 12, false},   {"BitBtn1", 12, false}, {"BitBtn2", 12, false},
        {"SMDBGrid1", 13, false},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        auto* w = form->findChild<QWidget*>(look.name);
        ASSERT_NE(w, nullptr);
        // QFont::family gives the family that was asked for, so this holds even where Tahoma is
        // not installed and another font is drawn in its place.
        EXPECT_EQ(w->font().family(), "Tahoma");
        // pixelSize is -1 for a font whose size was set in points, so this also requires a size
        // given in pixels, which does not vary with the screen's resolution.
        EXPECT_EQ(w->font().pixelSize(), look.pixels);
        if (look.navyText) {
            // A label paints its text with WindowText and a line edit with Text, so the role to
            // compare depends on the kind of control.
            const QPalette::ColorRole role =
                qobject_cast<QLabel*>(w) ? QPalette::WindowText : QPalette::Text;
            EXPECT_EQ(w->palette().color(role), navy);
        }
    }
    EXPECT_EQ(grid()->horizontalHeader()->font().family(), "Tahoma");
    EXPECT_EQ(grid()->horizontalHeader()->font().pixelSize(), 13);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(grid()->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole),
                  QVariant::fromValue(Qt::Alignment(Qt::AlignCenter)));
    EXPECT_FALSE(grid()->alternatingRowColors());
    EXPECT_NE(grid()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid()->frameShadow(), QFrame::Plain);
    EXPECT_EQ(form->font().family(), "MS Sans Serif");
    EXPECT_EQ(form->font().pixelSize(), 11);
    // Compares two roles of the same palette, so the test requires the window to have the button
    // colour without fixing which colour that is.
    EXPECT_EQ(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
    for (const char* name : {"Button1", "BitBtn1", "BitBtn2"})
        EXPECT_TRUE(form->findChild<QPushButton*>(name)->icon().isNull()) << name;
}

namespace {

// Pixels that differ clearly from the background: the drawn text.
int inkPixels(const QImage& image, QColor background) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The distance is the sum of the three channel differences. Navy on white gives 255 +
            // 255 + 127 = 637 and counts; a pale edge pixel of 220, 220, 220 gives 105 and does
            // not, which keeps faint smoothing out of the count.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                150)
                ++ink;
        }
    return ink;
}

} // namespace

// The saved screenshot shows each control's Cyrillic text: the control's area
// holds about as much ink as the same text rendered in the control's font.
TEST_F(PersonsWindowTest, ScreenshotShowsTheCyrillicTextOfTheControls) {
    start();
    type(1, "Тодор");
    type(2, "Ѓорѓиевски");
    type(5, "тајна");
    // Moves the focus to an edit that is not among the compared ones, so that a text cursor does
    // not add ink to their areas.
    edit(6)->setFocus();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("personsedit-window.png");
    ASSERT_TRUE(form->grab().save(path));
    // A file that cannot be read gives a null image, and converting that leaves it null, so the
    // check below covers loading as well. RGB32 is also the format of the reference images.
    const QImage shot = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());

    struct Shown {
        const char* name;
        QString text; // what the control must show
    };
    // DBEdit3 was not typed into and must show no ink. DBEdit5 must show five mask characters, one
    // for each letter of "тајна", in place of the word.
    const Shown controls[] = {
        {"DBEdit1", "Тодор"},  {"DBEdit2", "Ѓорѓиевски"},
        {"DBEdit3", ""},       {"DBEdit5", QString(5, PersonsModel::maskCharacter())},
        {"Label2", "презиме"}, {"Label4", "корисник"},
    };
    for (const Shown& c : controls) {
        SCOPED_TRACE(c.name);
        auto* w = form->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        const bool label = qobject_cast<QLabel*>(w) != nullptr;
        // A label is compared against the window's colour behind it, an edit against the Base
        // colour that fills its field. With the wrong background the whole area would count as
        // ink.
        const QColor background =
            label ? form->palette().color(QPalette::Window) : w->palette().color(QPalette::Base);
        const QColor ink = w->palette().color(label ? QPalette::WindowText : QPalette::Text);
        // Without this check a missing glyph could pass unnoticed, since the screenshot and the
        // reference would both draw the same substitute box.
        for (const QChar ch : c.text)
            EXPECT_TRUE(QFontMetrics(w->font()).inFont(ch))
                << "no glyph for U+" << std::hex << int(ch.unicode());

        QImage reference(w->size(), QImage::Format_RGB32);
        reference.fill(background);
        QPainter painter(&reference);
        painter.setFont(w->font());
        painter.setPen(ink);
        // Centring need not match the control's own alignment, because ink is counted over the
        // whole area and its position plays no part.
        painter.drawText(reference.rect(), Qt::AlignCenter, c.text);
        painter.end();

        // geometry is relative to the parent widget, so it cuts out the right area of the
        // screenshot for controls that lie directly in the window.
        const int drawn = inkPixels(shot.copy(w->geometry()), background);
        const int expected = inkPixels(reference, background);
        if (c.text.isEmpty()) {
            EXPECT_EQ(drawn, 0);
            continue;
        }
        // Makes sure that the reference itself has text in it. With an expected count of 0 the
        // comparison below would accept a control that draws nothing.
        EXPECT_GT(expected, 20);
        // The tolerance is a quarter of the expected ink, rounded down: for 200 pixels, 150 to 250
        // pass. It leaves room for small differences in how the control places its text.
        EXPECT_NEAR(drawn, expected, expected / 4) << "ink in the screenshot against the render";
    }
}
