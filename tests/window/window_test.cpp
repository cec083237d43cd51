// SPDX-License-Identifier: MIT
// The main window: its stored layout, the keyboard, resizing, and how it shows errors.
#include "chart/widget/chart_view.h"
#include "test_support.h"
#include "window/app/translations.h"
#include "window/form/bit_btn.h"
#include "window/form/unit1.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// Drives the shown form through key events sent to whichever widget has the focus, then judges the
// outcome by the focus, the texts, the point counts and the form's visibility. ShownForm::SetUp
// waits for the window to be active, since there is no focus widget to send keys to before that.
// The recorder is declared before the form in ShownForm, so it is in place while the form is built
// and outlives it.
class WindowTest : public ShownForm {
protected:
    // A key pressed and released where the focus is, as the keyboard delivers it.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The target is looked up at each call, so a row of presses follows the focus from control
        // to control.
        QWidget* target = QApplication::focusWidget();
        // A failed ASSERT returns from this helper, not from the test that called it.
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }
    // Sends a character with its own text, so 'c' and 'C' arrive as different letters without a
    // modifier being named.
    void Type(char c) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c);
    }

    QWidget* Focus() const { return QApplication::focusWidget(); }
    // Closing hides the form while the fixture's unique_ptr keeps the object, so a test can still
    // read the series after a close.
    bool Closed() const { return !form->isVisible(); }

    std::size_t Points(const chart::TLineSeries* series) const { return series->Count(); }
};

// --- The stored layout -----------------------------------------------------------------------

TEST_F(WindowTest, IsForm1WithItsCaptionPlaceAndSize) {
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "Form1");
    EXPECT_EQ(window::Form1, form.get());
    // The outer frame stands at the stored place with the stored size; the client area gives
    // way to the frame that the window system adds (2 pixels each side here).
    EXPECT_TRUE(WaitFor([this] { return form->frameGeometry() == QRect(192, 114, 870, 580); }))
        << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    // Read after the wait above, because the margins count only once the frame is there. With 2
    // pixels on each side the client area is 870 - 4 = 866 by 580 - 4 = 576.
    const QMargins frame = form->windowHandle()->frameMargins();
    EXPECT_EQ(form->size(), QSize(870, 580).shrunkBy(frame));
}

TEST_F(WindowTest, ControlsStandAtTheirStoredPlacesWithTheirTextsAndFonts) {
    for (const ControlCase& c : kStoredControls) {
        SCOPED_TRACE(c.name);
        auto* control = form->findChild<QWidget*>(c.name);
        // Ends the test on a missing control, as the checks below dereference the pointer.
        ASSERT_NE(control, nullptr);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // A label grows from its stored corner to the size of its caption in the face
            // found; the height is that of the stored caption, the width the face's own.
            EXPECT_EQ(label->pos(), c.geometry.topLeft());
            EXPECT_EQ(label->size(), window::CaptionSize(label->font(), label->text()));
            EXPECT_EQ(label->height(), c.geometry.height());
        } else {
            EXPECT_EQ(control->geometry(), c.geometry);
        }
        // All controls are children of the scrolled widget, so their geometry is in content
        // coordinates and stays the same when the content scrolls.
        EXPECT_EQ(control->parentWidget(), form->scrollBox()->widget());
        // Chart1 has a null text and a pixel height of 0 in the table, so its row ends here,
        // before the text and font checks.
        if (!c.text) {
            continue;
        }
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
            EXPECT_TRUE(label->autoFillBackground()) << "labels are opaque";
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            text = edit->text();
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            text = button->text();
        }
        // The table holds UTF-8 bytes, Cyrillic included. The "&" of "&Close" stays in the
        // comparison, because text() returns the mnemonic mark too.
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        // QFontInfo tells about the font that was matched, not the one requested, so a substituted
        // size or face fails here.
        EXPECT_EQ(QFontInfo(control->font()).pixelSize(), c.pixelHeight);
        // The face asked for is installed and has the Cyrillic letters of the captions.
        EXPECT_EQ(QFontInfo(control->font()).family(), control->font().families().value(0));
        const QFontMetrics metrics(control->font());
        for (const QChar ch : text) {
            // The ampersand marks the mnemonic and is not drawn as a letter, so the face need not
            // have it for the caption.
            if (ch != u'&') {
                EXPECT_TRUE(metrics.inFont(ch)) << QString(ch).toStdString();
            }
        }
    }
    // The form's public members must be the very objects that a lookup by name finds, since tests
    // use both ways to reach a control.
    EXPECT_EQ(dynamic_cast<chart::TChartView*>(form->findChild<QWidget*>("Chart1")), form->Chart1);
    EXPECT_EQ(form->Edit1, form->findChild<QLineEdit*>("Edit1"));
    EXPECT_EQ(form->BitBtn1, form->findChild<QPushButton*>("BitBtn1"));
}

