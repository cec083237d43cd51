// SPDX-License-Identifier: MIT
#include "chart/io/chart_export.h"

#include "chart/model/number_text.h"

#include <QBuffer>
#include <QIODevice>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace chart {

namespace {

// Appends to a text the caller already holds, so a row needs no temporary string. A field is
// quoted only if it must be: a,b becomes "a,b" and a"b becomes "a""b", while an empty field adds
// nothing.
void AppendField(std::string& out, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

} // namespace

std::string CsvField(const std::string& field) {
    std::string out;
    AppendField(out, field);
    return out;
}

// Rows gather in one buffer that is handed to write when it is full, and the rest goes out at the
// end. The series come first, then the kept runs, then the compared ones; a null kept or compared
// skips its loop.
bool WriteCsv(const TChart& chart, const std::function<bool(std::string_view)>& write,
              const TKeptRuns* kept, const TComparedRuns* compared, rt::TProgress* progress) {
    constexpr std::size_t kChunk = 1 << 16;
    std::string out = "series,x,y\n";
    bool ok = true;
    std::uint64_t total = 0;
    std::uint64_t done = 0;
    if (progress) {
        for (std::size_t k = 0; k < chart.SeriesCount(); ++k) {
            total += chart.Series(k).Count();
        }
        for (std::size_t r = 0; kept && r < kept->Count(); ++r) {
            for (const TKeptCurve& curve : kept->Run(r).curves) {
                total += curve.series->Count();
            }
        }
        // Stepping at zero lets a stop already asked for be heard before any bytes go out.
        progress->Step(0, total);
    }
    const auto rows = [&](const TLineSeries& s, const std::string& title) {
        // The title is quoted once here and reused for each row of the series.
        std::string name;
        AppendField(name, title);
        s.ForEach([&](double x, double y, TColor) {
            // ForEach is not told to stop, so after a failed write the remaining points are passed
            // over without being formatted.
            if (!ok) {
                return;
            }
            out += name;
            out += ',';
            out += ShortestText(x);
            out += ',';
            out += ShortestText(y);
            out += '\n';
            ++done;
            // Checked after a whole row, so a part ends at a row's end and may exceed 65536 bytes
            // by less than one row.
            if (out.size() >= kChunk) {
                ok = write(out);
                out.clear();
                if (progress) {
                    progress->Step(done, total);
                }
            }
        });
    };
    for (std::size_t k = 0; k < chart.SeriesCount() && ok; ++k) {
        rows(chart.Series(k), chart.Series(k).DisplayName());
    }
    for (std::size_t r = 0; kept && r < kept->Count() && ok; ++r) {
        const TKeptRun& run = kept->Run(r);
        for (const TKeptCurve& curve : run.curves) {
            // The index may lie past the chart's present series; the curve's own name then stands
            // in.
            const std::string source = curve.source < chart.SeriesCount()
                                           ? chart.Series(curve.source).DisplayName()
                                           : curve.series->Name();
            rows(*curve.series, source + " (" + kept->Label(r) + ")");
        }
    }
    for (std::size_t r = 0; compared && r < compared->runs.size() && ok; ++r) {
        const TComparedRun& run = compared->runs[r];
        for (const TKeptCurve& curve : run.run.curves) {
            const std::string source = curve.source < chart.SeriesCount()
                                           ? chart.Series(curve.source).DisplayName()
                                           : curve.series->Name();
            rows(*curve.series,
                 source + " (" + run.name + ", n = " + std::to_string(run.run.steps) + ")");
        }
    }
    // Sends the last, partly filled buffer, which for a chart without points is just the header.
    // After a failure, write is not called again.
    return ok && write(out);
}

std::string CsvText(const TChart& chart, const TKeptRuns* kept, const TComparedRuns* compared) {
    std::string text;
    // The result can be ignored, because this callback always returns true.
    WriteCsv(
        chart,
        [&text](std::string_view part) {
            text += part;
            return true;
        },
        kept, compared);
    return text;
}

bool WriteCsv(const TChart& chart, QIODevice& device, const TKeptRuns* kept,
              const TComparedRuns* compared, rt::TProgress* progress) {
    // The lambda selects the overload taking a callback, so this does not call itself. A short
    // write counts as a failure, just as an error of -1 does.
    return WriteCsv(
        chart,
        [&device](std::string_view part) {
            return device.write(part.data(), static_cast<qint64>(part.size())) ==
                   static_cast<qint64>(part.size());
        },
        kept, compared, progress);
}

bool WritePng(const QImage& image, QIODevice& device) {
    // Encoded in memory first, then written in one piece: Qt's PNG writer loses its row buffer
    // when a write fails under it (the PNG library jumps out past the buffer's release).
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "png");
    if (!writer.write(image)) {
        return false;
    }
    return device.write(encoded.data()) == encoded.size();
}

bool WriteSvg(QSize size, const std::function<void(QPainter&)>& paint, QIODevice& device) {
    QSvgGenerator generator;
    generator.setOutputDevice(&device);
    generator.setSize(size);
    // The view box equals the size, so one unit of the painter is one pixel; at 96 dots per inch a
    // width of 960 is 10 inches.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(96);
    generator.setTitle(QStringLiteral("Chart"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        return false;
    }
    paint(painter);
    // The drawing is completed only when the painter ends, so this must come before the device is
    // used further.
    return painter.end();
}

bool WritePdf(QSize size, const std::function<void(QPainter&)>& paint, QIODevice& device) {
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("Euler"));
    writer.setTitle(QStringLiteral("Chart"));
    // A point is 1/72 inch, a pixel 1/96.
    const QPageSize page(QSizeF(size.width() * 0.75, size.height() * 0.75), QPageSize::Point,
                         QString(), QPageSize::ExactMatch);
    // With an exact match the page is not snapped to a similar standard size, and Portrait keeps
    // width and height unswapped even for a wide drawing. No margins puts the origin at the page's
    // corner.
    if (!writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF()))) {
        return false;
    }
    // Makes the painter's unit a pixel again: 800 pixels give a page of 600 points, which at 96
    // per inch is 800 units. Set before begin so that the painter starts with it.
    writer.setResolution(96);
    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }
    paint(painter);
    return painter.end();
}

} // namespace chart
