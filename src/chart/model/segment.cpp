// SPDX-License-Identifier: MIT
// One sorted segment: its additions at either end, the summaries of its blocks, the searches
// and summaries of its points, and the merge of two segments into it a slice at a time.
#include "chart/model/segment.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace chart {

// The kept summaries of the stretches `edges` describe, of the points the segment had at
// epoch, head and n: six values a stretch, its first X and Y, its last X and Y, its least and
// greatest Y; a NaN first X where it has none.
struct TColumnMemo {
    static constexpr std::size_t kValues = 6;
    std::uint64_t epoch = 0;
    std::size_t head = 0;
    std::size_t n = 0;
    std::vector<double> edges;
    std::vector<double> sums;
};

TColumnMemoSlot& TColumnMemoSlot::operator=(TColumnMemoSlot&& other) noexcept {
    delete memo_.exchange(other.memo_.exchange(nullptr));
    return *this;
}

TColumnMemoSlot::~TColumnMemoSlot() {
    delete memo_.load();
}

std::unique_ptr<TColumnMemo> TColumnMemoSlot::Take() const noexcept {
    return std::unique_ptr<TColumnMemo>(memo_.exchange(nullptr));
}

void TColumnMemoSlot::Give(std::unique_ptr<TColumnMemo> memo) const noexcept {
    delete memo_.exchange(memo.release());
}

void TColumnMemoSlot::Clear() noexcept {
    delete memo_.exchange(nullptr);
}

void TPointSummary::Join(const TPointSummary& later) {
    if (later.empty) {
        return;
    }
    if (empty) {
        *this = later;
        return;
    }
    if (later.first.x < first.x) {
        first = later.first;
    }
    if (!(later.last.x < last.x)) {
        last = later.last;
    }
    lowest = std::min(lowest, later.lowest);
    highest = std::max(highest, later.highest);
}

