#include "chart/chart_painter.h"

#include <QLine>
#include <QLocale>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace chart {

QColor ToQColor(TColor colour) {
    if (colour == clNone || colour == clTeeColor) {
        return QColor(Qt::black);
    }
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

namespace {

constexpr int kMargin = 4;
constexpr int kTick = 4;
constexpr int kLegendLine = 20;
constexpr int kXLabelSpacing = 70;
constexpr int kYLabelSpacing = 30;
constexpr long double kPixelLimit = 1e15L;

const QColor kPanel(0xF0, 0xF0, 0xF0);

std::optional<TAxisSpan> Union(const TChart& chart, bool x) {
    std::optional<TAxisSpan> span;
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& s = chart.Series(i);
        if (!s.Active || s.Count() == 0) {
            continue;
        }
        const TValueRange& r = x ? s.XRange() : s.YRange();
        if (r.Empty()) {
            continue;
        }
        if (!span) {
            span = TAxisSpan{r.min, r.max};
        } else {
            span->min = std::min(span->min, r.min);
            span->max = std::max(span->max, r.max);
        }
    }
    return span;
}

struct Tick {
    std::int64_t pixel;
    QString text;
};

QString FormatTick(long double v, long double step, long double largest) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const int stepExponent = static_cast<int>(std::floor(std::log10(step)));
    if (largest >= 1e9L || largest < 1e-4L || stepExponent < -10) {
        const int largestExponent = static_cast<int>(std::floor(std::log10(largest)));
        const int digits = std::clamp(largestExponent - stepExponent + 1, 1, 17);
        return locale.toString(static_cast<double>(v), 'g', digits);
    }
    return locale.toString(static_cast<double>(v), 'f', std::max(0, -stepExponent));
}

// Ticks at whole multiples of a step of 1, 2 or 5 times a power of ten, about `spacing`
// pixels apart.
std::vector<Tick> Ticks(const TAxisMap& map, int pixels, int spacing) {
    std::vector<Tick> ticks;
    const long double lo = map.Span().min;
    const long double hi = map.Span().max;
    const long double range = hi - lo;
    if (!(range > 0) || pixels <= 0) {
        return ticks;
    }
    const long double raw = range / std::max(1, pixels / spacing);
    const long double magnitude = std::pow(10.0L, std::floor(std::log10(raw)));
    const long double norm = raw / magnitude;
    const long double step = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
    const long double first = std::ceil(lo / step);
    const long double last = std::floor(hi / step);
    const long double largest = std::max(std::fabs(lo), std::fabs(hi));
    for (long double k = first; k <= last && ticks.size() < 200; k += 1) {
        long double v = k * step;
        if (std::fabs(v) < step * 1e-9L) {
            v = 0;
        }
        ticks.push_back(Tick{map.Pixel(static_cast<double>(v)), FormatTick(v, step, largest)});
    }
    return ticks;
}

// Turns the points of a series into the line segments that QPainter draws, batched by colour
// in list order. With `reduce`, consecutive points of one pixel column and one colour are
// collected into a group that is drawn through its first, lowest, highest and last point.
class LineBuilder {
public:
    LineBuilder(QPainter& painter, const QRect& plot, QColor seriesColour, bool reduce)
        : painter_(painter), seriesColour_(seriesColour), reduce_(reduce), left_(plot.left() - 1),
          top_(plot.top() - 1), right_(plot.right() + 1), bottom_(plot.bottom() + 1) {}

    void AddPoint(std::int64_t col, std::int64_t row, TColor colour) {
        if (!reduce_) {
            Vertex(col, row, colour);
            return;
        }
        if (group_ && col == col_ && colour == colour_) {
            last_ = row;
            low_ = std::min(low_, row);
            high_ = std::max(high_, row);
            return;
        }
        FlushGroup();
        Start(col, row, row, row, row, colour);
    }

    // Many points in one column and colour: the rows of the first and last, and the extreme
    // rows of all of them.
    void AddRun(std::int64_t col, std::int64_t first, std::int64_t last, std::int64_t a,
                std::int64_t b, TColor colour) {
        if (group_ && col == col_ && colour == colour_) {
            last_ = last;
            low_ = std::min({low_, a, b});
            high_ = std::max({high_, a, b});
            return;
        }
        FlushGroup();
        Start(col, first, last, std::min(a, b), std::max(a, b), colour);
    }

