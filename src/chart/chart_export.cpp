// SPDX-License-Identifier: MIT
#include "chart/chart_export.h"

#include "chart/number_text.h"

#include <QDir>
#include <QSaveFile>

namespace chart {

namespace {

// Quotes inside a quoted field are doubled, so a"b is written as "a""b".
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

bool WriteCsv(const TChart& chart, const std::function<bool(std::string_view)>& write) {
    constexpr std::size_t kChunk = 1 << 16;
    std::string out = "series,x,y\n";
    bool ok = true;
    for (std::size_t k = 0; k < chart.SeriesCount() && ok; ++k) {
        const TLineSeries& s = chart.Series(k);
        // The name is the same in each row of the series, so it is quoted once here.
        std::string name;
        AppendField(name, s.Title.empty() ? s.Name() : s.Title);
        s.ForEach([&](double x, double y, TColor) {
            // The callback cannot end the loop, so after a failed write the remaining points are
            // visited but skipped.
            if (!ok) {
                return;
            }
            out += name;
            out += ',';
            out += ShortestText(x);
            out += ',';
            out += ShortestText(y);
            out += '\n';
            // Tested after a whole row, so a part may run slightly over the chunk size but never
            // splits a row.
            if (out.size() >= kChunk) {
                ok = write(out);
                out.clear();
            }
        });
    }
    // Hands over what is left: the header alone for a chart without points, or an empty part if
    // the last row has just filled a chunk.
    return ok && write(out);
}

std::string CsvText(const TChart& chart) {
    std::string text;
    WriteCsv(chart, [&text](std::string_view part) {
        text += part;
        return true;
    });
    return text;
}

void WriteFile(const QString& path, const std::function<bool(QIODevice&)>& write) {
    // Always throws, so nothing after a call to it runs.
    const auto fail = [&path](const QString& reason) {
        throw EWriteError(QStringLiteral("Cannot write the file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(path), reason)
                              .toStdString());
    };
    if (path.isEmpty()) {
        fail(QStringLiteral("no file name"));
    }
    // QSaveFile writes to a temporary file. If `write` throws, the destructor discards that file
    // and the target stays untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(file.errorString());
    }
    if (!write(file)) {
        file.cancelWriting();
        fail(file.error() != QFileDevice::NoError
                 ? file.errorString()
                 : QStringLiteral("the data could not be encoded"));
    }
    // Only here does the new file take the target's place, and this step can fail too.
    if (!file.commit()) {
        fail(file.errorString());
    }
}

} // namespace chart
