// SPDX-License-Identifier: MIT
// The chart's picture as an image and as PNG, SVG and PDF files.
#include "chart/widget/picture_export.h"

#include "chart/io/chart_export.h"

#include <QFileInfo>
#include <QPixmap>
#include <algorithm>
#include <new>

namespace chart {

namespace {

// Positions to a pixel at which the lines of a drawing (SVG, PDF) follow the points: fine
// enough for print at any size a page takes, coarse enough that a file of millions of points
// stays small.
constexpr int kDrawingFineness = 8;

} // namespace

TPictureFormat PictureFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0   ? TPictureFormat::Svg
           : suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? TPictureFormat::Pdf
                                                                            : TPictureFormat::Png;
}

QImage PictureImage(QSize size, qreal ratio, int scale, const TPicturePainter& paint) {
    scale = std::max(1, scale);
    if (scale == 1) {
        // The screen's own picture, at the screen's pixel ratio.
        QPixmap pixmap(size * ratio);
        if (pixmap.isNull()) {
            return QImage();
        }
        pixmap.setDevicePixelRatio(ratio);
        {
            QPainter painter(&pixmap);
            paint(painter, 1);
        }
        return pixmap.toImage();
    }
    QImage image(size * scale, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    image.setDevicePixelRatio(scale);
    {
        QPainter painter(&image);
        paint(painter, scale);
    }
    return image;
}

void WritePicture(const QString& path, TPictureFormat format, QSize size, qreal ratio, int scale,
                  const TPicturePainter& paint, rt::TProgress* progress) {
    const auto step = [progress](std::uint64_t done) {
        if (progress) {
            progress->Step(done, 2);
        }
    };
    step(0);
    const auto fine = [&](QPainter& painter) {
        paint(painter, kDrawingFineness);
        step(1);
    };
    switch (format) {
    case TPictureFormat::Svg:
        WriteFile(
            path, [&](QIODevice& device) { return WriteSvg(size, fine, device); }, progress);
        return;
    case TPictureFormat::Pdf:
        WriteFile(
            path, [&](QIODevice& device) { return WritePdf(size, fine, device); }, progress);
        return;
    case TPictureFormat::Png:
        break;
    }
    const QImage image = PictureImage(size, ratio, scale, paint);
    if (image.isNull() && !size.isEmpty()) {
        // No memory for the picture's pixels.
        throw std::bad_alloc();
    }
    step(1);
    WriteFile(
        path, [&image](QIODevice& device) { return WritePng(image, device); }, progress);
}

} // namespace chart