    void Finish() {
        FlushGroup();
        FlushLines();
    }

private:
    void Start(std::int64_t col, std::int64_t first, std::int64_t last, std::int64_t low,
               std::int64_t high, TColor colour) {
        group_ = true;
        col_ = col;
        colour_ = colour;
        first_ = first;
        last_ = last;
        low_ = low;
        high_ = high;
    }

    void FlushGroup() {
        if (!group_) {
            return;
        }
        group_ = false;
        Vertex(col_, first_, colour_);
        Vertex(col_, low_, colour_);
        Vertex(col_, high_, colour_);
        Vertex(col_, last_, colour_);
    }

    void Vertex(std::int64_t x, std::int64_t y, TColor colour) {
        if (havePrev_ && (x != prevX_ || y != prevY_) && colour != clNone) {
            Segment(static_cast<double>(prevX_), static_cast<double>(prevY_),
                    static_cast<double>(x), static_cast<double>(y),
                    colour == clTeeColor ? seriesColour_.rgb() : ToQColor(colour).rgb());
        }
        havePrev_ = true;
        prevX_ = x;
        prevY_ = y;
    }

    bool Inside(double x, double y) const {
        return x >= left_ && x <= right_ && y >= top_ && y <= bottom_;
    }

    void Segment(double x0, double y0, double x1, double y1, QRgb rgb) {
        if (!Inside(x0, y0) || !Inside(x1, y1)) {
            // Liang-Barsky against the plot area widened by a pixel.
            double t0 = 0;
            double t1 = 1;
            const double dx = x1 - x0;
            const double dy = y1 - y0;
            const double p[4] = {-dx, dx, -dy, dy};
            const double q[4] = {x0 - left_, right_ - x0, y0 - top_, bottom_ - y0};
            for (int i = 0; i < 4; ++i) {
                if (p[i] == 0) {
                    if (q[i] < 0) {
                        return;
                    }
                } else {
                    const double t = q[i] / p[i];
                    if (p[i] < 0) {
                        t0 = std::max(t0, t);
                    } else {
                        t1 = std::min(t1, t);
                    }
                }
            }
            if (t0 > t1) {
                return;
            }
            const double nx0 = std::round(x0 + t0 * dx);
            const double ny0 = std::round(y0 + t0 * dy);
            const double nx1 = std::round(x0 + t1 * dx);
            const double ny1 = std::round(y0 + t1 * dy);
            x0 = nx0;
            y0 = ny0;
            x1 = nx1;
            y1 = ny1;
        }
        if (!lines_.isEmpty() && rgb != rgb_) {
            FlushLines();
        }
        rgb_ = rgb;
        lines_.append(QLine(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                            static_cast<int>(y1)));
    }

    void FlushLines() {
        if (lines_.isEmpty()) {
            return;
        }
        QPen pen(QColor::fromRgb(rgb_), 0);
        painter_.setPen(pen);
        painter_.drawLines(lines_);
        lines_.clear();
    }

    QPainter& painter_;
    QColor seriesColour_;
    bool reduce_;
    double left_, top_, right_, bottom_;

    bool havePrev_ = false;
    std::int64_t prevX_ = 0;
    std::int64_t prevY_ = 0;

    bool group_ = false;
    std::int64_t col_ = 0;
    TColor colour_ = 0;
    std::int64_t first_ = 0, last_ = 0, low_ = 0, high_ = 0;

    QVector<QLine> lines_;
    QRgb rgb_ = 0;
};

} // namespace

std::optional<TAxisSpan> AutomaticXSpan(const TChart& chart) {
    return Union(chart, true);
}

std::optional<TAxisSpan> AutomaticYSpan(const TChart& chart) {
    return Union(chart, false);
}

TAxisSpan Widened(TAxisSpan span) {
    if (span.min < span.max) {
        return span;
    }
    // Every value at one place: centre it in a span a fifth of its size (or of 2 around 0).
    const double v = span.min;
    double d = std::fabs(v) * 0.1;
    while (d > 0 && (!std::isfinite(v + d) || !std::isfinite(v - d))) {
        d /= 2;
    }
    if (!(d > 0) || v + d == v) {
        d = 1;
    }
    return TAxisSpan{v - d, v + d};
}

TAxisMap::TAxisMap(TAxisSpan span, int low, int high)
    : span_(Widened(span)), origin_(span_.min),
      scale_((static_cast<long double>(high) - low) /
             (static_cast<long double>(span_.max) - span_.min)),
      low_(low) {
    const double width = span_.max - span_.min;
    const double scale = static_cast<double>(scale_);
    fast_ = std::isnormal(width) && std::isnormal(scale) && std::isfinite(width * 1e3) &&
            std::fabs(span_.min) < 1e300 && std::fabs(span_.max) < 1e300;
    fastOrigin_ = span_.min;
    fastScale_ = scale;
    fastLow_ = low;
}