TEST_F(WindowTest, NoTwoControlsOverlapAndTheyAllFitTheScrolledArea) {
    const QList<QWidget*> controls = {form->Label1,  form->Label2, form->Label3, form->Edit1,
                                      form->Edit2,   form->Edit3,  form->Edit4,  form->Chart1,
                                      form->Button1, form->BitBtn1};
    // A null rectangle united with another gives the other, so the first control alone sets the
    // starting extent.
    QRect extent;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        extent |= controls[i]->geometry();
        // Starting at i + 1 compares each pair once and no control with itself: 10 controls give
        // 45 pairs.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->objectName().toStdString() << " "
                << controls[j]->objectName().toStdString();
        }
    }
    // QRect's bottomRight() is the last pixel inside, hence the added (1, 1). Chart1 and BitBtn1
    // both end at 16 + 825 = 624 + 217 = 841, and the buttons end at 472 + 57 = 529.
    EXPECT_EQ(extent.bottomRight() + QPoint(1, 1), QPoint(841, 529));
    // The scrolled widget ends exactly at the last control, with no margin, which is why 841 by
    // 529 is the size at which scroll bars stop being needed.
    EXPECT_EQ(form->scrollBox()->widget()->size(), QSize(841, 529));
}

TEST_F(WindowTest, EveryCaptionFitsInsideItsControl) {
    ExpectEveryCaptionFits(*form);
}

// The close button's picture stands left of its caption, 4 pixels from it, and the two are
// centred together in the button.
TEST_F(WindowTest, CloseButtonShowsItsPictureLeftOfTheCaptionBothCentred) {
    window::TBitBtn* button = form->BitBtn1;
    ASSERT_FALSE(button->icon().isNull());
    // QIcon may give a smaller pixmap than asked for, so the exact size shows that the picture has
    // its full 18 pixels.
    EXPECT_EQ(button->icon().pixmap(18, 18).size(), QSize(18, 18));
    const QRect glyph = button->glyphRect();
    const QRect caption = button->captionRect();
    EXPECT_EQ(glyph.size(), QSize(18, 18));
    // right() is the last column of the picture, so the 1 is taken off to count the empty columns:
    // a picture ending at column 67 and a caption starting at 72 leave 72 - 67 - 1 = 4.
    EXPECT_EQ(caption.left() - glyph.right() - 1, 4);
    // Compares the free columns left of the picture with those right of the caption. One pixel of
    // difference is allowed, since an odd remainder cannot be split evenly.
    EXPECT_LE(std::abs(glyph.left() - (button->width() - 1 - caption.right())), 1);
    EXPECT_LE(std::abs(glyph.center().y() - button->height() / 2), 1);

    // What is painted: the exit sign's green inside the picture's rectangle, the caption's
    // ink right of the 4 empty columns.
    const QImage image = button->grab().toImage();
    // The bounds start inverted, so the first matching pixel sets both ends. If nothing matches,
    // they keep values that fail the checks below.
    int greenLeft = image.width(), greenRight = -1, inkLeft = image.width(), inkRight = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Strong green with little red and blue picks the sign and leaves out greys and white,
            // whose three channels are about equal.
            if (c.green() > 120 && c.red() < 60 && c.blue() < 60) {
                greenLeft = std::min(greenLeft, x);
                greenRight = std::max(greenRight, x);
            } else if (x > glyph.right() && c.lightness() < 60) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        }
    }
    EXPECT_EQ(greenLeft, glyph.left() + 4); // the sign's green spans columns 4 to 13
    EXPECT_EQ(greenRight, glyph.left() + 13);
    EXPECT_GE(inkLeft, caption.left()); // the room between picture and caption is empty
    // The first letter may begin a little inside its box, so up to 3 columns of side bearing are
    // accepted.
    EXPECT_LE(inkLeft, caption.left() + 3);
    EXPECT_LE(inkRight, caption.right());
}

TEST_F(WindowTest, Chart1ShowsTheWindowsChartWithItsFourSeriesInOrder) {
    chart::TChart& chart = form->chart1Model();
    // An ASSERT, since the indexes 0 to 3 used below need four series.
    ASSERT_EQ(chart.SeriesCount(), 4u);
    // Addresses are compared: the form's members point into the chart's own series, so points
    // added through one are seen through the other.
    EXPECT_EQ(form->Series1, &chart.Series(0));
    EXPECT_EQ(form->Series2, &chart.Series(1));
    EXPECT_EQ(form->Series3, &chart.Series(2));
    EXPECT_EQ(form->Series4, &chart.Series(3));
    EXPECT_EQ(form->Series1->Name(), "Series1");
    EXPECT_EQ(form->Series4->Name(), "Series4");
    for (std::size_t i = 0; i < 4; ++i) {
        // Nothing is drawn before the first run. Other tests rely on this when they take a count
        // of 0 as proof that no run took place.
        EXPECT_EQ(chart.Series(i).Count(), 0u);
    }
}

// --- Start and focus ----------------------------------------------------------------------

TEST_F(WindowTest, StartsWithTheDefaultsAndEdit1FocusedWithItsTextSelected) {
    EXPECT_EQ(form->Edit1->text(), "1");
    EXPECT_EQ(form->Edit2->text(), "4");
    EXPECT_EQ(form->Edit3->text(), "2");
    EXPECT_EQ(form->Edit4->text(), "500");
    EXPECT_EQ(Focus(), form->Edit1);
    // With the text selected, the first typed character replaces the default instead of joining
    // it.
    EXPECT_EQ(form->Edit1->selectedText(), "1");
}

