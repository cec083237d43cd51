// SPDX-License-Identifier: MIT
// The chart's picture out of the program: an image at a scale, or a PNG, SVG or PDF file.
//
// The picture is drawn by a painter function that the caller gives; nothing here knows the
// view.
#pragma once

#include "runtime/progress.h"

#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>

namespace chart {

// Paints the picture into a painter whose pixels are the picture's; with a fineness above 1
// the lines follow the points at that many positions to a pixel.
using TPicturePainter = std::function<void(QPainter& painter, int fineness)>;

enum class TPictureFormat { Png, Svg, Pdf };

// The format that a file name asks for: SVG where it ends in ".svg", PDF where it ends in
// ".pdf" (in any case), PNG otherwise.
TPictureFormat PictureFormatOf(const QString& path);

// The picture of `size`: at a scale of 1 (or less) at the screen's pixel ratio `ratio`, as the
// screen shows it; at a scale above 1 with `scale` times as many pixels each way, its lines
// that much finer. A null image when there is no memory for its pixels.
QImage PictureImage(QSize size, qreal ratio, int scale, const TPicturePainter& paint);

// Writes the picture into a file, the whole file or nothing (chart::WriteFile): PNG at the
// scale given (see PictureImage), SVG and PDF as drawings of `size` whose lines follow the
// points finely enough for print. EWriteError when the file cannot be written; std::bad_alloc
// when there is no memory for a PNG's pixels. With a progress, the drawing is the first of its two
// steps and the writing the second (rt::ECancelled before either when it is to stop; once the
// file is written, it is).
void WritePicture(const QString& path, TPictureFormat format, QSize size, qreal ratio, int scale,
                  const TPicturePainter& paint, rt::TProgress* progress = nullptr);

} // namespace chart
