// SPDX-License-Identifier: MIT
// TBitBtn: where its picture and caption go, and its painting.
#include "window/form/bit_btn.h"

#include "window/errors/error_display.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace window {

namespace {

// Measuring and drawing share these flags, so the measured width fits the drawn text; with
// TextShowMnemonic the ampersand of an access key takes no width.
constexpr int kCaptionFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;

} // namespace

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {}

// Both rectangles are worked out from spacing_ at each call, so a repaint is enough to move them.
void TBitBtn::setSpacing(int spacing) {
    spacing_ = spacing;
    update();
}

QRect TBitBtn::contentsArea() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

int TBitBtn::captionWidth() const {
    return fontMetrics().boundingRect(QRect(), kCaptionFlags, text()).width();
}

// Picture, gap and caption are centred as one block. With contents 75 wide from x = 0, a picture
// of 16, a gap of 4 and a caption of 31, the block is 51 wide and the picture starts at 12. The
// gap falls away when either part is missing.
QRect TBitBtn::glyphRect() const {
    const QRect contents = contentsArea();
    const QSize glyph = icon().isNull() ? QSize(0, 0) : iconSize();
    const int room = text().isEmpty() || glyph.isEmpty() ? 0 : spacing_;
    const int width = glyph.width() + room + captionWidth();
    return QRect(contents.x() + (contents.width() - width) / 2,
                 contents.y() + (contents.height() - glyph.height()) / 2, glyph.width(),
                 glyph.height());
}

QRect TBitBtn::captionRect() const {
    const QRect contents = contentsArea();
    const QRect glyph = glyphRect();
    // QRect::right() is the last pixel inside, hence the + 1: a picture at 12, 16 wide, ends at 27
    // and the caption starts at 32. Without a picture, the empty rectangle's x is already the
    // start of the centred caption.
    const int left = glyph.isEmpty() ? glyph.x() : glyph.right() + 1 + spacing_;
    return QRect(left, contents.y(), captionWidth(), contents.height());
}

void TBitBtn::paintEvent(QPaintEvent* /*event*/) {
    GuardedLater([this] {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The style draws the button's face and focus; the picture and the caption follow.
        QStyleOptionButton face = option;
        // Cleared only in the copy, or the style would draw text and picture a second time at its
        // own places; option stays whole for the queries below.
        face.text.clear();
        face.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButton, face);

        QPoint shift;
        // A pressed or checked button moves picture and caption by the same shift, which keeps
        // their gap.
        if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
            shift = QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
        }
        if (!icon().isNull()) {
            const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
            const QRect glyph = glyphRect().translated(shift);
            painter.drawPixmap(glyph, icon().pixmap(iconSize(), devicePixelRatioF(), mode));
        }
        int flags = kCaptionFlags;
        // Where the style hides underlines, the ampersand must still not appear as a character.
        if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) {
            flags |= Qt::TextHideMnemonic;
        }
        style()->drawItemText(&painter, captionRect().translated(shift), flags, palette(),
                              isEnabled(), text(), QPalette::ButtonText);
    });
}

} // namespace window