TEST_F(WindowTest, TabCyclesThroughTheEditsAndButtonsSkippingTheChart) {
    // The focus starts on Edit1, so the cycle begins with Edit2 and ends on Edit1. The second
    // round shows that the wrap leads into the same order again.
    const QList<QWidget*> cycle = {form->Edit2,   form->Edit3,   form->Edit4,
                                   form->Button1, form->BitBtn1, form->Edit1};
    for (int round = 0; round < 2; ++round) {
        for (QWidget* next : cycle) {
            Press(Qt::Key_Tab);
            // Stops at the first wrong step, because the following presses would start from the
            // wrong control.
            ASSERT_EQ(Focus(), next) << next->objectName().toStdString();
            if (auto* edit = qobject_cast<QLineEdit*>(next)) {
                EXPECT_EQ(edit->selectedText(), edit->text());
            }
        }
    }
    // The two rounds ended on Edit1, so the first step back already tests the wrap, from Edit1 to
    // BitBtn1.
    const QList<QWidget*> back = {form->BitBtn1, form->Button1, form->Edit4,
                                  form->Edit3,   form->Edit2,   form->Edit1};
    for (QWidget* previous : back) {
        // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(Focus(), previous) << previous->objectName().toStdString();
        if (auto* edit = qobject_cast<QLineEdit*>(previous)) {
            EXPECT_EQ(edit->selectedText(), edit->text());
        }
    }
}

TEST_F(WindowTest, AClickDoesNotFocusTheChartAndPutsTheCaretWhereAnEditIsClicked) {
    // Gives the focus to a control other than the chart first, so that a click that moved it would
    // show.
    form->Edit2->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(form->Chart1, Qt::LeftButton, {}, QPoint(400, 150));
    EXPECT_EQ(Focus(), form->Edit2);
    // NoFocus keeps Tab and clicks away but not setFocus(), so the chart can still be focused by
    // code, as the arrow key and close key tests need.
    EXPECT_EQ(form->Chart1->focusPolicy(), Qt::NoFocus);

    QLineEdit* edit = form->Edit4;
    // Puts the caret between "5" and "0" of "500" only to read where it is drawn. This gives a
    // click point that holds for the installed font.
    edit->setCursorPosition(1);
    const QPoint between5And0 = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    // Moves the caret away to the end, so that position 1 afterwards can come only from the click.
    edit->setCursorPosition(3);
    QTest::mouseClick(edit, Qt::LeftButton, {}, between5And0);
    EXPECT_EQ(Focus(), edit);
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), 1);
}

// --- The keyboard table ------------------------------------------------------------------------

TEST_F(WindowTest, EnterOnButton1RunsTheSolveCommand) {
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        // Empties the series between the two presses, so the 501 points counted below come from
        // the press just made.
        form->Series1->Clear();
        form->Button1->setFocus(Qt::TabFocusReason);
        Press(enter);
        // 500 grid steps in Edit4 have 501 nodes, both ends included. Series2 is not cleared by
        // the test, yet has 501 after the second press too, so a run empties it first.
        EXPECT_EQ(Points(form->Series1), 501u);
        EXPECT_EQ(Points(form->Series2), 501u);
        EXPECT_FALSE(Closed());
    }
    // Series3 is not emptied by a run: two runs leave 2 x 501 = 1002 points.
    EXPECT_EQ(Points(form->Series3), 1002u);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WindowTest, SpaceOnButton1RunsTheSolveCommand) {
    form->Button1->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    EXPECT_EQ(Points(form->Series1), 501u);
    EXPECT_FALSE(Closed());
}

// One key press that must close the window. The name becomes part of the test's name, so it must
// be unique and made of letters and digits; focus is the object name of the control that gets the
// key.
struct CloseKeyCase {
    const char* name;
    const char* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of its type.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const CloseKeyCase& c, std::ostream* os) {
    *os << c.name;
}

// WindowTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CloseKeys : public WindowTest, public testing::WithParamInterface<CloseKeyCase> {};

TEST_P(CloseKeys, CloseTheWindow) {
    const CloseKeyCase& c = GetParam();
    auto* control = form->findChild<QWidget*>(c.focus);
    control->setFocus(Qt::OtherFocusReason);
    // Makes sure the key goes to the control under test. For Chart1 this also shows that
    // setFocus() works despite its NoFocus policy.
    ASSERT_EQ(Focus(), control);
    Press(c.key, c.modifiers);
    // Polled, so a close that comes only after further events counts as well.
    EXPECT_TRUE(WaitFor([this] { return Closed(); }));
    EXPECT_EQ(Points(form->Series1), 0u) << "no run";
}

// C without Alt is listed for the buttons and the chart but not for an edit box, where it is text;
// TypingCInAnEditOnlyTypesIt covers that side.
INSTANTIATE_TEST_SUITE_P(
    Keys, CloseKeys,
    testing::Values(CloseKeyCase{"EnterOnBitBtn1", "BitBtn1", Qt::Key_Return, Qt::NoModifier},
                    CloseKeyCase{"SpaceOnBitBtn1", "BitBtn1", Qt::Key_Space, Qt::NoModifier},
                    CloseKeyCase{"AltCInEdit1", "Edit1", Qt::Key_C, Qt::AltModifier},
                    CloseKeyCase{"AltCInEdit4", "Edit4", Qt::Key_C, Qt::AltModifier},
                    CloseKeyCase{"AltCOnButton1", "Button1", Qt::Key_C, Qt::AltModifier},
                    CloseKeyCase{"AltCOnChart1", "Chart1", Qt::Key_C, Qt::AltModifier},
                    CloseKeyCase{"AltShiftCInEdit1", "Edit1", Qt::Key_C,
                                 Qt::AltModifier | Qt::ShiftModifier},
                    CloseKeyCase{"AltShiftCOnButton1", "Button1", Qt::Key_C,
                                 Qt::AltModifier | Qt::ShiftModifier},
                    CloseKeyCase{"COnButton1", "Button1", Qt::Key_C, Qt::NoModifier},
                    CloseKeyCase{"ShiftCOnButton1", "Button1", Qt::Key_C, Qt::ShiftModifier},
                    CloseKeyCase{"COnBitBtn1", "BitBtn1", Qt::Key_C, Qt::NoModifier},
                    CloseKeyCase{"COnChart1", "Chart1", Qt::Key_C, Qt::NoModifier},
                    CloseKeyCase{"AltF4InEdit2", "Edit2", Qt::Key_F4, Qt::AltModifier},
                    CloseKeyCase{"AltF4OnButton1", "Button1", Qt::Key_F4, Qt::AltModifier}),
    [](const testing::TestParamInfo<CloseKeyCase>& info) { return info.param.name; });