namespace {

constexpr std::size_t kMinCapacity = 64;
// The pages at the front of a merge's X and Y taken from the spare pages: the two segments it
// merges give up their first pages only once those are merged.
constexpr std::size_t kSparePagesAhead = 2;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::size_t kBlock = TSegment::kBlock;
constexpr std::size_t kFan = TSegment::kFan;
// How many stretches ahead a reading of consecutive stretches asks for their places.
constexpr std::size_t kColumnsAhead = 6;

inline bool Drawable(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

} // namespace

TSegment::Arrays TSegment::Arrays::Make(std::size_t capacity, bool colours, bool labels) {
    Arrays a;
    a.capacity = capacity;
    a.x = NewArray<double>(capacity);
    a.y = NewArray<double>(capacity);
    // Level 0 has a summary for every block of places, each level above one for every kFan
    // blocks of the level below, up to a level of a single block.
    std::size_t blocks = (capacity + kBlock - 1) / kBlock;
    std::size_t total = 0;
    a.levels.reserve(16);
    for (;;) {
        a.levels.push_back(total);
        total += blocks;
        if (blocks <= 1) {
            break;
        }
        blocks = (blocks + kFan - 1) / kFan;
    }
    a.sums = NewArray<double>(2 * total);
    a.shapes = NewArray<std::uint8_t>((capacity + kBlock - 1) / kBlock);
    if (colours) {
        a.colours = NewArray<TColor>(capacity);
    }
    if (labels) {
        a.labels = std::make_unique<std::string[]>(capacity);
    }
    return a;
}

void TSegment::MoveTo(Arrays& to, std::size_t at) noexcept {
    auto labels = std::move(a_.labels);
    CopyTo(to, at);
    if (labels) {
        for (std::size_t i = 0; i < n_; ++i) {
            to.labels[at + i] = std::move(labels[head_ + i]);
        }
    }
}

void TSegment::CopyTo(Arrays& to, std::size_t at) const {
    std::copy_n(a_.x.get() + head_, n_, to.x.get() + at);
    std::copy_n(a_.y.get() + head_, n_, to.y.get() + at);
    if (to.colours) {
        if (a_.colours) {
            std::copy_n(a_.colours.get() + head_, n_, to.colours.get() + at);
        } else {
            std::fill_n(to.colours.get() + at, n_, colour_);
        }
    }
    if (to.labels && a_.labels) {
        for (std::size_t i = 0; i < n_; ++i) {
            to.labels[at + i] = a_.labels[head_ + i];
        }
    }
}

namespace {

// Joins the least and greatest finite Y of y[0, count) into lo and hi: two places at a time, a
// Y being finite when Y - Y is zero. The earlier value stays on a tie, as std::min and
// std::max keep it.
void JoinFiniteY(const double* y, std::size_t count, double& lo, double& hi) {
    const __m128d inf = _mm_set1_pd(kInf);
    const __m128d minusInf = _mm_set1_pd(-kInf);
    const __m128d zero = _mm_setzero_pd();
    __m128d low = inf;
    __m128d high = minusInf;
    std::size_t s = 0;
    for (; s + 2 <= count; s += 2) {
        const __m128d v = _mm_loadu_pd(y + s);
        const __m128d finite = _mm_cmpeq_pd(_mm_sub_pd(v, v), zero);
        low = _mm_min_pd(_mm_or_pd(_mm_and_pd(finite, v), _mm_andnot_pd(finite, inf)), low);
        high = _mm_max_pd(_mm_or_pd(_mm_and_pd(finite, v), _mm_andnot_pd(finite, minusInf)), high);
    }
    double l = _mm_cvtsd_f64(_mm_min_pd(low, _mm_unpackhi_pd(low, low)));
    double h = _mm_cvtsd_f64(_mm_max_pd(high, _mm_unpackhi_pd(high, high)));
    if (s < count && std::isfinite(y[s])) {
        l = std::min(l, y[s]);
        h = std::max(h, y[s]);
    }
    lo = std::min(lo, l);
    hi = std::max(hi, h);
}

} // namespace

TSegment::Shape TSegment::ShapeOf(const double* y) noexcept {
    // Pairs of neighbours two at a time: (s, s + 1) and (s + 1, s + 2).
    const __m128d zero = _mm_setzero_pd();
    __m128d finite = _mm_cmpeq_pd(_mm_sub_pd(_mm_set1_pd(y[0]), _mm_set1_pd(y[0])), zero);
    __m128d up = _mm_cmpeq_pd(zero, zero);
    __m128d down = up;
    for (std::size_t s = 0; s + 2 < kBlock; s += 2) {
        const __m128d a = _mm_loadu_pd(y + s);
        const __m128d b = _mm_loadu_pd(y + s + 1);
        finite = _mm_and_pd(finite, _mm_cmpeq_pd(_mm_sub_pd(b, b), zero));
        up = _mm_and_pd(up, _mm_cmple_pd(a, b));
        down = _mm_and_pd(down, _mm_cmpge_pd(a, b));
    }
    const double a = y[kBlock - 2];
    const double b = y[kBlock - 1];
    if (_mm_movemask_pd(finite) != 3 || !std::isfinite(b)) {
        return kAnyShape;
    }
    // A block of equal Y both rises and falls.
    const int rising = _mm_movemask_pd(up) == 3 && a <= b ? kRising : kAnyShape;
    const int falling = _mm_movemask_pd(down) == 3 && a >= b ? kFalling : kAnyShape;
    return static_cast<Shape>(rising | falling);
}

void TSegment::SummariseBlock(std::size_t b) noexcept {
    const double* x = a_.x.get() + b * kBlock;
    const double* y = a_.y.get() + b * kBlock;
    double lo = kInf;
    double hi = -kInf;
    Shape shape = kAnyShape;
    // In a sorted block the X between two finite ones are finite.
    if (std::isfinite(x[0]) && std::isfinite(x[kBlock - 1])) {
        JoinFiniteY(y, kBlock, lo, hi);
        shape = ShapeOf(y);
    } else {
        Scan(b * kBlock, (b + 1) * kBlock, lo, hi);
    }
    a_.sums[2 * b] = lo;
    a_.sums[2 * b + 1] = hi;
    a_.shapes[b] = shape;
    // The block's finite Y. Its least and greatest are those of its points that can be drawn
    // when every X is finite, as in a sorted block with finite X at both ends (in the frozen
    // part, whose X are in no order, JoinFiniteY still looked at every Y). The least positive
    // one is the least one when that is positive.
    if (!(std::isfinite(x[0]) && std::isfinite(x[kBlock - 1])) || (lo <= 0 && hi > 0)) {
        for (std::size_t i = 0; i < kBlock; ++i) {
            summarisedY_.Add(y[i]);
        }
    } else if (lo <= hi) {
        summarisedY_.Add(lo);
        summarisedY_.Add(hi);
    }
}

void TSegment::JoinXRange(TValueRange& range) const {
    constexpr double kMax = std::numeric_limits<double>::max();
    // The points ascend: the finite X lie between the infinite ones at either end.
    const std::size_t first = LowerBound(-kMax);
    const std::size_t end = UpperBound(kMax);
    if (first < end) {
        range.Add(X(first));
        range.Add(X(end - 1));
        const std::size_t positive = UpperBound(0);
        if (positive < end) {
            range.Add(X(positive));
        }
    }
}

void TSegment::JoinYRange(TValueRange& range) const {
    range.Join(summarisedY_);
    // The places outside the settled blocks.
    const std::size_t end = head_ + n_;
    const std::size_t lo = settledLo_ < settledHi_ ? std::max(head_, settledLo_ * kBlock) : end;
    const std::size_t hi = settledLo_ < settledHi_ ? std::min(end, settledHi_ * kBlock) : end;
    for (std::size_t i = head_; i < lo; ++i) {
        range.Add(a_.y[i]);
    }
    for (std::size_t i = hi; i < end; ++i) {
        range.Add(a_.y[i]);
    }
}

TSegment::Shape TSegment::Joined(Shape before, Shape after, double last, double first) noexcept {
    const int rising = last <= first ? kRising : kAnyShape;
    const int falling = last >= first ? kFalling : kAnyShape;
    return static_cast<Shape>(before & after & (rising | falling));
}

void TSegment::JoinPlaces(std::size_t from, std::size_t to, double& lo, double& hi) const {
    const double* y = a_.y.get();
    const double* sums = a_.sums.get();
    while (from < to) {
        const std::size_t b = from / kBlock;
        const std::size_t end = std::min(to, (b + 1) * kBlock);
        const Shape shape = Settled(b) ? static_cast<Shape>(a_.shapes[b]) : kAnyShape;
        if (shape == kAnyShape) {
            JoinFiniteY(y + from, end - from, lo, hi);
        } else {
            // The Y at the ends, those at the block's ends from its summary.
            const bool rising = (shape & kRising) != 0;
            const double a = from == b * kBlock ? sums[2 * b + (rising ? 0 : 1)] : y[from];
            const double z = end == (b + 1) * kBlock ? sums[2 * b + (rising ? 1 : 0)] : y[end - 1];
            lo = std::min(lo, rising ? a : z);
            hi = std::max(hi, rising ? z : a);
        }
        from = end;
    }
}

void TSegment::Settle(std::size_t b, bool summarised) noexcept {
    if (b * kBlock < head_ || (b + 1) * kBlock > head_ + n_) {
        return;
    }
    // The full blocks always form one stretch, which grows by one block at either end. The
    // stretch keeps one shape while each block has it and so do the places where they meet.
    if (settledLo_ == settledHi_) {
        settledLo_ = b;
        settledHi_ = b + 1;
    } else if (b == settledHi_) {
        ++settledHi_;
    } else if (b + 1 == settledLo_) {
        --settledLo_;
    } else {
        return;
    }
    if (!summarised) {
        SummariseBlock(b);
    }
    const Shape shape = static_cast<Shape>(a_.shapes[b]);
    const double* y = a_.y.get();
    if (settledHi_ - settledLo_ == 1) {
        settledShape_ = shape;
    } else if (b + 1 == settledHi_) {
        settledShape_ = Joined(settledShape_, shape, y[b * kBlock - 1], y[b * kBlock]);
    } else {
        settledShape_ = Joined(shape, settledShape_, y[(b + 1) * kBlock - 1], y[(b + 1) * kBlock]);
    }
    // The block above that it completes, level after level.
    std::size_t span = 1; // blocks of places under one block of the level
    for (std::size_t k = 1; k < a_.levels.size(); ++k) {
        span *= kFan;
        const std::size_t e = b / span;
        if (e * span < settledLo_ || (e + 1) * span > settledHi_) {
            return;
        }
        const double* below = a_.sums.get() + 2 * (a_.levels[k - 1] + e * kFan);
        double lo = below[0];
        double hi = below[1];
        for (std::size_t c = 1; c < kFan; ++c) {
            lo = std::min(lo, below[2 * c]);
            hi = std::max(hi, below[2 * c + 1]);
        }
        double* sum = a_.sums.get() + 2 * (a_.levels[k] + e);
        sum[0] = lo;
        sum[1] = hi;
    }
}

void TSegment::SettleAll(std::size_t keptLo, std::size_t keptHi) noexcept {
    settledLo_ = settledHi_ = 0;
    settledShape_ = kAnyShape;
    if (n_ == 0) {
        return;
    }
    const std::size_t first = (head_ + kBlock - 1) / kBlock;
    const std::size_t end = (head_ + n_) / kBlock;
    for (std::size_t b = first; b < end; ++b) {
        Settle(b, b >= keptLo && b < keptHi);
    }
}

void TSegment::Scan(std::size_t from, std::size_t to, double& lo, double& hi) const {
    const double* x = a_.x.get();
    const double* y = a_.y.get();
    for (std::size_t s = from; s < to; ++s) {
        if (Drawable(x[s], y[s])) {
            lo = std::min(lo, y[s]);
            hi = std::max(hi, y[s]);
        }
    }
}

std::size_t TSegment::FirstDrawableSlot(std::size_t from, std::size_t to) const {
    std::size_t s = from;
    while (s < to) {
        const std::size_t b = s / kBlock;
        if (s % kBlock == 0 && s + kBlock <= to && Settled(b) && !BlockHasDrawable(b)) {
            s += kBlock;
            continue;
        }
        if (Drawable(a_.x[s], a_.y[s])) {
            return s;
        }
        ++s;
    }
    return to;
}

std::size_t TSegment::LastDrawableEnd(std::size_t from, std::size_t to) const {
    std::size_t s = to;
    while (s > from) {
        const std::size_t b = (s - 1) / kBlock;
        if (s % kBlock == 0 && s >= from + kBlock && Settled(b) && !BlockHasDrawable(b)) {
            s -= kBlock;
            continue;
        }
        if (Drawable(a_.x[s - 1], a_.y[s - 1])) {
            return s;
        }
        --s;
    }
    return from;
}

TPointSummary TSegment::Summarise(std::size_t from, std::size_t to) const {
    TPointSummary sum;
    if (from >= to) {
        return sum;
    }
    const std::size_t s = head_ + from;
    const std::size_t e = head_ + to;
    const double* y = a_.y.get();
    if (settledShape_ != kAnyShape && s >= settledLo_ * kBlock && e <= settledHi_ * kBlock) {
        // Places of full blocks of one shape, as is every stretch of one rising or falling
        // curve: all can be drawn, the least and greatest Y are at the ends.
        const std::size_t l = e - 1;
        sum.empty = false;
        sum.first = PointAt(s);
        sum.last = PointAt(l);
        const bool rising = (settledShape_ & kRising) != 0;
        sum.lowest = rising ? y[s] : y[l];
        sum.highest = rising ? y[l] : y[s];
        return sum;
    }
    const std::size_t f = FirstDrawableSlot(s, e);
    if (f == e) {
        return sum;
    }
    const std::size_t l = LastDrawableEnd(f, e) - 1;
    sum.empty = false;
    sum.first = PointAt(f);
    sum.last = PointAt(l);
    double lo = kInf;
    double hi = -kInf;
    // The full blocks inside [f, l] from their summaries, the places around them block by block.
    std::size_t b0 = std::max((f + kBlock - 1) / kBlock, settledLo_);
    std::size_t b1 = std::min((l + 1) / kBlock, settledHi_);
    // f and l can be drawn: every X between them is finite.
    if (b0 >= b1) {
        JoinPlaces(f, l + 1, lo, hi);
    } else {
        JoinPlaces(f, b0 * kBlock, lo, hi);
        JoinPlaces(b1 * kBlock, l + 1, lo, hi);
        const double* sums = a_.sums.get();
        for (std::size_t k = 0; b0 < b1; ++k) {
            const double* level = sums + 2 * a_.levels[k];
            while (b0 < b1 && b0 % kFan != 0) {
                lo = std::min(lo, level[2 * b0]);
                hi = std::max(hi, level[2 * b0 + 1]);
                ++b0;
            }
            while (b0 < b1 && b1 % kFan != 0) {
                --b1;
                lo = std::min(lo, level[2 * b1]);
                hi = std::max(hi, level[2 * b1 + 1]);
            }
            b0 /= kFan;
            b1 /= kFan;
        }
    }
    sum.lowest = lo;
    sum.highest = hi;
    return sum;
}

void TSegment::JoinColumns(std::span<const double> edges, std::span<TPointSummary> out) const {
    const std::size_t columns = out.size();
    if (edges.size() < columns + 1) {
        return;
    }
    // f(k, summary) for every stretch k that holds any point.
    auto each = [&](auto f) {
        std::size_t i = LowerBound(edges[0]);
        std::size_t step = 0; // points in the last stretch that held any
        for (std::size_t k = 0; k < columns && i < n_; ++k) {
            // Stretches that come before the segment's next point are empty.
            if (!(edges[k + 1] > X(i))) {
                continue;
            }
            // The stretches are usually about as wide as the one before: the search starts
            // where that width would end this one. In a large segment the places that the
            // searches and summaries of the stretches a few ahead read are far apart and not
            // in the cache: asked for now, they are there when those stretches come.
            if (step > kBlock) {
                const std::size_t ahead = std::min(i + kColumnsAhead * step, n_ - 1) + head_;
                __builtin_prefetch(a_.x.get() + ahead);
                __builtin_prefetch(a_.y.get() + ahead);
                __builtin_prefetch(a_.y.get() + ahead - 1);
            }
            const std::size_t j = LowerBoundFrom(edges[k + 1], i, i + step);
            f(k, Summarise(i, j));
            step = j - i;
            i = j;
        }
    };
    auto join = [&](std::size_t k, const TPointSummary& sum) { out[k].Join(sum); };
    if (a_.colours || n_ < kMemoPointsPerColumn * columns) {
        each(join);
        return;
    }
    std::unique_ptr<TColumnMemo> memo = memo_.Take();
    const bool kept =
        memo && memo->epoch == epoch_ && memo->head == head_ && memo->n == n_ &&
        memo->sums.size() == TColumnMemo::kValues * columns &&
        std::equal(edges.begin(), edges.end(), memo->edges.begin(), memo->edges.end());
    if (!kept) {
        constexpr std::size_t kValues = TColumnMemo::kValues;
        try {
            if (!memo) {
                memo = std::make_unique<TColumnMemo>();
            }
            memo->edges.assign(edges.begin(), edges.end());
            memo->sums.assign(kValues * columns, std::numeric_limits<double>::quiet_NaN());
        } catch (const std::bad_alloc&) {
            // Without the memory to keep them, the summaries are joined as they are made.
            each(join);
            return;
        }
        memo->epoch = epoch_;
        memo->head = head_;
        memo->n = n_;
        double* sums = memo->sums.data();
        each([&](std::size_t k, const TPointSummary& sum) {
            if (!sum.empty) {
                double* m = sums + kValues * k;
                m[0] = sum.first.x;
                m[1] = sum.first.y;
                m[2] = sum.last.x;
                m[3] = sum.last.y;
                m[4] = sum.lowest;
                m[5] = sum.highest;
            }
        });
    }
    const double* m = memo->sums.data();
    for (std::size_t k = 0; k < columns; ++k, m += TColumnMemo::kValues) {
        if (!std::isnan(m[0])) {
            out[k].Join(TPointSummary{false, TPoint{m[0], m[1], colour_},
                                      TPoint{m[2], m[3], colour_}, m[4], m[5]});
        }
    }
    memo_.Give(std::move(memo));
}

bool TSegment::LastDrawable(std::size_t to, TPoint& point) const {
    const std::size_t end = LastDrawableEnd(head_, head_ + to);
    if (end == head_) {
        return false;
    }
    const std::size_t l = end - 1;
    point = PointAt(l);
    return true;
}

void TSegment::Grow(bool front) {
    const std::size_t capacity = std::max(kMinCapacity, 2 * n_ + 1);
    const std::size_t room = capacity - n_;
    // The growing side gets at least half of the room, the other keeps what it had up to the
    // other half.
    std::size_t frontRoom =
        front ? room - std::min(a_.capacity - head_ - n_, room / 2) : std::min(head_, room / 2);
    // The points move by whole blocks where the room allows, so that their blocks keep their
    // summaries.
    const std::size_t off = (frontRoom + kBlock - head_ % kBlock) % kBlock;
    if (frontRoom >= off + (front ? 1 : 0)) {
        frontRoom -= off;
    }
    MoveToNew(capacity, frontRoom);
}

void TSegment::MoveToNew(std::size_t capacity, std::size_t frontRoom) {
    Arrays grown = Arrays::Make(capacity, a_.colours != nullptr, a_.labels != nullptr);
    // Nothing below throws: the labels are moved, not copied.
    MoveTo(grown, frontRoom);
    // Points that move by whole blocks, as those of a segment that grows at its end, keep the
    // blocks they fill: the summaries and shapes of those blocks move with them, and only the
    // levels above, laid out anew, are made again.
    std::size_t keptLo = 0;
    std::size_t keptHi = 0;
    if (frontRoom % kBlock == head_ % kBlock && settledLo_ < settledHi_) {
        keptLo = settledLo_ + frontRoom / kBlock - head_ / kBlock;
        keptHi = keptLo + (settledHi_ - settledLo_);
        std::copy(a_.sums.get() + 2 * settledLo_, a_.sums.get() + 2 * settledHi_,
                  grown.sums.get() + 2 * keptLo);
        std::copy(a_.shapes.get() + settledLo_, a_.shapes.get() + settledHi_,
                  grown.shapes.get() + keptLo);
    }
    a_ = std::move(grown);
    head_ = frontRoom;
    front_ = 0;
    pagesTaken_ = 0;
    ++epoch_;
    SettleAll(keptLo, keptHi);
}

void TSegment::MakeRoom(bool front, TColor colour, std::string_view label) {
    if (front ? head_ == front_ : head_ + n_ == a_.capacity) {
        Grow(front);
    }
    if (!a_.colours && n_ > 0 && colour != colour_) {
        auto colours = NewArray<TColor>(a_.capacity);
        std::fill_n(colours.get(), a_.capacity, colour_);
        a_.colours = std::move(colours);
    }
    if (!a_.labels && !label.empty()) {
        a_.labels = std::make_unique<std::string[]>(a_.capacity);
    }
}

void TSegment::Store(std::size_t slot, double x, double y, TColor colour,
                     std::string label) noexcept {
    if (n_ == 0 && !a_.colours) {
        colour_ = colour;
    }
    a_.x[slot] = x;
    a_.y[slot] = y;
    if (a_.colours) {
        a_.colours[slot] = colour;
    }
    if (a_.labels) {
        a_.labels[slot] = std::move(label);
    }
    ++n_;
    Settle(slot / kBlock);
}

void TSegment::Append(double x, double y, TColor colour, std::string_view label) {
    std::string text(label);
    MakeRoom(false, colour, label);
    Store(head_ + n_, x, y, colour, std::move(text));
}

void TSegment::Prepend(double x, double y, TColor colour, std::string_view label) {
    std::string text(label);
    MakeRoom(true, colour, label);
    --head_;
    Store(head_, x, y, colour, std::move(text));
}

void TSegment::Reset() noexcept {
    if (front_ > 0) {
        // Pages of its front went to a merge: the room is not whole.
        a_ = Arrays();
    }
    front_ = 0;
    pagesTaken_ = 0;
    a_.colours = nullptr;
    a_.labels = nullptr;
    head_ = 0;
    n_ = 0;
    colour_ = 0;
    settledLo_ = settledHi_ = 0;
    settledShape_ = kAnyShape;
    summarisedY_ = {};
    ++epoch_;
    memo_.Clear();
}

void TSegment::Reserve(std::size_t capacity) {
    if (n_ != 0 || (front_ == 0 && a_.capacity >= capacity)) {
        return;
    }
    a_ = Arrays::Make(std::max(capacity, std::size_t{1}), false, false);
    head_ = 0;
    front_ = 0;
    pagesTaken_ = 0;
    ++epoch_;
}

std::size_t TSegment::LowerBound(double x) const {
    const double* begin = a_.x.get() + head_;
    return static_cast<std::size_t>(std::lower_bound(begin, begin + n_, x) - begin);
}

std::size_t TSegment::LowerBoundFrom(double x, std::size_t hint, std::size_t guess) const {
    const double* b = a_.x.get() + head_;
    if (hint > n_ || (hint > 0 && !(b[hint - 1] < x))) {
        return LowerBound(x);
    }
    // Every point before lo is less than x, every point from hi on is not. Galloping out from
    // the guess finds the place in a few steps when the guess is near it.
    std::size_t lo = hint;
    std::size_t hi = n_;
    std::size_t g = std::clamp(guess, lo, hi);
    if (g > lo && !(b[g - 1] < x)) {
        // Back towards lo.
        hi = g - 1;
        std::size_t step = 1;
        while (hi > lo + step && !(b[hi - step - 1] < x)) {
            hi -= step;
            step *= 2;
        }
        lo = hi > lo + step ? hi - step : lo;
    } else {
        lo = g;
        std::size_t step = 1;
        while (lo + step <= n_ && b[lo + step - 1] < x) {
            lo += step;
            step *= 2;
        }
        hi = std::min(lo + step, n_);
    }
    // The last steps without branches that depend on the data, whose outcomes no processor
    // can predict.
    const double* base = b + lo;
    std::size_t len = hi - lo;
    while (len > 1) {
        const std::size_t half = len / 2;
        base = base[half - 1] < x ? base + half : base;
        len -= half;
    }
    return static_cast<std::size_t>(base - b) + (len == 1 && *base < x ? 1 : 0);
}

std::size_t TSegment::UpperBound(double x) const {
    const double* begin = a_.x.get() + head_;
    return static_cast<std::size_t>(std::upper_bound(begin, begin + n_, x) - begin);
}

TSegment TSegment::WithRoom(std::size_t n, const TSegment& from) {
    TSegment s;
    s.a_ =
        Arrays::Make(std::max(n, from.n_), from.a_.colours != nullptr, from.a_.labels != nullptr);
    from.CopyTo(s.a_, 0);
    s.n_ = from.n_;
    s.colour_ = from.colour_;
    s.SettleAll();
    return s;
}

TSegment TSegment::ForMerge(const TSegment& older, const TSegment& newer) {
    const bool colours = older.a_.colours || newer.a_.colours ||
                         (older.n_ > 0 && newer.n_ > 0 && older.colour_ != newer.colour_);
    const bool labels = older.a_.labels || newer.a_.labels;
    TSegment out;
    out.a_ = Arrays::Make(older.n_ + newer.n_, colours, labels);
    out.colour_ = older.n_ > 0 ? older.colour_ : newer.colour_;
    return out;
}

namespace {

// The number of points of a in the first k points of the merge of a and b: a[0, i) and
// b[0, k - i) are those points, the point of a first on equal X.
std::size_t SplitAt(const double* a, std::size_t na, const double* b, std::size_t nb,
                    std::size_t k) {
    std::size_t lo = k > nb ? k - nb : 0;
    std::size_t hi = std::min(k, na);
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // a[mid] goes before b[k - mid - 1]: more of a belong to the first k.
        if (!(b[k - mid - 1] < a[mid])) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

} // namespace

bool TSegment::Merge(TSegment& older, TSegment& newer, std::size_t count) {
    const double* ax = older.a_.x.get() + older.head_;
    const double* ay = older.a_.y.get() + older.head_;
    const double* bx = newer.a_.x.get() + newer.head_;
    const double* by = newer.a_.y.get() + newer.head_;
    double* ox = a_.x.get();
    double* oy = a_.y.get();
    const std::size_t na = older.n_;
    const std::size_t nb = newer.n_;
    const std::size_t n = na + nb;
    const std::size_t c = std::min(n, count);
    // The merged points go to places k0 to k1; `taken` of them come from older.
    const std::size_t k0 = n_;
    const std::size_t k1 = k0 + c;
    std::size_t taken = 0;
    if (!a_.colours && !a_.labels) {
        // One step, without a branch on the comparison: its result picks the places to copy.
        auto step = [&](std::size_t& i, std::size_t& j, std::size_t& o) {
            const bool takeNewer = bx[j] < ax[i];
            const double* x = takeNewer ? bx + j : ax + i;
            const double* y = takeNewer ? by + j : ay + i;
            ox[o] = *x;
            oy[o] = *y;
            ++o;
            j += takeNewer;
            i += !takeNewer;
        };
        // Up to `to` from places i and j, which the merged order passes at o.
        auto lane = [&](std::size_t& i, std::size_t& j, std::size_t& o, std::size_t to) {
            while (o < to && i < na && j < nb) {
                step(i, j, o);
            }
            const std::size_t restA = std::min(na - i, to - o);
            std::copy_n(ax + i, restA, ox + o);
            std::copy_n(ay + i, restA, oy + o);
            i += restA;
            o += restA;
            const std::size_t restB = std::min(nb - j, to - o);
            std::copy_n(bx + j, restB, ox + o);
            std::copy_n(by + j, restB, oy + o);
            j += restB;
            o += restB;
        };
        constexpr std::size_t kLanes = 4;
        if (c < 1024 * kLanes) {
            std::size_t i = 0;
            std::size_t j = 0;
            std::size_t o = k0;
            lane(i, j, o, k1);
            taken = i;
        } else {
            // Each step waits for the comparison before it; a long slice is cut into four lanes
            // of equal length, at the places where the merged order passes from one to the
            // next, and the lanes are stepped side by side.
            std::size_t i[kLanes], iEnd[kLanes], j[kLanes], jEnd[kLanes], o[kLanes];
            std::size_t i0 = 0;
            for (std::size_t q = 0; q < kLanes; ++q) {
                const std::size_t from = c * q / kLanes;
                const std::size_t to = c * (q + 1) / kLanes;
                const std::size_t i1 = q + 1 == kLanes && c == n ? na : SplitAt(ax, na, bx, nb, to);
                i[q] = i0;
                iEnd[q] = i1;
                j[q] = from - i0;
                jEnd[q] = to - i1;
                o[q] = k0 + from;
                i0 = i1;
            }
            for (;;) {
                // Steps that no lane can take past the end of either of its inputs.
                std::size_t steps = n;
                for (std::size_t q = 0; q < kLanes; ++q) {
                    steps = std::min({steps, iEnd[q] - i[q], jEnd[q] - j[q]});
                }
                if (steps < 16) {
                    // Too few to be worth stepping side by side: each lane finishes alone.
                    break;
                }
                std::size_t i0 = i[0], i1 = i[1], i2 = i[2], i3 = i[3];
                std::size_t j0 = j[0], j1 = j[1], j2 = j[2], j3 = j[3];
                std::size_t o0 = o[0], o1 = o[1], o2 = o[2], o3 = o[3];
                for (std::size_t s = 0; s < steps; ++s) {
                    step(i0, j0, o0);
                    step(i1, j1, o1);
                    step(i2, j2, o2);
                    step(i3, j3, o3);
                }
                i[0] = i0, i[1] = i1, i[2] = i2, i[3] = i3;
                j[0] = j0, j[1] = j1, j[2] = j2, j[3] = j3;
                o[0] = o0, o[1] = o1, o[2] = o2, o[3] = o3;
            }
            for (std::size_t q = 0; q < kLanes; ++q) {
                while (i[q] < iEnd[q] && j[q] < jEnd[q]) {
                    step(i[q], j[q], o[q]);
                }
                std::copy(ax + i[q], ax + iEnd[q], ox + o[q]);
                std::copy(ay + i[q], ay + iEnd[q], oy + o[q]);
                o[q] += iEnd[q] - i[q];
                std::copy(bx + j[q], bx + jEnd[q], ox + o[q]);
                std::copy(by + j[q], by + jEnd[q], oy + o[q]);
            }
            taken = iEnd[kLanes - 1];
        }
    } else {
        std::size_t i = 0;
        std::size_t j = 0;
        for (std::size_t o = k0; o < k1; ++o) {
            const bool takeNewer = i == na || (j < nb && bx[j] < ax[i]);
            const TSegment& s = takeNewer ? newer : older;
            const std::size_t k = takeNewer ? j++ : i++;
            ox[o] = s.X(k);
            oy[o] = s.Y(k);
            if (a_.colours) {
                a_.colours[o] = s.Colour(k);
            }
            if (a_.labels) {
                // A long label asks for memory: should there be none, this slice's points are
                // not counted and the merge can be given up.
                a_.labels[o] = s.Label(k);
            }
        }
        taken = i;
    }
    n_ = k1;
    // The blocks just filled, the one that the slice before left unfinished among them.
    for (std::size_t b = k0 / kBlock; b < k1 / kBlock; ++b) {
        Settle(b);
    }
    older.DropFront(taken);
    newer.DropFront(c - taken);
    return older.n_ == 0 && newer.n_ == 0;
}

void TSegment::TakePages(TSegment& older, TSegment& newer) noexcept {
    // The first page that no slice has written yet.
    std::size_t at = std::max(pagesTaken_, (n_ + kPagePlaces - 1) / kPagePlaces);
    if (at < kSparePagesAhead) {
        // Those at the front: the two have given up none yet.
        const std::size_t x = TakeSparePages(a_.x, kSparePagesAhead - at, at);
        at += TakeSparePages(a_.y, x, at);
    }
    for (TSegment* from : {&older, &newer}) {
        // The pages wholly before the first point left that X and Y both still hold.
        const std::size_t given = from->a_.x.get_deleter().given;
        if (given != from->a_.y.get_deleter().given) {
            continue;
        }
        const std::size_t dead = from->head_ / kPagePlaces;
        const std::size_t want = dead - std::min(dead, given / kHugePage);
        const std::size_t moved = MovePages(from->a_.x, want, a_.x, at);
        const bool all = MovePages(from->a_.y, moved, a_.y, at) == moved;
        // No point may go before these places again.
        from->front_ = std::max(from->a_.x.get_deleter().given, from->a_.y.get_deleter().given) /
                       sizeof(double);
        if (!all) {
            // The system refused: the pages that did not move are filled as new ones.
            break;
        }
        at += moved;
    }
    pagesTaken_ = at;
}

void TSegment::DropFront(std::size_t k) noexcept {
    head_ += k;
    n_ -= k;
    ++epoch_;
    // The full blocks that are left: those of the settled stretch from the first one that
    // starts at or after the new first place.
    const std::size_t first = (head_ + kBlock - 1) / kBlock;
    if (n_ == 0 || first >= settledHi_) {
        settledLo_ = settledHi_ = 0;
        settledShape_ = kAnyShape;
    } else {
        settledLo_ = std::max(settledLo_, first);
    }
}

} // namespace chart
