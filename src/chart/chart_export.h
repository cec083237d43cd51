// SPDX-License-Identifier: MIT
// The chart's data and picture taken out of the program: the points as CSV text, and files
// written whole or not at all.
#pragma once

#include "chart/series.h"
#include "runtime/exceptions.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QIODevice;

namespace chart {

// A file that could not be written; the message names the file and the reason.
class EWriteError : public rt::Exception {
public:
    using rt::Exception::Exception;
    const char* ClassName() const noexcept override { return "EWriteError"; }
};

// The points of every series as CSV: a header row "series,x,y", then one row per point in
// series order and, within a series, in list order. The series is named by its title, or by
// its name where the title is empty; X and Y in the shortest form that reads back as the same
// double. A field with a comma, a quote or a line break is quoted.
std::string CsvText(const TChart& chart);
// The same text handed to `write` in parts of some 64 KiB, so that a chart of millions of
// points is never held as one text; false as soon as `write` is.
bool WriteCsv(const TChart& chart, const std::function<bool(std::string_view)>& write);

// Writes the file through `write`, which fills the device and says whether it managed to.
// The file is replaced only once everything is written; on any failure the file stays as it
// was and EWriteError says why.
void WriteFile(const QString& path, const std::function<bool(QIODevice&)>& write);

} // namespace chart
