// SPDX-License-Identifier: MIT
// The points of one line series: X, Y, colour and label, in list order.
//
// The list is kept as a few sorted segments. A segment holds the points of a stretch of
// consecutive additions in ascending X, the older of two equal X first; a later segment holds
// later additions. The list is the merge of the segments, taking from the older segment on
// equal X: ascending X with the newest last among equal X.
//
// The newest segment takes every addition that goes after its last point or before its first
// one: a solve run, rising or falling, is one segment, and its additions cost O(1) amortised.
// Any other addition starts a new segment. Before it, two neighbouring segments of about equal
// size merge, as in a binary counter whose carries are spread over the next additions, as long
// as the merge stays within kMergeLimit points: each point is moved only a few times, and no
// addition pays for more than one such merge. At most kMaxSegments segments are kept; beyond
// that the two neighbours of least total size merge, whatever their size.
//
// A NaN X is never greater than anything: it is appended after everything, and the walk of
// every later addition stops at it. The points up to the last NaN then stand in their order in
// the frozen part, and the sorted segments follow them. This is the only place that knows of
// NaN X.
//
// Every addition and merge gives the strong guarantee: when memory runs out the store is as it
// was. Reading never allocates and never changes the store.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace chart {

using TColor = std::uint32_t;

// A point that can be drawn: its X and Y are finite.
struct TPoint {
    double x = 0;
    double y = 0;
    TColor colour = 0;
};

// The points that can be drawn of a stretch of the list: the first and the last in list
// order, and the least and greatest Y; `empty` when there is none.
struct TPointSummary {
    bool empty = true;
    TPoint first;
    TPoint last;
    double lowest = 0;
    double highest = 0;
};

// The points come and go in arrays of up to megabytes. By default the C library gives such
// memory back to the system as soon as it is freed and takes fresh pages for the next array,
// each page then costing a fault on its first use; a run into a fresh chart spends more time
// in those faults than in its arithmetic. Called once at start-up, this keeps freed memory in
// the process for the arrays that follow.
void KeepFreedMemory();

// Least and greatest of the finite values met.
struct TValueRange {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    bool Empty() const { return !(min <= max); }
    void Add(double v) {
        if (std::isfinite(v)) {
            min = v < min ? v : min;
            max = v > max ? v : max;
        }
    }
    void Add(const TValueRange& r) {
        min = r.min < min ? r.min : min;
        max = r.max > max ? r.max : max;
    }
};

// Room for a run of points that the caller writes straight into a segment's arrays: the X and Y
// of each point at place `at`, which then moves by `step` towards `end`. The points must keep
// the segment's order: at the back each X not less than the one before it (at first, the
// segment's last X), at the front each X less than the one before it (the segment's first X).
struct TRunRoom {
    double* x = nullptr;
    double* y = nullptr;
    std::ptrdiff_t at = 0;
    std::ptrdiff_t end = 0;
    std::ptrdiff_t step = 1;
    bool front = false;
};

// Throws std::out_of_range for a position beyond a list's end.
[[noreturn]] void ThrowListIndexError(std::size_t index);

namespace detail {
inline constexpr std::size_t kMaxSegments = 64;
} // namespace detail

// Where the readings of one walk from left to right have come to, so that each reading goes
// on from there instead of searching from the start.
struct TReadCursor {
    std::array<std::size_t, detail::kMaxSegments> at{};
};

