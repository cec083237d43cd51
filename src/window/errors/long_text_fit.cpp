// SPDX-License-Identifier: MIT
// A text too tall for the error box moved into a scrolling view.
#include "window/errors/long_text_fit.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <limits>

namespace window {

namespace {

// A text longer than this is not measured but judged by its length.
constexpr qsizetype kMeasuredLength = 4096;
// The longest paragraph that the scrolling view is given.
constexpr qsizetype kParagraphLength = 16384;

// The height of the text in the scrolling view of that width: its lines as the view wraps them
// (at word boundaries, or anywhere in a word longer than a line), the document's margins, and
// a line to spare.
int WrappedHeight(const QString& text, const QFont& font, int width) {
    QTextDocument document;
    document.setDefaultFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.setTextWidth(width);
    return int(std::ceil(document.size().height())) + QFontMetrics(font).lineSpacing();
}

} // namespace

void FitLongTextToScreen(QMessageBox& box, const QString& text) {
    QScreen* screen = QGuiApplication::primaryScreen();
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!screen || !label || !grid) {
        return;
    }
    const QRect room = screen->availableGeometry();
    // Qt's box is at most this wide (screen width - 480, up to 1000); the icon, the margins
    // and the view's scroll bar take the rest.
    const int boxWidth = std::min(room.width() - 480, 1000);
    const QSize view(std::max(boxWidth - 120, 200), room.height() / 2);
    // A long text is measured by its length, as measuring it would take long.
    const QFontMetrics metrics = label->fontMetrics();
    const int needed =
        text.size() > kMeasuredLength
            ? int(std::min<qint64>(text.size() * metrics.averageCharWidth() / view.width() + 1,
                                   std::numeric_limits<int>::max() / 2 / metrics.lineSpacing()) *
                  metrics.lineSpacing())
            : metrics
                  .boundingRect(QRect(0, 0, view.width(), std::numeric_limits<int>::max() / 2),
                                Qt::TextWrapAnywhere, text)
                  .height();
    // A word wider than a line (a long path has no blank to break at) would run off the box's
    // edge in Qt's label, which wraps only between words: the view wraps it anywhere, as high
    // as its lines need.
    const bool longWord =
        text.size() <= kMeasuredLength &&
        metrics.boundingRect(QRect(0, 0, view.width(), std::numeric_limits<int>::max() / 2),
                             Qt::TextWordWrap, text)
                .width() > view.width();
    if (needed <= view.height() && !longWord) {
        return;
    }
    QSize shownSize = view;
    if (needed <= view.height()) {
        shownSize.setHeight(
            std::min(view.height(), WrappedHeight(text, label->font(), view.width())));
    }
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    auto* shown = new QPlainTextEdit(&box);
    shown->setObjectName(QStringLiteral("ErrorText"));
    shown->setReadOnly(true);
    // The view lays out a paragraph whole: a very long one is cut into paragraphs of a bounded
    // length, so that only what is in view is laid out.
    QString paragraphs;
    paragraphs.reserve(text.size() + text.size() / kParagraphLength);
    for (qsizetype i = 0; i < text.size(); i += kParagraphLength) {
        if (i > 0 && text[i - 1] != u'\n') {
            paragraphs += u'\n';
        }
        paragraphs += QStringView(text).mid(i, kParagraphLength);
    }
    shown->setPlainText(paragraphs);
    shown->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    shown->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown->setFrameShape(QFrame::NoFrame);
    shown->setFocusPolicy(Qt::NoFocus);
    shown->setBackgroundVisible(false);
    shown->viewport()->setAutoFillBackground(false);
    shown->setFont(label->font());
    shown->setFixedSize(shownSize);
    grid->removeWidget(label);
    label->hide();
    grid->addWidget(shown, row, column, rows, columns);
}

} // namespace window