TEST_F(WindowTest, TypingCInAnEditOnlyTypesIt) {
    form->Edit3->setFocus(Qt::TabFocusReason); // "2", selected
    // The first letter replaces the selected "2" and the second follows it, which gives "cC" and
    // not "2cC".
    Type('c');
    Type('C');
    EXPECT_EQ(form->Edit3->text(), "cC");
    EXPECT_FALSE(Closed());
    EXPECT_EQ(Focus(), form->Edit3);
}

TEST_F(WindowTest, TheClickOfBitBtn1ClosesTheWindowWithoutARun) {
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    // Checked without a wait: the click closes the window before mouseClick returns.
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Points(form->Series1), 0u);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WindowTest, EnterInAnEditOrOnTheChartAndEscapeAnywhereDoNothing) {
    const QList<QWidget*> places = {form->Edit1,  form->Edit2,   form->Edit3,  form->Edit4,
                                    form->Chart1, form->Button1, form->BitBtn1};
    for (QWidget* place : places) {
        SCOPED_TRACE(place->objectName().toStdString());
        place->setFocus(Qt::OtherFocusReason);
        // Enter is left out for the buttons, where it runs the solve command or closes the window.
        // Escape is pressed on all seven controls.
        if (qobject_cast<QPushButton*>(place) == nullptr) {
            Press(Qt::Key_Return);
            Press(Qt::Key_Enter);
        }
        Press(Qt::Key_Escape);
        EXPECT_EQ(Focus(), place);
        EXPECT_FALSE(Closed());
    }
    // Checked once after the loop, since a run started from any of the places would have left
    // points.
    EXPECT_EQ(Points(form->Series1), 0u);
    EXPECT_EQ(form->Edit1->text(), "1");
    EXPECT_EQ(form->Edit4->text(), "500");
    EXPECT_TRUE(boxes.boxes.empty());
}

// One arrow press on a button: from and to are the object names of the controls that have the
// focus before and after it.
struct ArrowCase {
    const char* from;
    Qt::Key key;
    const char* to;
};

void PrintTo(const ArrowCase& c, std::ostream* os) {
    *os << c.from << " " << QKeySequence(c.key).toString().toStdString() << " -> " << c.to;
}

// Takes the parameter interface beside WindowTest for the same reason as CloseKeys.
class ArrowKeys : public WindowTest, public testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowKeys, OnAButtonMoveThroughTheTabOrderWithTheChartIncluded) {
    const ArrowCase& c = GetParam();
    form->findChild<QWidget*>(c.from)->setFocus(Qt::OtherFocusReason);
    Press(c.key);
    // Guards the next check, which dereferences the focus widget.
    ASSERT_NE(Focus(), nullptr);
    EXPECT_EQ(Focus()->objectName(), c.to);
    // Applies to the steps from BitBtn1 to Edit1: an edit box entered by an arrow has its text
    // selected, as after Tab.
    if (auto* edit = qobject_cast<QLineEdit*>(Focus())) {
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
}

// Builds names such as "Button1Left". The text of PrintTo will not do, since test names cannot
// hold its blanks and arrow.
std::string ArrowCaseName(const testing::TestParamInfo<ArrowCase>& info) {
    const char* const keys[] = {"Left", "Up", "Right", "Down"};
    // Qt numbers the keys Left, Up, Right, Down in a row, so the difference is the index: Key_Left
    // gives 0 and Key_Down gives 3. The array must keep that order.
    return std::string(info.param.from) + keys[info.param.key - Qt::Key_Left];
}

// Left and Up step back, Right and Down step forward. Chart1 comes before Button1 here, while
// Shift+Tab from Button1 skips it, and BitBtn1 wraps to Edit1.
INSTANTIATE_TEST_SUITE_P(Keys, ArrowKeys,
                         testing::Values(ArrowCase{"Button1", Qt::Key_Left, "Chart1"},
                                         ArrowCase{"Button1", Qt::Key_Up, "Chart1"},
                                         ArrowCase{"Button1", Qt::Key_Right, "BitBtn1"},
                                         ArrowCase{"Button1", Qt::Key_Down, "BitBtn1"},
                                         ArrowCase{"BitBtn1", Qt::Key_Left, "Button1"},
                                         ArrowCase{"BitBtn1", Qt::Key_Up, "Button1"},
                                         ArrowCase{"BitBtn1", Qt::Key_Right, "Edit1"},
                                         ArrowCase{"BitBtn1", Qt::Key_Down, "Edit1"}),
                         ArrowCaseName);

TEST_F(WindowTest, TheChartReachedByAnArrowKeepsTheFocusUntilTab) {
    form->resize(500, 300); // scroll bars, which the arrow keys must not move
    // Without visible bars there would be nothing to scroll, and the unchanged values below would
    // prove nothing.
    ASSERT_TRUE(WaitFor([this] { return form->scrollBox()->verticalScrollBar()->isVisible(); }));
    form->Button1->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Left);
    ASSERT_EQ(Focus(), form->Chart1);
    // Read after the chart has the focus, because gaining the focus may itself scroll the content.
    const int h = form->scrollBox()->horizontalScrollBar()->value();
    const int v = form->scrollBox()->verticalScrollBar()->value();
    for (const Qt::Key arrow : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        Press(arrow);
        EXPECT_EQ(Focus(), form->Chart1);
    }
    EXPECT_EQ(form->scrollBox()->horizontalScrollBar()->value(), h);
    EXPECT_EQ(form->scrollBox()->verticalScrollBar()->value(), v);
    // Leaving the chart shows its place in the order: Tab goes on to Button1, and Shift+Tab, tried
    // below, goes back to Edit4.
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), form->Button1);
    form->Button1->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Left);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), form->Edit4);
}

