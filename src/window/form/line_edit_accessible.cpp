// SPDX-License-Identifier: MIT
// What a screen reader reads of every line edit of the program.
#include "window/form/line_edit_accessible.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QVariant>
#include <algorithm>

namespace window {

namespace {

// Answers a screen reader's questions about a line edit from the text it shows. The installed
// factory makes the interface object for an edit; the queries for a segment at, before or after an
// offset share SegmentAt, which cuts a string into half-open ranges. They take that string from
// shownText, so offsets refer to the mask where the edit hides its text. Selection, caret and
// changes go to the QLineEdit itself. The object keeps no copy of the text, so an answer reflects
// the edit at the time of the call.
QAccessibleInterface* LineEditInterface(const QString& className, QObject* object) {
    // Qt tries the object's own class name first and then those of its base classes, so an edit of
    // a derived class can arrive here under this name too.
    if (className == QLatin1String("QLineEdit")) {
        if (auto* edit = qobject_cast<QLineEdit*>(object)) {
            return new TLineEditAccessible(edit);
        }
    }
    return nullptr;
}

int Clamped(int offset, int length) {
    return std::clamp(offset, 0, length);
}

} // namespace

void SegmentAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary, int* start,
               int* end) {
    *start = -1;
    *end = -1;
    const int length = static_cast<int>(text.size());
    if (length == 0 || offset < 0 || offset > length) {
        return;
    }
    switch (boundary) {
    case QAccessible::CharBoundary: {
        if (offset == length) {
            return;
        }
        int from = offset;
        // An offset on the second half of a surrogate pair steps back to the first, so that the
        // pair stays whole: in a text of "a", a pair and "b", offsets 1 and 2 both give [1, 3).
        if (text.at(from).isLowSurrogate() && from > 0 && text.at(from - 1).isHighSurrogate()) {
            --from;
        }
        int to = from + 1;
        if (text.at(from).isHighSurrogate() && to < length && text.at(to).isLowSurrogate()) {
            ++to;
        }
        *start = from;
        *end = to;
        return;
    }
    case QAccessible::WordBoundary: {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
        // At the end of the text: the last word.
        finder.setPosition(offset == length ? length - 1 : offset);
        // Inside a word the finder steps back to the word's start, and the end is sought from
        // there. In "one two" offset 5 goes back to 4 and on to 7, giving [4, 7); offset 3 is a
        // boundary itself and gives the space, [3, 4).
        const int from = finder.isAtBoundary() ? static_cast<int>(finder.position())
                                               : static_cast<int>(finder.toPreviousBoundary());
        finder.setPosition(from);
        const int to = static_cast<int>(finder.toNextBoundary());
        *start = std::max(0, from);
        *end = to < 0 ? length : to;
        return;
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary:
        // A line edit holds one line.
        *start = 0;
        *end = length;
        return;
    }
}

void InstallLineEditAccessibility() {
    // The initialiser of a local static runs once, so the factory is registered a single time
    // however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(LineEditInterface);
        return true;
    }();
    (void)installed;
}

TLineEditAccessible::TLineEditAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {
    // An object connected to one of these signals counts as controlled by the edit when a reader
    // asks for its relations.
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* TLineEditAccessible::edit() const {
    return static_cast<QLineEdit*>(widget());
}

QString TLineEditAccessible::shownText() const {
    // With a hidden echo mode a password of three characters is read as three mask characters, and
    // with NoEcho as an empty text.
    return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
}

QString TLineEditAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return shownText();
    }
    QString text = QAccessibleWidget::text(t);
    // An edit for which the base class finds no name is named by its placeholder, so that a reader
    // has something to say for it.
    if (t == QAccessible::Name && text.isEmpty()) {
        text = edit()->placeholderText();
    }
    return text;
}

void TLineEditAccessible::setText(QAccessible::Text t, const QString& text) {
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // QLineEdit's setText() changes a read-only edit too, as that flag only stops the user; the
    // refusal has to be made here.
    if (!edit()->isReadOnly()) {
        edit()->setText(text);
    }
}

QAccessible::State TLineEditAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (edit()->isReadOnly()) {
        state.readOnly = true;
    } else {
        state.editable = true;
    }
    if (edit()->echoMode() != QLineEdit::Normal) {
        state.passwordEdit = true;
    }
    state.selectableText = true;
    return state;
}

void* TLineEditAccessible::interface_cast(QAccessible::InterfaceType t) {
    switch (t) {
    case QAccessible::TextInterface:
        // The cast matters with several base classes: the caller reads the void pointer back as
        // the interface it asked for, and a bare "this" would point to a different base part.
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
    default:
        return QAccessibleWidget::interface_cast(t);
    }
}

void TLineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    // A line edit has at most one selection, with index 0; for another index, or with nothing
    // selected, the range stays 0, 0.
    if (selectionIndex != 0 || !edit()->hasSelectedText()) {
        return;
    }
    *startOffset = edit()->selectionStart();
    *endOffset = *startOffset + edit()->selectionLength();
}

int TLineEditAccessible::selectionCount() const {
    return edit()->hasSelectedText() ? 1 : 0;
}

void TLineEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TLineEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        edit()->deselect();
    }
}

void TLineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) {
        return;
    }
    const int length = characterCount();
    const int from = Clamped(startOffset, length);
    // The two ends are not put in order: 5 to 2 becomes a start of 5 and a length of -3, which
    // selects leftwards and leaves the caret at 2.
    const int to = Clamped(endOffset, length);
    // The caret goes to the end given last, as a selection by keys leaves it.
    edit()->setSelection(from, to - from);
}

int TLineEditAccessible::cursorPosition() const {
    return edit()->cursorPosition();
}

void TLineEditAccessible::setCursorPosition(int position) {
    edit()->setCursorPosition(Clamped(position, characterCount()));
}

QString TLineEditAccessible::text(int startOffset, int endOffset) const {
    const QString all = shownText();
    const int length = static_cast<int>(all.size());
    // -1 as the end is the end of the text.
    const int to = endOffset < 0 ? length : Clamped(endOffset, length);
    // The end is settled first and caps the start, so the length cannot be negative: in "abcdef" a
    // request from 5 to 2 becomes 2 to 2, an empty text.
    const int from = Clamped(startOffset, to);
    return all.mid(from, to - from);
}

QString TLineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const {
    const QString all = shownText();
    // An offset of -2 stands for the caret, which may be at the end of the text, where SegmentAt
    // still gives the last word or the line.
    SegmentAt(all, offset == -2 ? cursorPosition() : offset, boundaryType, startOffset, endOffset);
    return *startOffset < 0 ? QString() : all.mid(*startOffset, *endOffset - *startOffset);
}

QString TLineEditAccessible::textBeforeOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const {
    const QString all = shownText();
    int start = 0;
    int end = 0;
    SegmentAt(all, offset == -2 ? cursorPosition() : offset, boundaryType, &start, &end);
    *startOffset = -1;
    *endOffset = -1;
    // A start of 0 has nothing before it, and -1 means no segment was found. Otherwise the
    // character just before the start leads to the answer: in "one two" offset 5 lies in [4, 7),
    // so offset 3 is looked up and gives the space.
    if (start > 0) {
        SegmentAt(all, start - 1, boundaryType, startOffset, endOffset);
    }
    return *startOffset < 0 ? QString() : all.mid(*startOffset, *endOffset - *startOffset);
}

QString TLineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    const QString all = shownText();
    int start = 0;
    int end = 0;
    SegmentAt(all, offset == -2 ? cursorPosition() : offset, boundaryType, &start, &end);
    *startOffset = -1;
    *endOffset = -1;
    // The end is exclusive and so is the next segment's first offset. The comparison with the size
    // is needed because SegmentAt accepts the length as an offset and would return the last word
    // again as its own successor.
    if (start >= 0 && end < static_cast<int>(all.size())) {
        SegmentAt(all, end, boundaryType, startOffset, endOffset);
    }
    return *startOffset < 0 ? QString() : all.mid(*startOffset, *endOffset - *startOffset);
}

int TLineEditAccessible::characterCount() const {
    return static_cast<int>(shownText().size());
}

QRect TLineEditAccessible::characterRect(int offset) const {
    const QString all = shownText();
    const int length = static_cast<int>(all.size());
    if (offset < 0 || offset >= length) {
        return {};
    }
    // From the caret's place, which follows the edit's scrolling, by the advance of the text
    // between the caret and the character.
    const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QFontMetrics metrics(edit()->font());
    const int caretAt = Clamped(edit()->cursorPosition(), length);
    // Both advances are measured from the start of the text, so their difference is the distance
    // from the caret: with 16 pixels before the character and 40 before the caret, x is 24 to the
    // left of it.
    const int x = caret.x() + metrics.horizontalAdvance(all.left(offset)) -
                  metrics.horizontalAdvance(all.left(caretAt));
    const QRect local(x, caret.y(), metrics.horizontalAdvance(all.mid(offset, 1)), caret.height());
    return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
}

int TLineEditAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = edit()->mapFromGlobal(point);
    if (!edit()->rect().contains(local)) {
        return -1;
    }
    // This is a caret position, not a character index: a point right of the text gives the text's
    // length.
    return edit()->cursorPositionAt(local);
}

void TLineEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The edit scrolls to show its caret.
    edit()->setCursorPosition(Clamped(endIndex, characterCount()));
    // The start comes last so that the caret rests there and the beginning stays in view when the
    // range is wider than the edit. Placing the caret also drops any selection.
    edit()->setCursorPosition(Clamped(startIndex, characterCount()));
}

QString TLineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One run of the edit's own font: no attributes of their own.
    const int length = characterCount();
    if (offset < 0 || offset > length) {
        *startOffset = -1;
        *endOffset = -1;
    } else {
        *startOffset = 0;
        *endOffset = length;
    }
    return QString();
}

void TLineEditAccessible::deleteText(int startOffset, int endOffset) {
    // Inserting an empty text is enough to delete, since insert() first removes what is selected.
    replaceText(startOffset, endOffset, QString());
}

void TLineEditAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void TLineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    if (edit()->isReadOnly()) {
        return;
    }
    // The real text is counted here, not shownText(), because the edit's selection works on the
    // real text and NoEcho shows none of it.
    const int length = static_cast<int>(edit()->text().size());
    const int to = endOffset < 0 ? length : Clamped(endOffset, length);
    const int from = Clamped(startOffset, to);
    // As typing would: through the edit's own selection, so that undo and the validator work.
    edit()->setSelection(from, to - from);
    edit()->insert(text);
}

} // namespace window
