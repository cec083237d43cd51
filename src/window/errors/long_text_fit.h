// SPDX-License-Identifier: MIT
// A long text in the error box, shown in a scrolling view so that the box fits the screen.
#pragma once

#include <QString>

class QMessageBox;

namespace window {

// Qt's box grows with its text and wraps it at most to a fixed width: a text that would then
// stand taller than half the screen is shown in a scrolling view of that size instead, wrapped
// anywhere, so that the box fits the screen and every character of the text can be read. A text
// with a word wider than a line (a long path) goes into such a view too, as high as its lines,
// since Qt's label wraps only between words and the word would run off the box's edge.
void FitLongTextToScreen(QMessageBox& box, const QString& text);

} // namespace window