namespace {

// floor(t + 1/2) for |t| <= kPixelLimit.
std::int64_t RoundPixel(double t) {
    const double u = t + 0.5;
    auto i = static_cast<std::int64_t>(u);
    if (u < static_cast<double>(i)) {
        --i;
    }
    return i;
}

} // namespace

std::int64_t TAxisMap::Pixel(double v) const {
    constexpr double limit = static_cast<double>(kPixelLimit);
    if (fast_) {
        const double t = fastLow_ + (v - fastOrigin_) * fastScale_;
        if (t > -limit && t < limit) {
            return RoundPixel(t);
        }
        return t < 0 ? RoundPixel(-limit) : RoundPixel(limit);
    }
    long double t = low_ + (static_cast<long double>(v) - origin_) * scale_;
    t = std::clamp(t, -kPixelLimit, kPixelLimit);
    return static_cast<std::int64_t>(std::floor(t + 0.5L));
}

double TAxisMap::Value(double pixel) const {
    const long double v = origin_ + (static_cast<long double>(pixel) - low_) / scale_;
    return static_cast<double>(
        std::clamp(v, static_cast<long double>(-DBL_MAX), static_cast<long double>(DBL_MAX)));
}

TChartLayout LayOut(const TChart& chart, QSize size, const QFontMetrics& metrics,
                    std::optional<TAxisSpan> xSpan, std::optional<TAxisSpan> ySpan) {
    TChartLayout layout;
    const int lineHeight = metrics.height();
    int top = kMargin;
    if (chart.Title.Visible && !chart.Title.Text.empty()) {
        const int h = lineHeight * static_cast<int>(chart.Title.Text.size());
        layout.title = QRect(0, top, size.width(), h);
        top += h + 4;
    }

    const auto autoX = AutomaticXSpan(chart);
    const auto autoY = AutomaticYSpan(chart);
    layout.hasData = autoX.has_value() && autoY.has_value();
    const TAxisSpan xs = xSpan ? *xSpan : autoX.value_or(TAxisSpan{});
    const TAxisSpan ys = ySpan ? *ySpan : autoY.value_or(TAxisSpan{});

    int rows = 0;
    int textWidth = 0;
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& s = chart.Series(i);
        if (s.ShowInLegend) {
            ++rows;
            const std::string& text = s.Title.empty() ? s.Name() : s.Title;
            textWidth =
                std::max(textWidth, metrics.horizontalAdvance(QString::fromStdString(text)));
        }
    }
    int right = size.width() - kMargin;
    if (chart.Legend.Visible && rows > 0) {
        const int w = 4 + kLegendLine + 4 + textWidth + 6;
        layout.legend = QRect(right - w, top, w, rows * lineHeight + 6);
        right = layout.legend.left() - 8 - metrics.horizontalAdvance(QLatin1Char('0'));
    } else {
        right -= metrics.horizontalAdvance(QStringLiteral("00"));
    }

    const int plotTop = top + lineHeight / 2;
    const int plotBottom = std::max(plotTop + 2, size.height() - kMargin - lineHeight - kTick - 2);
    layout.y = TAxisMap(ys, plotBottom, plotTop);
    int labelWidth = 0;
    if (layout.hasData || ySpan) {
        for (const Tick& t : Ticks(layout.y, plotBottom - plotTop, kYLabelSpacing)) {
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(t.text));
        }
    }
    const int plotLeft = kMargin + labelWidth + kTick + 2;
    const int plotRight = std::max(plotLeft + 2, right);
    layout.plot = QRect(QPoint(plotLeft, plotTop), QPoint(plotRight, plotBottom));
    layout.x = TAxisMap(xs, plotLeft, plotRight);
    return layout;
}

