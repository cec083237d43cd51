// SPDX-License-Identifier: MIT
// The stored layout scaled to the screen's density.
#include "window/form/density.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace window {

namespace {

// Where the stored layout puts the window's outer frame, in screen pixels; uic applies only
// the size of a top-level form.
constexpr QRect kDesignedFrame(192, 114, 870, 580);

constexpr double kDesignedDensity = 96.0;
constexpr int kDesignedTextHeight = 13;

// The pixel height of a font that the stored layout gives in points, on the screen for which
// it was made.
int DesignedPixelHeight(const QFont& font) {
    return qRound(font.pointSizeF() * kDesignedDensity / 72.0);
}

QRect Scaled(const QRect& r, double scale) {
    const int left = qRound(r.left() * scale);
    const int top = qRound(r.top() * scale);
    const int right = qRound((r.left() + r.width()) * scale);
    const int bottom = qRound((r.top() + r.height()) * scale);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

QSize FrameSize(QSize stored, double ratio, double scale, QPoint at, const QRect& available) {
    const QSize least(qRound(stored.width() / ratio), qRound(stored.height() / ratio));
    QSize size(qRound(stored.width() * scale), qRound(stored.height() * scale));
    if (!available.isEmpty()) {
        size =
            size.boundedTo(QSize(available.right() + 1 - at.x(), available.bottom() + 1 - at.y()));
    }
    return size.expandedTo(least);
}

int TextHeight(const QFont& font) {
    const QFontMetricsF metrics(font);
    return int(std::ceil(metrics.ascent())) + int(std::ceil(metrics.descent()));
}

QSize CaptionSize(const QFont& font, const QString& caption) {
    const QFontMetricsF metrics(font);
    const QString shown = QString(caption).remove(u'&');
    const QRectF ink = metrics.boundingRect(shown); // the baseline at y = 0
    const double right = std::max(metrics.horizontalAdvance(shown), ink.right());
    const double below = std::max(metrics.descent(), ink.bottom());
    return QSize(int(std::ceil(right)), int(std::ceil(metrics.ascent())) + int(std::ceil(below)));
}

TLayoutScaling ScaleToScreen(QWidget& window, QWidget& client) {
    // The density as Qt reports it in its logical pixels: Qt's device pixel ratio, a whole
    // number (UseWholeDevicePixelRatios), multiplies everything alike, and this rule scales
    // what it leaves.
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const double density = screen ? screen->logicalDotsPerInch() : kDesignedDensity;
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    TLayoutScaling result;

    // 1. The window font grows with the density (-11 becomes -14 at 120 pixels per inch).
    QFont windowFont = window.font();
    windowFont.setPixelSize(qRound(DesignedPixelHeight(windowFont) * density / kDesignedDensity));
    window.setFont(windowFont);

    // 2. The height of "0" in it gives the factor for every control and its own font.
    result.measuredTextHeight = TextHeight(windowFont);
    result.scale = result.measuredTextHeight == kDesignedTextHeight
                       ? 1.0
                       : double(result.measuredTextHeight) / kDesignedTextHeight;
    QRect extent;
    for (QWidget* control : client.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect stored = control->geometry();
        QRect placed = Scaled(stored, result.scale);
        if (control->testAttribute(Qt::WA_SetFont)) {
            QFont own = control->font();
            const int storedHeight = DesignedPixelHeight(own);
            own.setPixelSize(qRound(storedHeight * result.scale));
            control->setFont(own);
            if (qobject_cast<QLineEdit*>(control)) {
                // An edit box's height follows its font: the text's line and the space that
                // the stored box keeps around it.
                QFont storedFont = own;
                storedFont.setPixelSize(storedHeight);
                // Never less than the box needs to show its line in a face other than the
                // stored one.
                placed.setHeight(
                    std::max(TextHeight(own) + stored.height() - TextHeight(storedFont),
                             control->minimumSizeHint().height()));
            }
        }
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // A label takes the size of its caption, from its top left corner.
            placed.setSize(CaptionSize(label->font(), label->text()));
        }
        control->setGeometry(placed);
        extent |= placed;
    }
    // The content that the scroll bars reach: every control, from the client's corner.
    client.setFixedSize(extent.right() + 1, extent.bottom() + 1);

    // 3. The outer frame keeps its stored position in screen pixels and grows by the factor of
    // the controls, as far as the screen's available area reaches from that position; it never
    // becomes smaller than its stored size in screen pixels, so that at 96 pixels per inch
    // nothing changes. Where the screen is too small, the scroll bars show the rest.
    const QPoint at(qRound(kDesignedFrame.x() / ratio), qRound(kDesignedFrame.y() / ratio));
    const QRect available = screen ? screen->availableGeometry() : QRect();
    result.designedFrame =
        QRect(at, FrameSize(kDesignedFrame.size(), ratio, result.scale, at, available));
    window.resize(result.designedFrame.size());
    window.move(result.designedFrame.topLeft());
    return result;
}

void UseWholeDevicePixelRatios() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
}

} // namespace window