TEST_F(WindowTest, ArrowKeysInAnEditMoveTheCaret) {
    form->Edit4->setFocus(Qt::TabFocusReason); // "500", caret at the end
    Press(Qt::Key_Left);
    // Left takes one step from the caret's place, 3 to 2, although the whole text was selected; it
    // does not jump to the start of the selection.
    EXPECT_EQ(form->Edit4->cursorPosition(), 2);
    Press(Qt::Key_Left);
    Press(Qt::Key_Right);
    // Left goes from 2 to 1 and Right back to 2, so both directions are seen to move by one.
    EXPECT_EQ(form->Edit4->cursorPosition(), 2);
    // Up and Down move the caret as Left and Right do.
    Press(Qt::Key_Up);
    EXPECT_EQ(form->Edit4->cursorPosition(), 1);
    Press(Qt::Key_Down);
    EXPECT_EQ(form->Edit4->cursorPosition(), 2);
    EXPECT_EQ(Focus(), form->Edit4);
}

TEST_F(WindowTest, NoKeyScrollsTheContent) {
    form->resize(500, 300);
    QScrollArea* box = form->scrollBox();
    ASSERT_TRUE(WaitFor([box] { return box->verticalScrollBar()->isVisible(); }));
    // Pairs a control with a key that a scroll area would otherwise use to scroll, for edit boxes,
    // a button and the chart alike.
    const struct {
        QWidget* control;
        Qt::Key key;
    } cases[] = {
        {form->Edit1, Qt::Key_Down},       {form->Edit1, Qt::Key_Up},
        {form->Edit1, Qt::Key_PageDown},   {form->Edit2, Qt::Key_PageUp},
        {form->Button1, Qt::Key_PageDown}, {form->Chart1, Qt::Key_PageDown},
        {form->Chart1, Qt::Key_Down},      {form->Chart1, Qt::Key_Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.control->objectName().toStdString() << " key " << c.key);
        c.control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitFor([&] { return Focus() == c.control; }));
        // The base values are taken after the focus has moved, since the scroll area brings a
        // focused control into view and so may scroll by itself.
        const int vertical = box->verticalScrollBar()->value();
        const int horizontal = box->horizontalScrollBar()->value();
        Press(c.key);
        EXPECT_EQ(box->verticalScrollBar()->value(), vertical);
        EXPECT_EQ(box->horizontalScrollBar()->value(), horizontal);
    }
}

// --- Resizing ------------------------------------------------------------------------------

TEST_F(WindowTest, ScrollBarsAppearOnlyWhileTheClientAreaIsSmallerThanTheControls) {
    QScrollArea* box = form->scrollBox();
    // Gives the visibility of the horizontal bar first and the vertical bar second, the order in
    // which the table lists them.
    const auto bars = [box] {
        return std::pair(box->horizontalScrollBar()->isVisible(),
                         box->verticalScrollBar()->isVisible());
    };
    struct SizeCase {
        QSize size;
        bool horizontal;
        bool vertical;
    };
    // 841 by 529 is the exact fit and shows no bar. One pixel less in one direction, 840 or 528,
    // brings that direction's bar alone when the other has room to spare. The last size repeats
    // the first, to show that the bars go away again after a small window.
    const SizeCase sizes[] = {
        {{870, 580}, false, false}, {{600, 400}, true, true},   {{841, 529}, false, false},
        {{840, 700}, true, false},  {{1000, 528}, false, true}, {{1600, 1000}, false, false},
        {{120, 80}, true, true},    {{870, 580}, false, false},
    };
    for (const SizeCase& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.size.width() << "x" << s.size.height());
        form->resize(s.size);
        // resize() sets the client area without the frame, so size() is what to compare. The wait
        // gives the window system time to apply it.
        EXPECT_TRUE(WaitFor([&] { return form->size() == s.size; }));
        EXPECT_TRUE(WaitFor([&] { return bars() == std::pair(s.horizontal, s.vertical); }));
        // The controls never move or change size.
        EXPECT_EQ(form->Chart1->geometry(), QRect(16, 104, 825, 353));
        EXPECT_EQ(form->BitBtn1->geometry(), QRect(624, 472, 217, 57));
        EXPECT_EQ(box->widget()->size(), QSize(841, 529));
    }
    // No minimum size holds the window open, which is what lets it shrink to 120 by 80 above.
    EXPECT_EQ(form->minimumSize(), QSize(0, 0));
}