namespace detail {

inline bool Drawable(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

// Points in arrays with room at both ends; X, Y and the least and greatest Y of each block
// of kBlock places, the colours only once they differ, the labels only once there is one.
class Segment {
public:
    static constexpr std::size_t kBlock = 16;

    Segment() = default;
    Segment(Segment&&) noexcept = default;
    Segment& operator=(Segment&&) noexcept = default;

    std::size_t Size() const { return n_; }
    double X(std::size_t i) const { return a_.x[head_ + i]; }
    double Y(std::size_t i) const { return a_.y[head_ + i]; }
    TColor Colour(std::size_t i) const { return a_.colours ? a_.colours[head_ + i] : colour_; }
    std::string_view Label(std::size_t i) const {
        return a_.labels ? std::string_view(a_.labels[head_ + i]) : std::string_view();
    }
    bool Uniform() const { return !a_.colours; }
    bool Labelled() const { return a_.labels != nullptr; }
    TColor UniformColour() const { return colour_; }

    // Appends a point without a label when it keeps the order and fits without any new
    // memory; false, and nothing changed, otherwise.
    bool TryAppend(double x, double y, TColor colour) noexcept {
        const std::size_t slot = head_ + n_;
        if (n_ == 0 || slot == a_.capacity || !(x >= a_.x[slot - 1]) || a_.labels ||
            (!a_.colours && colour != colour_)) {
            return false;
        }
        a_.x[slot] = x;
        a_.y[slot] = y;
        if (a_.colours) {
            a_.colours[slot] = colour;
        }
        Note(slot);
        ++n_;
        return true;
    }
    // The same before the first point.
    bool TryPrepend(double x, double y, TColor colour) noexcept {
        if (n_ == 0 || head_ == 0 || !(x < a_.x[head_]) || a_.labels ||
            (!a_.colours && colour != colour_)) {
            return false;
        }
        --head_;
        a_.x[head_] = x;
        a_.y[head_] = y;
        if (a_.colours) {
            a_.colours[head_] = colour;
        }
        Note(head_);
        ++n_;
        return true;
    }
    // Free places for count more points at the back, or at the front, moving the points to
    // larger arrays when needed. Strong guarantee.
    void Reserve(std::size_t count, bool front);
    // The room of a run from the free places next to the last point, or the first; the
    // segment must hold a point.
    TRunRoom RunRoom(bool front);
    // Takes the points that a run wrote from place `from` up to the room's `at` as its own,
    // noting their blocks' extremes and the ranges of their finite X and Y.
    void Adopt(const TRunRoom& room, std::ptrdiff_t from, TValueRange& xs,
               TValueRange& ys) noexcept;
    // Strong guarantee.
    void Append(double x, double y, TColor colour, std::string_view label);
    void Prepend(double x, double y, TColor colour, std::string_view label);
    // Empties the segment, keeping the room for its X and Y.
    void Reset() noexcept;

    // Sorted segments only.
    std::size_t LowerBound(double x) const;
    // The same when every point before `hint` is known to be less than x; searched from there.
    std::size_t LowerBoundFrom(double x, std::size_t hint) const;
    std::size_t UpperBound(double x) const;

    // The least and greatest Y of the points in [from, to) that can be drawn; false when there
    // is none.
    bool Extremes(std::size_t from, std::size_t to, double& low, double& high) const;

    // Room for n points; the points of `from` copied in order to its front.
    static Segment WithRoom(std::size_t n, const Segment& from);
    // The merge of two sorted segments, the older one's point first on equal X.
    static Segment Merged(const Segment& older, const Segment& newer);

private:
    struct Arrays {
        std::size_t capacity = 0;
        std::unique_ptr<double[]> x, y;
        std::unique_ptr<double[]> low, high; // per block
        std::unique_ptr<TColor[]> colours;
        std::unique_ptr<std::string[]> labels;

        static Arrays Make(std::size_t capacity, bool colours, bool labels);
    };

    // Merged for two segments of X and Y alone, into out's arrays.
    static void MergeXY(const Segment& older, const Segment& newer, Segment& out);
    // Moves the points to arrays with at least one free place at the front or the back.
    void Grow(bool front);
    // Moves the points to arrays of the given capacity with frontRoom free places before them.
    void MoveToNew(std::size_t capacity, std::size_t frontRoom);
    void MakeRoom(bool front, TColor colour, std::string_view label);
    void Store(std::size_t slot, double x, double y, TColor colour, std::string label) noexcept;
    void Note(std::size_t slot) noexcept {
        const double x = a_.x[slot];
        const double y = a_.y[slot];
        if (Drawable(x, y)) {
            const std::size_t b = slot / kBlock;
            a_.low[b] = std::min(a_.low[b], y);
            a_.high[b] = std::max(a_.high[b], y);
        }
    }
    void NoteAll() noexcept;
    // The same for the places from `from` to `to`, a block at a time.
    void NoteRange(std::size_t from, std::size_t to) noexcept;
    // The same when every X there is finite.
    void NoteFiniteX(std::size_t from, std::size_t to) noexcept;
    // The same for places of ascending X, by NoteFiniteX when every X there is finite; tells
    // whether it was.
    bool NoteSorted(std::size_t from, std::size_t to) noexcept;
    // Copies the points to `to`, from its place `at` on.
    void CopyTo(Arrays& to, std::size_t at) const;
    // The same, moving the labels, which cannot fail.
    void MoveTo(Arrays& to, std::size_t at) noexcept;

    Arrays a_;
    std::size_t head_ = 0; // place of the first point
    std::size_t n_ = 0;
    TColor colour_ = 0; // of every point while there is no colours array
};

class PointStore {
public:
    static constexpr std::size_t kMergeLimit = std::size_t{1} << 18;
    static constexpr std::size_t kMaxSegments = detail::kMaxSegments;

    std::size_t Size() const { return size_; }

    // Inserts the point after every point whose X is not greater than x, that is after the
    // last point met when walking from the end past every greater X; returns its position.
    std::size_t Insert(double x, double y, TColor colour, std::string_view label);
    // The same insertion without a label and without finding the position.
    [[gnu::always_inline]] void Add(double x, double y, TColor colour) {
        if (!segments_.empty() && (segments_.back().TryAppend(x, y, colour) ||
                                   segments_.back().TryPrepend(x, y, colour))) [[likely]] {
            greatest_ = std::max(greatest_, x);
            ++size_;
            return;
        }
        AddSlow(x, y, colour);
    }
    void Clear() noexcept;

    // A run of additions written straight into the newest segment (see TRunRoom): room for up
    // to count points of one colour without labels that continue the newest segment at its
    // back, or at its front, where a point with X x, the run's first, stands. False, and
    // nothing changed, when there is no newest segment, its points have another colour or
    // labels, or its last (first) X is not x. Strong guarantee.
    bool BeginRun(double x, std::size_t count, bool front, TColor colour, TRunRoom& room);
    // Takes the points written into the room from place `from` on; the ranges of their finite
    // X and Y are added to xs and ys. After it the room is used up.
    void EndRun(TRunRoom& room, std::ptrdiff_t from, TValueRange& xs, TValueRange& ys) noexcept;

    // std::out_of_range beyond the end.
    double X(std::size_t i) const;
    double Y(std::size_t i) const;
    TColor Colour(std::size_t i) const;
    std::string_view Label(std::size_t i) const;

    // False once a NaN X was added: the points up to the last NaN then keep their places and
    // are no longer in X order as a whole. The readings below but ForEach cover the points
    // after the last NaN X.
    bool Sorted() const { return frozen_.Size() == 0; }
    // The first position whose X is not less than x.
    std::size_t LowerBound(double x) const;
    double FirstXAtOrAfter(double x, TReadCursor* cursor = nullptr) const;
    bool LastBefore(double x, TPoint& point) const;
    TPointSummary Summarise(double from, double to, TReadCursor* cursor = nullptr) const;
    bool UniformColour(TColor& colour) const;

    // Calls f(x, y, colour) for every point in list order.
    template <class F>
    void ForEach(F f) const {
        for (std::size_t i = 0; i < frozen_.Size(); ++i) {
            f(frozen_.X(i), frozen_.Y(i), frozen_.Colour(i));
        }
        Heads heads{};
        Walk(heads, [&f](const Segment& s, std::size_t i) {
            f(s.X(i), s.Y(i), s.Colour(i));
            return true;
        });
    }
    // Calls f(x, y, colour) in list order for the sorted points whose X is not less than x,
    // until f returns false.
    template <class F>
    void VisitFrom(double x, F f) const {
        Heads heads{};
        for (std::size_t k = 0; k < segments_.size(); ++k) {
            heads[k] = segments_[k].LowerBound(x);
        }
        Walk(heads,
             [&f](const Segment& s, std::size_t i) { return f(s.X(i), s.Y(i), s.Colour(i)); });
    }

    // The number of sorted segments.
    std::size_t SegmentCount() const { return segments_.size(); }

private:
    using Heads = std::array<std::size_t, kMaxSegments>;

    // The sorted segments' points in list order from heads[k] of segment k on, as
    // f(segment, index), until f returns false.
    template <class F>
    void Walk(Heads& heads, F f) const {
        const std::size_t count = segments_.size();
        if (count == 1) {
            const Segment& s = segments_[0];
            for (std::size_t i = heads[0]; i < s.Size(); ++i) {
                if (!f(s, i)) {
                    return;
                }
            }
            return;
        }
        for (;;) {
            std::size_t best = count;
            double bestX = 0;
            for (std::size_t k = 0; k < count; ++k) {
                const Segment& s = segments_[k];
                if (heads[k] < s.Size() && (best == count || s.X(heads[k]) < bestX)) {
                    best = k;
                    bestX = s.X(heads[k]);
                }
            }
            if (best == count || !f(segments_[best], heads[best]++)) {
                return;
            }
        }
    }

    // Places a point with a non-NaN X; `appended` tells whether it went to the end of the
    // newest segment, `started` whether it began a new one.
    void Place(double x, double y, TColor colour, std::string_view label, bool& appended);
    void AddSlow(double x, double y, TColor colour);
    // Appends a point with a NaN X: every point before it is frozen in its place.
    void Freeze(double x, double y, TColor colour, std::string_view label);
    // Before a new segment: the merge that the binary counter asks for, if any, and those
    // that the segment bound asks for.
    void Settle();
    void MergeAt(std::size_t k);
    // The segment and place of the sorted point at position i of the sorted points.
    const Segment& Select(std::size_t i, std::size_t& at) const;
    const Segment& Locate(std::size_t i, std::size_t& at) const;

    Segment frozen_;
    std::vector<Segment> segments_; // oldest first; the last one takes the additions
    std::size_t size_ = 0;
    double greatest_ = -std::numeric_limits<double>::infinity(); // of the sorted points
};

} // namespace detail
} // namespace chart
