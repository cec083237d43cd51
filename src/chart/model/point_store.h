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
// Any other addition starts a new segment. Before it, the newest two neighbouring segments of
// which the older holds at most kMergeRatio times the points of the newer merge: the sizes grow
// about fourfold from the newest segment to the oldest, so that there are about log4 of the
// number of runs segments, and each point is moved about twice for every fourfold growth. A
// merge of up to kMergeLimit points is made at once; a larger one is made a slice at a time,
// kMergeRate points for every point added (more while there are many segments), taken once
// every kMergeSlice additions, and begins as soon as the one before it ends: no addition pays
// for more than a slice of a large merge. Meanwhile the merged segment stands before the two in
// the list of segments, and each slice moves points from the fronts of the two to its end, so
// that all three are read as they are.
//
// Each segment keeps summaries of its points, the least and greatest Y of those that can be
// drawn, over blocks of kBlock places and over blocks of kFan blocks level after level, and
// the shape of every block of places: whether its points can all be drawn and their Y never
// fall, or never rise. A block's summary is made once its last place is filled, so an
// addition costs a store and, once per block, the summary of the block. A range of places is
// summarised from at most 2 * (kFan - 1) summaries a level and the places of its two
// unfinished blocks, of which a block of one shape gives its least and greatest Y at its ends:
// the painter reads a bounded number of values per pixel column, whatever the number of
// points.
//
// A NaN X is never greater than anything: it is appended after everything, and the walk of
// every later addition stops at it. The points up to the last NaN then stand in their order in
// the frozen part, and the sorted segments follow them. This is the only place that knows of
// NaN X.
//
// Every addition gives the strong guarantee: when memory runs out the store is as it was (a
// merge that cannot get its memory is left for later, and the merges under way are finished at
// once, freeing the arrays of the segments they merge, before an addition fails for the lack of
// it). Reading never allocates and never changes the store.
#pragma once

#include "chart/model/large_arrays.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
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

    // Takes in the summary of points that come after these on a greater X, or on an equal X
    // from a newer segment; `first` stays on equal X and `last` moves.
    void Join(const TPointSummary& later);
};

// Least and greatest of the finite values met.
struct TValueRange {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    // The least value above zero, +infinity when there is none: where a logarithmic axis
    // starts.
    double leastPositive = std::numeric_limits<double>::infinity();

    bool Empty() const { return !(min <= max); }
    void Add(double v) {
        if (std::isfinite(v)) {
            min = v < min ? v : min;
            max = v > max ? v : max;
            leastPositive = v > 0 && v < leastPositive ? v : leastPositive;
        }
    }
};

// Throws std::out_of_range for a position beyond a list's end.
[[noreturn]] void ThrowListIndexError(std::size_t index);