TEST_F(WindowTest, ScrollBarsScrollTheWholeContentAndFollowTheFocus) {
    form->resize(400, 300);
    QScrollArea* box = form->scrollBox();
    ASSERT_TRUE(WaitFor([box] { return box->horizontalScrollBar()->isVisible(); }));
    EXPECT_EQ(box->widget()->pos(), QPoint(0, 0));
    form->BitBtn1->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(WaitFor([&] {
        // The content's position is the scroll offset with its sign turned, so negating it gives
        // the visible part in content coordinates: a position of (-300, -200) shows the area from
        // (300, 200) on.
        const QRect shown(-box->widget()->pos(), box->viewport()->size());
        return shown.contains(form->BitBtn1->geometry());
    }));
    // BitBtn1 starts at (624, 472), outside a client area of 400 by 300 in both directions, so
    // both bars must have moved.
    EXPECT_GT(box->horizontalScrollBar()->value(), 0);
    EXPECT_GT(box->verticalScrollBar()->value(), 0);
    EXPECT_EQ(form->BitBtn1->geometry(), QRect(624, 472, 217, 57));
}

// --- Long texts ------------------------------------------------------------------------------

struct LongTextCase {
    const char* name;
    int blanks; // blanks before "2" in Edit1
};

void PrintTo(const LongTextCase& c, std::ostream* os) {
    *os << c.name;
}

class LongTexts : public WindowTest, public testing::WithParamInterface<LongTextCase> {};

// Any text of any length can be typed or pasted, and the solve command reads all of it.
TEST_P(LongTexts, AreKeptWholeAndReadWhole) {
    // The digit stands last on purpose. If the text were cut, the digit would be the first thing
    // lost and the run could not read a 2.
    const QString text = QString(GetParam().blanks, u' ') + u'2';
    form->Edit1->setText(text);
    EXPECT_EQ(form->Edit1->text().size(), text.size());
    form->Button1->click();
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_EQ(Points(form->Series1), 501u);
    // The first node is the start of the interval, so 2.0 here shows that Edit1 was read through
    // to its last character.
    EXPECT_DOUBLE_EQ(form->Series1->XValue(0), 2.0);

    // Typed (inserted where the caret is) and pasted alike.
    form->Edit2->setFocus(Qt::TabFocusReason);
    // Tab selected the "4", and insert() replaces a selection, so the new length equals that of
    // text, blanks + 1.
    form->Edit2->insert(QString(GetParam().blanks, u' ') + u'5');
    EXPECT_EQ(form->Edit2->text().size(), text.size());
    QApplication::clipboard()->setText(text);
    form->Edit3->setFocus(Qt::TabFocusReason);
    // The paste likewise replaces the selected "2", so the result is the clipboard text alone.
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Edit3->text(), text);
}

// The first three cases lie around 32767, the default maximum length of a QLineEdit, which would
// cut the longer texts. The other two go far beyond it.
INSTANTIATE_TEST_SUITE_P(
    Edits, LongTexts,
    testing::Values(LongTextCase{"Below32767", 32765}, LongTextCase{"Exactly32767", 32766},
                    LongTextCase{"Above32767", 32767}, LongTextCase{"Blanks40000", 40000},
                    LongTextCase{"Blanks1000000", 1000000}),
    [](const testing::TestParamInfo<LongTextCase>& info) { return info.param.name; });

TEST_F(WindowTest, TheInvalidTailOfALongTextIsReportedWithTheWholeText) {
    // 2 + 40000 + 1 = 40003 characters, of which only the last is wrong. A shortened text would be
    // a valid 1.0 and bring no box.
    const QString text = QStringLiteral("1.") + QString(40000, u'0') + u'x';
    form->Edit1->setText(text);
    form->Button1->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              u'\'' + text + QStringLiteral("' is not a valid floating point value."));
    // The text is converted before the first point is added, so a bad one leaves the chart empty.
    EXPECT_EQ(Points(form->Series1), 0u);
}

// --- Start states ------------------------------------------------------------------------------

class StartStates : public testing::TestWithParam<Qt::WindowState> {};

// Started maximised or minimised, the window comes back to the stored frame when it is
// restored, with Edit1 focused and its text selected.
TEST_P(StartStates, RestoreToTheStoredFrameWithEdit1Focused) {
    // The test builds its own form instead of using ShownForm, because the state has to be set
    // before the first show(). The recorder comes first so that it outlives the form.
    RecordingPresenter boxes;
    window::TForm1 form;
    form.setWindowState(GetParam());
    form.show();
    EXPECT_TRUE(WaitFor([&] { return form.windowState() == GetParam(); }));
    if (GetParam() == Qt::WindowMaximized) {
        // Maximised, the outer frame fills the part of the screen that the desktop leaves for
        // windows.
        EXPECT_TRUE(
            WaitFor([&] { return form.frameGeometry() == form.screen()->availableGeometry(); }));
        // The controls stay at their places at the top left; the rest is empty.
        EXPECT_EQ(form.Chart1->geometry(), QRect(16, 104, 825, 353));
        EXPECT_EQ(form.scrollBox()->widget()->pos(), QPoint(0, 0));
    }
    form.setWindowState(Qt::WindowNoState);
    // A window restored from the minimised state need not be active, and the focus check below
    // needs an active window.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(WaitFor([&] { return form.frameGeometry() == QRect(192, 114, 870, 580); }))
        << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
        << form.frameGeometry().width() << "x" << form.frameGeometry().height();
    EXPECT_EQ(QApplication::focusWidget(), form.Edit1);
    EXPECT_EQ(form.Edit1->selectedText(), "1");
}