namespace {

using detail::MergeWalk;
using detail::PointStore;
using detail::Segment;

// Where the walk through the sorted segments starts. With a window: at every point from two
// pixel columns left of the plot on, and at the last drawn point (finite X and Y) before them,
// for the line that enters; the points before that one only make stretches left of the plot.
// Without a window: at the beginning.
std::vector<std::size_t> WalkStart(const PointStore& points, const TChartLayout& layout,
                                   bool window) {
    std::vector<std::size_t> start(points.SegmentCount(), 0);
    if (!window) {
        return start;
    }
    const double from = layout.x.Value(layout.plot.left() - 2);
    std::size_t before = start.size();
    std::size_t beforeAt = 0;
    double beforeX = 0;
    for (std::size_t k = 0; k < start.size(); ++k) {
        const Segment& s = points.SegmentAt(k);
        start[k] = s.LowerBound(from);
        std::size_t p = start[k];
        while (p > 0 && !(std::isfinite(s.X(p - 1)) && std::isfinite(s.Y(p - 1)))) {
            --p;
        }
        // On equal X the newer segment's point is the later one.
        if (p > 0 && (before == start.size() || !(s.X(p - 1) < beforeX))) {
            before = k;
            beforeAt = p - 1;
            beforeX = s.X(p - 1);
        }
    }
    if (before < start.size()) {
        start[before] = beforeAt;
    }
    return start;
}

// The last pixel column that the clip of the plot area shows; with a window, the walk ends at
// the first drawn point beyond it.
std::int64_t LastColumn(const TChartLayout& layout) {
    return layout.plot.right() + 1;
}

// Point by point, in list order.
void DrawPoints(LineBuilder& line, const PointStore& points, const TChartLayout& layout,
                const std::vector<std::size_t>& start, bool window) {
    const std::int64_t lastColumn = LastColumn(layout);
    MergeWalk walk(points, start);
    const Segment* s = nullptr;
    std::size_t i = 0;
    while (walk.Next(s, i)) {
        const double x = s->X(i);
        const double y = s->Y(i);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            continue;
        }
        const std::int64_t col = layout.x.Pixel(x);
        line.AddPoint(col, layout.y.Pixel(y), s->Colour(i));
        if (window && col > lastColumn) {
            return;
        }
    }
}

// Pixel column by pixel column, when every point has one colour: each column is drawn from
// its first, last, lowest and highest point, which gives the pixels of every stretch in it.
// In each segment, the points of a column are found by doubling steps and bisection on X,
// and their extremes come from the block summaries.
void DrawColumns(LineBuilder& line, const PointStore& points, const TChartLayout& layout,
                 const std::vector<std::size_t>& start, bool window, TColor colour) {
    const TAxisMap& mx = layout.x;
    const TAxisMap& my = layout.y;
    const std::int64_t lastColumn = LastColumn(layout);
    struct Cursor {
        const Segment* s;
        std::size_t i;
        std::size_t end;
    };
    std::vector<Cursor> cursors;
    for (std::size_t k = 0; k < points.SegmentCount(); ++k) {
        const Segment& s = points.SegmentAt(k);
        // Infinite X are never drawn; they stand at the two ends of a segment.
        const std::size_t first = std::max(start[k], s.LowerBound(-DBL_MAX));
        const std::size_t end = s.LowerBound(std::numeric_limits<double>::infinity());
        if (first < end) {
            cursors.push_back(Cursor{&s, first, end});
        }
    }
    for (;;) {
        bool any = false;
        std::int64_t col = 0;
        for (const Cursor& c : cursors) {
            if (c.i < c.end) {
                const std::int64_t p = mx.Pixel(c.s->X(c.i));
                col = any ? std::min(col, p) : p;
                any = true;
            }
        }
        if (!any) {
            return;
        }
        bool found = false;
        double firstX = 0, firstY = 0, lastX = 0, lastY = 0, low = 0, high = 0;
        // Segments oldest first: on equal X the first point is the older one's, the last the
        // newer one's.
        for (Cursor& c : cursors) {
            const Segment& s = *c.s;
            if (c.i >= c.end || mx.Pixel(s.X(c.i)) != col) {
                continue;
            }
            // Past the column, or the end.
            const std::size_t j =
                detail::GallopFrom([&s](std::size_t i) { return s.X(i); }, c.i, c.end,
                                   [&](double v) { return mx.Pixel(v) == col; });
            double a = 0, b = 0;
            if (c.s->Extremes(c.i, j, a, b)) {
                std::size_t f = c.i;
                while (!std::isfinite(s.Y(f))) {
                    ++f;
                }
                std::size_t l = j - 1;
                while (!std::isfinite(s.Y(l))) {
                    --l;
                }
                if (!found || s.X(f) < firstX) {
                    firstX = s.X(f);
                    firstY = s.Y(f);
                }
                if (!found || !(s.X(l) < lastX)) {
                    lastX = s.X(l);
                    lastY = s.Y(l);
                }
                low = found ? std::min(low, a) : a;
                high = found ? std::max(high, b) : b;
                found = true;
            }
            c.i = j;
        }
        if (found) {
            line.AddRun(col, my.Pixel(firstY), my.Pixel(lastY), my.Pixel(low), my.Pixel(high),
                        colour);
        }
        if (window && found && col > lastColumn) {
            return;
        }
    }
}

} // namespace

