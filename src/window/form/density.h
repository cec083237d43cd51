// SPDX-License-Identifier: MIT
// The stored layout scaled to the screen's density.
// It was made for 96 pixels per inch, on which the window font's "0" is 13 pixels high. Qt's
// device pixel ratio is kept whole, and the layout's own scaling does the rest.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace window {

// The height of a line of text in font, in whole pixels: its ascent and descent each rounded
// up. For the stored window font on a screen of 96 pixels per inch it is 13.
int TextHeight(const QFont& font);

// The size that caption takes in font: its advance or its ink, whichever reaches further
// right, by TextHeight (grown to the ink of a descender that reaches below the descent).
QSize CaptionSize(const QFont& font, const QString& caption);

// The outer size of the window in Qt's logical pixels, from its stored size in screen pixels:
// grown by the controls' factor scale (in logical pixels; Qt's device pixel ratio adds its
// own), but no further than the available area reaches right and down from the frame's corner
// at (an empty area sets no bound), and never smaller than the stored size in screen pixels.
QSize FrameSize(QSize stored, double ratio, double scale, QPoint at, const QRect& available);

// What the scaling did: the height of "0" in the window font as measured, the factor (that
// height / 13) applied to the controls, and where the outer frame stands in the normal state,
// in Qt's logical pixels: at the stored 192, 114 screen pixels divided by the device pixel
// ratio, with the stored 870 x 580 screen pixels grown by the factor (FrameSize).
struct TLayoutScaling {
    int measuredTextHeight = 13;
    double scale = 1.0;
    QRect designedFrame;
};

// Scales window to its screen, once, while it is created: the window font by the density,
// then every control of client (its direct children), their edges and their own fonts, by the
// height of "0" in that font / 13; edit boxes take the height of their new font, labels the
// size of their captions. client is sized to reach every control, and window's frame is put
// at its stored position with its size grown with the controls, within the screen's available
// area.
TLayoutScaling ScaleToScreen(QWidget& window, QWidget& client);

// Asks Qt for whole device pixel ratios only (a screen of 120 or 144 pixels per inch gets the
// ratio 1, one of 192 the ratio 2), so that the window's own scaling rule does the rest on
// whole pixels. Call it before the application object is created.
void UseWholeDevicePixelRatios();

} // namespace window