namespace detail {

inline bool Drawable(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

// Points in arrays with room at both ends; the colours only once they differ, the labels only
// once there is one; and the summaries of the blocks whose places are all filled.
class Segment {
public:
    static constexpr std::size_t kBlock = 32;
    static constexpr std::size_t kFan = 8;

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
    TColor UniformColour() const { return colour_; }

    // Appends a point without a label when it keeps the order and fits without any new
    // memory; false, and nothing changed, otherwise.
    [[gnu::always_inline]] bool TryAppend(double x, double y, TColor colour) noexcept {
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
        ++n_;
        if ((slot + 1) % kBlock == 0) [[unlikely]] {
            Settle(slot / kBlock);
        }
        return true;
    }
    // The same before the first point.
    [[gnu::always_inline]] bool TryPrepend(double x, double y, TColor colour) noexcept {
        if (n_ == 0 || head_ == front_ || !(x < a_.x[head_]) || a_.labels ||
            (!a_.colours && colour != colour_)) {
            return false;
        }
        --head_;
        a_.x[head_] = x;
        a_.y[head_] = y;
        if (a_.colours) {
            a_.colours[head_] = colour;
        }
        ++n_;
        if (head_ % kBlock == 0) [[unlikely]] {
            Settle(head_ / kBlock);
        }
        return true;
    }
    // Strong guarantee.
    void Append(double x, double y, TColor colour, std::string_view label);
    void Prepend(double x, double y, TColor colour, std::string_view label);
    // Empties the segment, keeping the room for its X and Y.
    void Reset() noexcept;

    // Sorted segments only.
    std::size_t LowerBound(double x) const;
    // The same when every point before `hint` is known to be less than x; searched outwards
    // from `guess` on.
    std::size_t LowerBoundFrom(double x, std::size_t hint, std::size_t guess) const;
    std::size_t UpperBound(double x) const;

    // The points in [from, to) that can be drawn.
    TPointSummary Summarise(std::size_t from, std::size_t to) const;
    // The last point before `to` that can be drawn; false when there is none.
    bool LastDrawable(std::size_t to, TPoint& point) const;

    // Room for n points; the points of `from` copied in order to its front.
    static Segment WithRoom(std::size_t n, const Segment& from);
    // Room for the merge of two sorted segments, made by MergeSome.
    static Segment MergeRoom(const Segment& older, const Segment& newer);
    // Moves the first `count` points of the merge of older and newer, the older one's point
    // first on equal X, from the fronts of the two to the end of this one; true once both are
    // empty. Throws std::bad_alloc only for a long label; nothing then moves.
    bool MergeSome(Segment& older, Segment& newer, std::size_t count);
    // Gives up the first k points, which are no longer read.
    void DropFront(std::size_t k) noexcept;
    // Before a slice of a merge into this segment: the whole pages of X and Y that the two
    // have given up go to the pages of this one that are still to be filled.
    void TakePages(Segment& older, Segment& newer) noexcept;

private:
    struct Arrays {
        std::size_t capacity = 0;
        TArray<double> x, y;
        TArray<TColor> colours;
        std::unique_ptr<std::string[]> labels;
        // The least and greatest Y of every block, level by level from the blocks of places
        // up: pairs (least, greatest), level k from levels[k] on.
        TArray<double> sums;
        std::vector<std::size_t> levels;
        // The shape of every full block of places (a Shape), set once it is summarised.
        TArray<std::uint8_t> shapes;

        static Arrays Make(std::size_t capacity, bool colours, bool labels);
    };

    // Of a full block of places, or a stretch of them: all of its points can be drawn, and
    // their Y never fall, or never rise (or both, when they are all equal). Its least and
    // greatest Y are then those at its ends.
    enum Shape : std::uint8_t { kAnyShape = 0, kRising = 1, kFalling = 2 };
    static Shape ShapeOf(const double* y) noexcept;
    // The shape of two neighbouring stretches of places of the shapes given, the last Y of the
    // first and the first Y of the second.
    static Shape Joined(Shape before, Shape after, double last, double first) noexcept;

    // The block of places b has just had its last place filled: its summary, and those of the
    // blocks above it that it completes.
    void Settle(std::size_t b) noexcept;
    // The summaries of every block that is full.
    void SettleAll() noexcept;
    void SummariseBlock(std::size_t b) noexcept;
    // Least and greatest Y of the places [from, to) that can be drawn, into lo and hi.
    void Scan(std::size_t from, std::size_t to, double& lo, double& hi) const;
    // The same for places whose X are all finite, block by block: a summarised block of one
    // shape from the Y at the ends of the places in it.
    void JoinPlaces(std::size_t from, std::size_t to, double& lo, double& hi) const;
    // The first place in [from, to) that can be drawn, `to` when none; the place after the
    // last one, `from` when none.
    std::size_t FirstDrawableSlot(std::size_t from, std::size_t to) const;
    std::size_t LastDrawableEnd(std::size_t from, std::size_t to) const;
    bool BlockHasDrawable(std::size_t b) const { return a_.sums[2 * b] <= a_.sums[2 * b + 1]; }
    // Whether block of places b is one of the full ones, summarised.
    bool Settled(std::size_t b) const { return b >= settledLo_ && b < settledHi_; }
    // The point at place slot.
    TPoint PointAt(std::size_t slot) const {
        return TPoint{a_.x[slot], a_.y[slot], a_.colours ? a_.colours[slot] : colour_};
    }

    // Moves the points to arrays with at least one free place at the front or the back.
    void Grow(bool front);
    // Moves the points to arrays of the given capacity with frontRoom free places before them.
    void MoveToNew(std::size_t capacity, std::size_t frontRoom);
    void MakeRoom(bool front, TColor colour, std::string_view label);
    void Store(std::size_t slot, double x, double y, TColor colour, std::string label) noexcept;
    // Copies the points to `to`, from its place `at` on.
    void CopyTo(Arrays& to, std::size_t at) const;
    // The same, moving the labels, which cannot fail.
    void MoveTo(Arrays& to, std::size_t at) noexcept;

    Arrays a_;
    std::size_t head_ = 0;  // place of the first point
    std::size_t front_ = 0; // the places before it have no memory: their pages went to a merge
    std::size_t n_ = 0;
    TColor colour_ = 0; // of every point while there is no colours array
    // The blocks of places [settledLo_, settledHi_) are full and summarised.
    std::size_t settledLo_ = 0;
    std::size_t settledHi_ = 0;
    // The shape of all of those blocks together.
    Shape settledShape_ = kAnyShape;
    // The huge pages of X and Y, from the front, that slices of a merge have filled or taken
    // from the segments they merge.
    std::size_t pagesTaken_ = 0;
};

class PointStore {
public:
    // Merges of up to this many points are made at once, larger ones a slice at a time.
    static constexpr std::size_t kMergeLimit = std::size_t{1} << 16;
    // The most that the older of two merging neighbours may hold, in points of the newer.
    static constexpr std::size_t kMergeRatio = 3;
    // Points of a merge made for each point added, while there are few segments.
    static constexpr std::size_t kMergeRate = 12;
    // Additions between two slices of a merge under way: enough for a slice to be stepped in
    // lanes side by side. A short slice goes through one lane, which waits for each comparison
    // before its next load.
    static constexpr std::size_t kMergeSlice = 1024;

    PointStore() = default;
    PointStore(PointStore&&) noexcept = default;
    PointStore& operator=(PointStore&&) noexcept = default;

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
            if (Merging() && size_ % kMergeSlice == 0) [[unlikely]] {
                MergeOn();
            }
            return;
        }
        AddSlow(x, y, colour);
    }
    void Clear() noexcept;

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
    double FirstXAtOrAfter(double x) const;
    bool LastBefore(double x, TPoint& point) const;
    // The newest point whose X is x, whatever its Y; false when there is none.
    bool LastAt(double x, TPoint& point) const;
    TPointSummary Summarise(double from, double to) const;
    // The summaries of consecutive stretches of X: out[k] of edges[k] <= X < edges[k + 1];
    // edges ascending, one more than out.
    void Summarise(std::span<const double> edges, std::span<TPointSummary> out) const;
    bool UniformColour(TColor& colour) const;

