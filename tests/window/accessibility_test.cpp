// SPDX-License-Identifier: MIT
// What a screen reader is told of the line edits, the checkable menu entries and the spoken
// notifications, through Qt's accessibility interfaces as the bridge to the bus asks them.
#include "chart/widget/announcer.h"
#include "window/form/line_edit_accessible.h"
#include "window/form/menu_item_accessible.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// The segment of a text at an offset, as [start, end).
struct SegmentCase {
    const char* text;
    int offset;
    QAccessible::TextBoundaryType boundary;
    int start;
    int end;
};

TEST(LineEditSegments, AreWholeAtEveryOffsetUpToTheEnd) {
    const SegmentCase cases[] = {
        // The line is the whole text, also at its end, where the caret stands after typing.
        {"500", 0, QAccessible::LineBoundary, 0, 3},
        {"500", 2, QAccessible::LineBoundary, 0, 3},
        {"500", 3, QAccessible::LineBoundary, 0, 3},
        {"chart.csv", 9, QAccessible::LineBoundary, 0, 9},
        {"1", 1, QAccessible::SentenceBoundary, 0, 1},
        // Words by Unicode's rules: the last one whole at the end.
        {"32768 65535", 0, QAccessible::WordBoundary, 0, 5},
        {"32768 65535", 5, QAccessible::WordBoundary, 5, 6},
        {"32768 65535", 8, QAccessible::WordBoundary, 6, 11},
        {"32768 65535", 11, QAccessible::WordBoundary, 6, 11},
        {"1", 1, QAccessible::WordBoundary, 0, 1},
        // Characters: none at the end.
        {"500", 2, QAccessible::CharBoundary, 2, 3},
        {"500", 3, QAccessible::CharBoundary, -1, -1},
        // Nothing in an empty text or outside the text.
        {"", 0, QAccessible::LineBoundary, -1, -1},
        {"500", 4, QAccessible::LineBoundary, -1, -1},
        {"500", -1, QAccessible::WordBoundary, -1, -1},
    };
    for (const SegmentCase& c : cases) {
        int start = 0;
        int end = 0;
        window::SegmentAt(QString::fromUtf8(c.text), c.offset, c.boundary, &start, &end);
        EXPECT_EQ(start, c.start) << c.text << " at " << c.offset << " by " << c.boundary;
        EXPECT_EQ(end, c.end) << c.text << " at " << c.offset << " by " << c.boundary;
    }
}

TEST(LineEditAccessible, EveryLineEditAnswersWithItsWholeText) {
    window::InstallLineEditAccessibility();
    QLineEdit edit(QStringLiteral("500"));
    edit.setAccessibleName(QStringLiteral("Кол-во узлов сетки"));
    edit.selectAll(); // as Tab leaves it: the caret at the end
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(iface, nullptr);
    EXPECT_NE(dynamic_cast<window::TLineEditAccessible*>(iface), nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_EQ(iface->text(QAccessible::Name), "Кол-во узлов сетки");
    EXPECT_EQ(iface->text(QAccessible::Value), "500");
    EXPECT_TRUE(iface->state().editable);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 3);
    EXPECT_EQ(text->cursorPosition(), 3);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(text->text(start, end), "500");
    EXPECT_EQ(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), "500");
    EXPECT_EQ(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end), "500");
    EXPECT_EQ(text->textBeforeOffset(2, QAccessible::CharBoundary, &start, &end), "0");
    EXPECT_EQ(text->textAfterOffset(0, QAccessible::CharBoundary, &start, &end), "0");
    EXPECT_EQ(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), "");
    // A subclass of QLineEdit, as Qt's dialogs have them, answers the same way.
    edit.setText(QStringLiteral("chart.csv"));
    EXPECT_EQ(text->textAtOffset(9, QAccessible::LineBoundary, &start, &end), "chart.csv");
    // Editing through the interface goes through the edit.
    iface->editableTextInterface()->replaceText(0, 5, QStringLiteral("run5"));
    EXPECT_EQ(edit.text(), "run5.csv");
    edit.setReadOnly(true);
    EXPECT_TRUE(iface->state().readOnly);
    iface->editableTextInterface()->deleteText(0, 4);
    EXPECT_EQ(edit.text(), "run5.csv");
}

TEST(MenuItemAccessible, CheckableEntriesSayTheirStateAndOthersStayQts) {
    window::InstallMenuItemAccessibility();
    QMenu menu;
    QAction* grid = menu.addAction(QStringLiteral("&Grid"));
    grid->setCheckable(true);
    QAction* copy = menu.addAction(QStringLiteral("&Copy picture"));
    QAccessibleInterface* menuIface = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_NE(menuIface, nullptr);
    ASSERT_EQ(menuIface->childCount(), 2);
    QAccessibleInterface* entry = menuIface->child(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(dynamic_cast<window::TCheckableMenuItemAccessible*>(entry), nullptr);
    // A menu item, so that the menu counts it among its children.
    EXPECT_EQ(entry->role(), QAccessible::MenuItem);
    EXPECT_EQ(menuIface->indexOfChild(entry), 0);
    EXPECT_EQ(entry->parent(), menuIface);
    EXPECT_EQ(entry->text(QAccessible::Name), "Grid, not checked");
    EXPECT_TRUE(entry->state().checkable);
    EXPECT_FALSE(entry->state().checked);
    grid->setChecked(true);
    EXPECT_EQ(entry->text(QAccessible::Name), "Grid");
    EXPECT_TRUE(entry->state().checked);
    QAccessibleInterface* other = menuIface->child(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dynamic_cast<window::TCheckableMenuItemAccessible*>(other), nullptr);
    EXPECT_EQ(other->text(QAccessible::Name), "Copy picture");
    (void)copy;
}

TEST(MenuItemAccessible, MnemonicsAreLeftOut) {
    EXPECT_EQ(window::WithoutMnemonic(QStringLiteral("&Grid")), "Grid");
    EXPECT_EQ(window::WithoutMnemonic(QStringLiteral("Save &data && more")), "Save data & more");
    EXPECT_EQ(window::WithoutMnemonic(QStringLiteral("Grid")), "Grid");
}

TEST(Announcer, IsANotificationNamedByWhatItSpeaksThatAppearsAnew) {
    QWidget owner;
    chart::TAnnouncer announcer(&owner);
    owner.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&announcer);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Notification);
    EXPECT_TRUE(announcer.isHidden());
    announcer.announce(QStringLiteral("Run 1 done."));
    EXPECT_EQ(iface->text(QAccessible::Name), "Run 1 done.");
    EXPECT_TRUE(announcer.isVisible());
    EXPECT_EQ(announcer.size(), QSize(0, 0));
    EXPECT_EQ(announcer.focusPolicy(), Qt::NoFocus);
    // Nothing to say: nothing changes.
    announcer.announce(QString());
    EXPECT_EQ(announcer.lastText(), "Run 1 done.");
}

} // namespace