INSTANTIATE_TEST_SUITE_P(Window, StartStates,
                         testing::Values(Qt::WindowNoState, Qt::WindowMaximized,
                                         Qt::WindowMinimized),
                         [](const testing::TestParamInfo<Qt::WindowState>& info) {
                             // The names have to be spelled out here, since the parameter is a
                             // plain enum value without a name of its own.
                             return info.param == Qt::WindowMaximized   ? "Maximized"
                                    : info.param == Qt::WindowMinimized ? "Minimized"
                                                                        : "Normal";
                         });

// --- Errors --------------------------------------------------------------------------------

TEST_F(WindowTest, ABadTextShowsOneErrorBoxAndLeavesTextsAndChartAsTheyWere) {
    form->Button1->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Return);
    // A good run comes first, so that there are points which the failed run could lose.
    ASSERT_EQ(Points(form->Series1), 501u);

    // The blank after the digit is what makes the integer invalid.
    form->Edit3->setText("2 ");
    form->Button1->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Return);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, QCoreApplication::applicationName());
    EXPECT_EQ(boxes.boxes[0].text, "'2 ' is not a valid integer value.");
    EXPECT_EQ(form->Edit1->text(), "1");
    EXPECT_EQ(form->Edit3->text(), "2 ");
    // A run empties Series1 before it draws, so the 501 points still there show that the texts are
    // converted before anything is cleared.
    EXPECT_EQ(Points(form->Series1), 501u);
    // Series3 gathers points over runs, so a second run that got as far as drawing would have
    // raised this count.
    EXPECT_EQ(Points(form->Series3), 501u);
    EXPECT_EQ(Focus(), form->Button1);
    EXPECT_FALSE(Closed());
}

TEST_F(WindowTest, AFaultInsideARunKeepsThePointsAddedBeforeIt) {
    form->Edit1->setText("0"); // the node x = 0, then 0 / 0
    form->Button1->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Invalid floating point operation.");
    // The point at x = 0 was added before the fault, and nothing takes it back.
    EXPECT_EQ(Points(form->Series1), 1u);
    EXPECT_EQ(Points(form->Series4), 1u);

    form->Edit1->setText("1");
    // The step is the interval over the grid count, (4 - 1) / 0.
    form->Edit4->setText("0"); // h = 3 / 0
    form->Button1->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "Floating point division by zero.");
    // Unlike a bad text, this fault comes after Series1 has been emptied, so its point from the
    // first run is gone. Series4 is not emptied and keeps its one point.
    EXPECT_EQ(Points(form->Series1), 0u);
    EXPECT_EQ(Points(form->Series4), 1u);
}

TEST_F(WindowTest, ASecondRunAfterAnErrorRunsAsUsual) {
    // The "x" makes the text invalid whichever decimal separator is in force.
    form->Edit2->setText("4,0x");
    form->Button1->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "'4,0x' is not a valid floating point value.");
    form->Edit2->setText("4");
    form->Button1->click();
    // Still the one box of the failed run: the second run adds none.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(Points(form->Series1), 501u);
    // Index 500 is the last of 501 points. It belongs to this run only because the failed run
    // added nothing to Series3.
    EXPECT_DOUBLE_EQ(form->Series3->YValue(500), 8.0);
}