    // Calls f(x, y, colour) for every point in list order.
    template <class F>
    void ForEach(F f) const {
        for (std::size_t i = 0; i < frozen_.Size(); ++i) {
            f(frozen_.X(i), frozen_.Y(i), frozen_.Colour(i));
        }
        Walk(-std::numeric_limits<double>::infinity(), [&f](const Segment& s, std::size_t i) {
            f(s.X(i), s.Y(i), s.Colour(i));
            return true;
        });
    }
    // Calls f(x, y, colour) in list order for the sorted points whose X is not less than x,
    // until f returns false.
    template <class F>
    void VisitFrom(double x, F f) const {
        Walk(x, [&f](const Segment& s, std::size_t i) { return f(s.X(i), s.Y(i), s.Colour(i)); });
    }

    // The number of sorted segments, and whether a merge is under way.
    std::size_t SegmentCount() const { return segments_.size(); }
    bool Merging() const { return !merges_.empty(); }

private:
    // Segments kept at most. The merge rate grows with every segment beyond kCalmSegments, so
    // that merges keep up with any pattern of additions long before this bound; should it be
    // reached, the merge under way is finished at once and the smallest neighbours merge.
    static constexpr std::size_t kMaxSegments = 64;
    static constexpr std::size_t kCalmSegments = 9;

    // The sorted segments' points in list order from the first X not less than `from`, as
    // f(segment, index), until f returns false.
    template <class F>
    void Walk(double from, F f) const;

    // Places a point with a non-NaN X; `appended` tells whether it went to the end of the
    // newest segment.
    void Place(double x, double y, TColor colour, std::string_view label, bool& appended);
    void AddSlow(double x, double y, TColor colour);
    // Calls f, an addition with the strong guarantee; should it run out of memory while merges
    // are under way, gives them up and calls it again.
    template <class F>
    void WithMemory(F f);
    // Appends a point with a NaN X: every point before it is frozen in its place.
    void Freeze(double x, double y, TColor colour, std::string_view label);
    // Before a new segment: the merge of the newest neighbours whose sizes ask for one, if any.
    void Settle();
    void MergeAt(std::size_t k);
    // The next count points of the newest merge under way, into the pages its two segments
    // have given up; true once it is complete. Throws std::bad_alloc only for a long label.
    bool MergeNext(std::size_t count);
    // The same slice; the two segments give way to the merged one once it is complete.
    void MergeSlice(std::size_t count) noexcept;
    // Ends the newest merge under way where it stands: of its three segments, the empty ones
    // go.
    void EndMerge() noexcept;
    // Finishes every merge under way at once, or ends it where it stands should labels find no
    // memory; begins none.
    void FinishMerges() noexcept;
    // After an addition: a slice of the newest merge under way once every kMergeSlice additions.
    void MergeOn() noexcept;
    // Begins the merge of the newest neighbours whose sizes ask for one among the first
    // `closed` segments, if there is one newer than the merges under way.
    void BeginMerge(std::size_t closed) noexcept;
    std::size_t MergeRate() const {
        const std::size_t s = segments_.size();
        return kMergeRate * (s > kCalmSegments ? s - kCalmSegments + 1 : 1);
    }
    // The segment and place of the sorted point at position i of the sorted points.
    const Segment& Select(std::size_t i, std::size_t& at) const;
    const Segment& Locate(std::size_t i, std::size_t& at) const;

    Segment frozen_;
    std::vector<Segment> segments_; // oldest first; the last one takes the additions
    std::size_t size_ = 0;
    double greatest_ = -std::numeric_limits<double>::infinity(); // of the sorted points
    // The merges under way, each of segments at + 1 and at + 2 into segment at, on disjoint
    // neighbours, the oldest first. The merged segment is read as the oldest of the three: on
    // equal X its points come before those still left in the other two, and the older of
    // those before the newer.
    struct Merge {
        std::size_t at;
    };
    std::vector<Merge> merges_;
};

template <class F>
void PointStore::Walk(double from, F f) const {
    const std::size_t count = segments_.size();
    if (count == 1) {
        const Segment& s = segments_[0];
        for (std::size_t i = s.LowerBound(from); i < s.Size(); ++i) {
            if (!f(s, i)) {
                return;
            }
        }
        return;
    }
    std::size_t heads[kMaxSegments];
    for (std::size_t k = 0; k < count; ++k) {
        heads[k] = segments_[k].LowerBound(from);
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

} // namespace detail
} // namespace chart
