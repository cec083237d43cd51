// SPDX-License-Identifier: MIT
// The chart's data and picture written out, format by format: CSV, PNG, SVG and PDF.
//
// Each format writes its bytes into a device, as a producer of chart::WriteFile
// (file_writer.h), which writes the file whole or not at all.
#pragma once

#include "chart/io/file_writer.h"
#include "chart/model/compared_runs.h"
#include "chart/model/kept_runs.h"
#include "chart/model/series.h"
#include "runtime/progress.h"

#include <QSize>
#include <functional>
#include <string>
#include <string_view>

class QIODevice;
class QImage;
class QPainter;

namespace chart {

// The points of every series as CSV: a header row "series,x,y", then one row per point in
// series order and, within a series, in list order. The series is named by its title, or by
// its name where the title is empty; X and Y in the shortest form that reads back as the same
// double. A field with a comma, a quote or a line break is quoted. The curves of kept runs
// follow, the oldest run first, each named by the series it copies and its n:
// "Series1 (n = 500)"; then the curves of compared runs, named by the series they stand beside,
// the method and n: "Series1 (RK4, n = 10)".
std::string CsvText(const TChart& chart, const TKeptRuns* kept = nullptr,
                    const TComparedRuns* compared = nullptr);
// The same text handed to `write` in parts of some 64 KiB, so that a chart of millions of
// points is never held as one text; false as soon as `write` is. With a progress, each part
// is a step of it, counted in points of all the series (rt::ECancelled when it is to stop).
bool WriteCsv(const TChart& chart, const std::function<bool(std::string_view)>& write,
              const TKeptRuns* kept = nullptr, const TComparedRuns* compared = nullptr,
              rt::TProgress* progress = nullptr);
// The same text into the device, part by part; false as soon as a write fails.
bool WriteCsv(const TChart& chart, QIODevice& device, const TKeptRuns* kept = nullptr,
              const TComparedRuns* compared = nullptr, rt::TProgress* progress = nullptr);

// The image as PNG; false when it could not be encoded or written.
bool WritePng(const QImage& image, QIODevice& device);

// An SVG drawing of the given size in pixels (of 1/96 inch, as browsers take them), drawn by
// paint; false when the drawing could not be made or written.
bool WriteSvg(QSize size, const std::function<void(QPainter&)>& paint, QIODevice& device);

// A PDF document of one page of the drawing's size (pixels of 1/96 inch), drawn by paint in
// those pixels, its lines and text as vectors; false when it could not be made or written.
bool WritePdf(QSize size, const std::function<void(QPainter&)>& paint, QIODevice& device);

// A field of a CSV row: as it is, or quoted (its quotes doubled) where it holds a comma, a
// quote or a line break.
std::string CsvField(const std::string& field);

} // namespace chart
