// SPDX-License-Identifier: MIT
// The chart's picture and points taken out of the view: the clipboard and the files.
#include "chart/io/chart_export.h"
#include "chart/widget/chart_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <new>

namespace {

// Places to a pixel at which the lines of a drawing (SVG, PDF) follow the points: fine enough
// for print at any size a page takes, coarse enough that a file of millions of points stays
// small.
constexpr int kDrawingFineness = 8;

} // namespace

QImage TChartView::picture(int scale) const {
    scale = std::max(1, scale);
    if (scale == 1) {
        // The screen's own picture, at the screen's pixel ratio.
        const qreal ratio = devicePixelRatioF();
        QPixmap pixmap(size() * ratio);
        if (pixmap.isNull()) {
            return QImage();
        }
        pixmap.setDevicePixelRatio(ratio);
        {
            QPainter painter(&pixmap);
            PaintPicture(painter);
        }
        return pixmap.toImage();
    }
    QImage image(size() * scale, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    image.setDevicePixelRatio(scale);
    {
        QPainter painter(&image);
        PaintPicture(painter, scale);
    }
    return image;
}

void TChartView::copyPicture() const {
    QApplication::clipboard()->setImage(picture());
}

void TChartView::savePicture(const QString& path, int scale) const {
    const QString suffix = QFileInfo(path).suffix();
    const Format format =
        suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0   ? Format::Svg
        : suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? Format::Pdf
                                                                         : Format::Png;
    WritePicture(path, format, scale);
}

void TChartView::WritePicture(const QString& path, Format format, int scale) const {
    const auto paint = [this](QPainter& painter) { PaintPicture(painter, kDrawingFineness); };
    switch (format) {
    case Format::Svg:
        chart::WriteFile(path,
                         [&](QIODevice& device) { return chart::WriteSvg(size(), paint, device); });
        return;
    case Format::Pdf:
        chart::WriteFile(path,
                         [&](QIODevice& device) { return chart::WritePdf(size(), paint, device); });
        return;
    case Format::Png:
        break;
    }
    const QImage image = picture(scale);
    if (image.isNull() && !size().isEmpty()) {
        // No memory for the picture's pixels.
        throw std::bad_alloc();
    }
    chart::WriteFile(path, [&image](QIODevice& device) { return chart::WritePng(image, device); });
}

void TChartView::saveData(const QString& path) const {
    chart::WriteFile(path,
                     [this](QIODevice& device) { return chart::WriteCsv(shownChart(), device); });
}