// After a run started by a key or a click, the focused control is given a new description
// that says what the run drew, or, before the error box comes up, that an error ended it; a
// screen reader speaks the new description of the focused control (tests/e2e/a11y_e2e.sh
// listens to it on the accessibility bus). A run started without moving the focus (a screen
// reader's press action on Button1) tells the control that has it. Each report is new by its
// number.
TEST_F(WindowTest, AfterARunTheFocusedControlTellsAScreenReaderWhatItDrew) {
    // The English texts with their plural forms.
    window::TTranslations english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Installed before the first run, since the reports are compared with their English wording.
    english.Install();
    QString atTheBox;
    // Replaces the fixture's recorder for this test, so the boxes are seen here and not in the
    // boxes member.
    const window::TErrorPresenter previous =
        window::SetErrorPresenter([&](const QString&, const QString&) {
            // Keeps the description as it stands at the moment the error is presented, which shows
            // later whether the report came first.
            atTheBox = QApplication::focusWidget()->accessibleDescription();
        });
    // told is the control expected to carry the report, begins and holds are parts of its text,
    // and box says whether the run ends in an error box.
    struct TCase {
        const char* name;
        std::function<void()> start;
        QWidget* told;
        const char* begins;
        const char* holds;
        bool box;
    };
    const auto space = [this] {
        form->Button1->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Space);
    };
    const auto click = [this] { QTest::mouseClick(form->Button1, Qt::LeftButton); };
    // As a screen reader presses Button1, the focus staying on `focus`.
    const auto pressFrom = [this](QWidget* focus) {
        // The returned function copies the focus pointer, as pressFrom has returned by the time it
        // runs.
        return [this, focus] {
            focus->setFocus(Qt::TabFocusReason);
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(form->Button1);
            ASSERT_NE(button, nullptr);
            ASSERT_NE(button->actionInterface(), nullptr);
            // Kept to detect the new report. The run number makes each report differ from the one
            // before, even when two runs draw the same.
            const QString before = focus->accessibleDescription();
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // The press may come as an animated click.
            EXPECT_TRUE(WaitFor([&] { return focus->accessibleDescription() != before; }));
        };
    };
    // The order matters: the cases share one form, so the run numbers count from 1 to 5 and each
    // case starts with the texts the last one left. "press from Close" fails because 700 and 720
    // are still in the edit boxes.
    const TCase cases[] = {
        {"space", space, form->Button1,
         "Run 1 done. Series1: 501 points, X from 1 to 4, Y from 2 to 8.030001",
         "; Series2: 501 points, X from 1 to 4, Y from 2.7182818 to 54.26537.", false},
        {"click", click, form->Button1, "Run 2 done. Series1: 501 points, X from 1 to 4",
         "Series2: 501", false},
        {"overflow",
         [&] {
             // The step is (720 - 700) / 500 = 0.04, so the 246 points kept before the fault end
             // at 700 + 245 x 0.04 = 709.8.
             form->Edit1->setText("700");
             form->Edit2->setText("720");
             click();
         },
         form->Button1, "Run 3 ended with an error. Series1: 246 points, X from 700 to",
         "Series2: 246 points", true},
        {"press from Close", pressFrom(form->BitBtn1), form->BitBtn1,
         "Run 4 ended with an error. Series1: 246 points", "Series2: 246 points", true},
        {"press from an edit box",
         [&] {
             form->Edit1->setText("1");
             form->Edit2->setText("4");
             // pressFrom only builds the function; the second pair of parentheses calls it.
             pressFrom(form->Edit3)();
         },
         form->Edit3, "Run 5 done. Series1: 501 points, X from 1 to 4", "Series2: 501", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each start, so a case without a box compares with an empty text and not
        // with the last error's report.
        atTheBox.clear();
        c.start();
        EXPECT_EQ(Focus(), c.told);
        const QString now = c.told->accessibleDescription();
        EXPECT_TRUE(now.startsWith(c.begins)) << now.toStdString();
        EXPECT_TRUE(now.contains(c.holds)) << now.toStdString();
        // Told before the box where there is one.
        EXPECT_EQ(atTheBox, c.box ? now : QString());
    }
    // The presenter refers to locals of this test, so it must be taken out before they go.
    window::SetErrorPresenter(previous);
}

// The real box: titled with the application title, the critical icon, one OK button; Enter
// dismisses it and the focus goes back where it was.
TEST_F(WindowTest, AfterOkTheFocusReturnsToTheControlThatHadIt) {
    // Takes the fixture's recorder out until the end of the test, so the message box really opens.
    RealBoxes real;
    form->Edit1->setText("x");
    form->Button1->setFocus(Qt::TabFocusReason);
    SeenBox seen;
    // Must be set up before the key press: the box runs its own loop inside Press, which returns
    // only once the box has been answered. The poll writes into seen, which therefore has to stay
    // alive meanwhile.
    AnswerNextBoxWithEnter(seen);
    Press(Qt::Key_Space);
    ASSERT_TRUE(seen.seen);
    ExpectErrorBox(seen, "'x' is not a valid floating point value.");
    // Polled, since the window may become active again only some events after the box has closed.
    EXPECT_TRUE(WaitFor([this] { return Focus() == form->Button1; }));
    EXPECT_EQ(form->Edit1->text(), "x");

    // With the focus in an edit box (the run started from elsewhere), the box gives it back
    // with the selection it had.
    form->Edit3->setFocus(Qt::TabFocusReason);
    // A fresh record, so its seen flag can be set only by the second box.
    SeenBox second;
    AnswerNextBoxWithEnter(second);
    // click() does not move the focus, so Edit3 still has it when the box opens. Edit1 still holds
    // "x", which makes this run fail too.
    form->Button1->click();
    ASSERT_TRUE(second.seen);
    EXPECT_TRUE(WaitFor([this] { return Focus() == form->Edit3; }));
    EXPECT_EQ(form->Edit3->selectedText(), "2");
    EXPECT_FALSE(Closed());
}

// The run is synchronous: a close request made while it lasts is handled after it.
TEST_F(WindowTest, ACloseRequestDuringARunClosesAfterIt) {
    // Queued, so the close waits for the event loop. If the run processed events, the window would
    // already be closed when click() returns.
    QMetaObject::invokeMethod(form.get(), &QWidget::close, Qt::QueuedConnection);
    form->Button1->click();
    EXPECT_EQ(Points(form->Series1), 501u);
    EXPECT_FALSE(Closed());
    // The wait processes events, and this is when the queued close is carried out.
    EXPECT_TRUE(WaitFor([this] { return Closed(); }));
}

TEST_F(WindowTest, TakesTheDecimalSeparatorOfTheSystemAndAgainOnALocaleChange) {
    // QLocale gives the separator as a string. Its first character is taken, and a point stands in
    // if the string is empty.
    const QChar point = QLocale::system().decimalPoint().isEmpty()
                            ? QChar(u'.')
                            : QLocale::system().decimalPoint().front();
    EXPECT_EQ(form->decimalSeparator(), char32_t(point.unicode()));
    QEvent change(QEvent::LocaleChange);
    // sendEvent() delivers before it returns, so the separator can be checked at once. The system
    // locale has not changed, so the same one is expected.
    QCoreApplication::sendEvent(form.get(), &change);
    EXPECT_EQ(form->decimalSeparator(), char32_t(point.unicode()));
}

} // namespace