void DrawSeriesLine(QPainter& painter, const TLineSeries& series, const TChartLayout& layout,
                    bool reduce) {
    if (series.Count() == 0) {
        return;
    }
    const PointStore& points = series.Points();
    LineBuilder line(painter, layout.plot, ToQColor(series.SeriesColor), reduce);
    // The points frozen before the last NaN X, in their order.
    const Segment& frozen = points.Frozen();
    for (std::size_t i = 0; i < frozen.Size(); ++i) {
        const double x = frozen.X(i);
        const double y = frozen.Y(i);
        if (std::isfinite(x) && std::isfinite(y)) {
            line.AddPoint(layout.x.Pixel(x), layout.y.Pixel(y), frozen.Colour(i));
        }
    }
    // Then the sorted part: only what the X span shows when the whole list is sorted.
    const bool window = frozen.Empty();
    const std::vector<std::size_t> start = WalkStart(points, layout, window);
    bool uniform = reduce;
    for (std::size_t k = 0; uniform && k < points.SegmentCount(); ++k) {
        const Segment& s = points.SegmentAt(k);
        uniform = s.Uniform() && s.UniformColour() == points.SegmentAt(0).UniformColour();
    }
    if (uniform && points.SegmentCount() > 0) {
        DrawColumns(line, points, layout, start, window, points.SegmentAt(0).UniformColour());
    } else {
        DrawPoints(line, points, layout, start, window);
    }
    line.Finish();
}

void PaintChart(QPainter& painter, const TChart& chart, const TChartLayout& layout) {
    const QRect plot = layout.plot;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(painter.window(), kPanel);
    if (chart.BackWall.Brush.Style != bsClear) {
        painter.fillRect(plot, ToQColor(chart.BackWall.Brush.Color));
    }

    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height();
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (layout.hasData) {
        for (const Tick& t : Ticks(layout.x, plot.width(), kXLabelSpacing)) {
            if (t.pixel < plot.left() || t.pixel > plot.right()) {
                continue;
            }
            const int px = static_cast<int>(t.pixel);
            painter.drawLine(px, plot.bottom(), px, plot.bottom() + kTick);
            const int w = metrics.horizontalAdvance(t.text);
            painter.drawText(QRect(px - w / 2 - 1, plot.bottom() + kTick + 1, w + 2, lineHeight),
                             Qt::AlignCenter, t.text);
        }
        for (const Tick& t : Ticks(layout.y, plot.height(), kYLabelSpacing)) {
            if (t.pixel < plot.top() || t.pixel > plot.bottom()) {
                continue;
            }
            const int py = static_cast<int>(t.pixel);
            painter.drawLine(plot.left() - kTick, py, plot.left(), py);
            painter.drawText(QRect(0, py - lineHeight / 2, plot.left() - kTick - 2, lineHeight),
                             Qt::AlignRight | Qt::AlignVCenter, t.text);
        }
    }

    painter.save();
    painter.setClipRect(plot.adjusted(0, 0, 1, 1));
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& s = chart.Series(i);
        if (s.Active) {
            DrawSeriesLine(painter, s, layout);
        }
    }
    painter.restore();

    if (!layout.title.isEmpty()) {
        QStringList lines;
        for (const std::string& line : chart.Title.Text) {
            lines << QString::fromStdString(line);
        }
        painter.setPen(QPen(Qt::black, 0));
        painter.drawText(layout.title, Qt::AlignHCenter | Qt::AlignTop, lines.join('\n'));
    }

    if (!layout.legend.isEmpty()) {
        const QRect box = layout.legend;
        painter.fillRect(box, Qt::white);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        int row = 0;
        for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
            const TLineSeries& s = chart.Series(i);
            if (!s.ShowInLegend) {
                continue;
            }
            const int top = box.top() + 3 + row * lineHeight;
            const int mid = top + lineHeight / 2;
            painter.fillRect(QRect(box.left() + 4, mid - 1, kLegendLine, 2),
                             ToQColor(s.SeriesColor));
            painter.setPen(QPen(Qt::black, 0));
            const std::string& text = s.Title.empty() ? s.Name() : s.Title;
            painter.drawText(QRect(box.left() + 4 + kLegendLine + 4, top,
                                   box.right() - (box.left() + kLegendLine + 8), lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(text));
            ++row;
        }
    }
}

} // namespace chart
