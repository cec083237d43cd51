// SPDX-License-Identifier: MIT
// What a screen reader reads of every line edit of the program: window::TLineEditAccessible.
//
// Qt 6.4's own interface of a line edit answers a reader's question for the line (and for the
// word) at the end of the text one character short: Orca read "500" as "50", "chart.csv" as
// "chart.cs". This one answers from the edit's text itself: the line and the sentence are the
// whole text, a word runs between the boundaries of Unicode's word rules, a character is one
// code point; selection, caret, editing and geometry as the edit has them.
#pragma once

#include <QAccessibleWidget>
#include <QString>

class QLineEdit;

namespace window {

class TLineEditAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
public:
    explicit TLineEditAccessible(QLineEdit* edit);

    // The text a reader gets: what the edit shows (its mask where it hides the text).
    QString shownText() const;

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* edit() const;
};

// The segment of `text` of the kind `boundary` that holds `offset`, as [start, end): the whole
// text for a line, sentence, paragraph or no boundary; the word between two of Unicode's word
// boundaries; one code point. An offset at the end of the text gives the last segment but for
// characters (nothing there); an empty text, or an offset outside it, gives nothing (-1, -1).
void SegmentAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary, int* start,
               int* end);

// Makes every QLineEdit of the program read through TLineEditAccessible. Called once the
// application object exists, before the first line edit is read; calling it again does
// nothing.
void InstallLineEditAccessibility();

} // namespace window
