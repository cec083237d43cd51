// SPDX-License-Identifier: MIT
// One sorted segment of a series' points: the points of consecutive additions in ascending X,
// with the summaries of their blocks, and the merge of two segments into a third.
#pragma once

#include "chart/model/large_arrays.h"
#include "chart/model/value_range.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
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

// The column summaries that a segment keeps from its last reading of a set of stretches of X,
// and the holder of them: a reading takes them out and puts them back, so that two readings at
// once never share them (the one that finds none computes its own).
struct TColumnMemo;
class TColumnMemoSlot {
public:
    TColumnMemoSlot() = default;
    TColumnMemoSlot(TColumnMemoSlot&& other) noexcept : memo_(other.memo_.exchange(nullptr)) {}
    TColumnMemoSlot& operator=(TColumnMemoSlot&& other) noexcept;
    ~TColumnMemoSlot();

    std::unique_ptr<TColumnMemo> Take() const noexcept;
    void Give(std::unique_ptr<TColumnMemo> memo) const noexcept;
    void Clear() noexcept;

private:
    mutable std::atomic<TColumnMemo*> memo_{nullptr};
};

// Points in arrays with room at both ends; the colours only once they differ, the labels only
// once there is one; and the summaries of the blocks whose places are all filled.
class TSegment {
public:
    static constexpr std::size_t kBlock = 32;
    static constexpr std::size_t kFan = 8;

    TSegment() = default;
    TSegment(TSegment&&) noexcept = default;
    TSegment& operator=(TSegment&&) noexcept = default;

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
        if (!Takes(colour) || slot == a_.capacity || !(x >= a_.x[slot - 1])) {
            return false;
        }
        PutAfter(slot, x, y, colour);
        return true;
    }
    // The same, or else before the first point when the point goes there and fits; the
    // latter only while the points have one colour, the common case, which this tests first.
    [[gnu::always_inline]] bool TryAdd(double x, double y, TColor colour) noexcept {
        if (!Takes(colour) || a_.colours) [[unlikely]] {
            return TryAppend(x, y, colour);
        }
        const std::size_t slot = head_ + n_;
        if (x >= a_.x[slot - 1] && slot != a_.capacity) [[likely]] {
            PutAfter(slot, x, y, colour);
            return true;
        }
        if (x < a_.x[head_] && head_ != front_) {
            PutBefore(x, y, colour);
            return true;
        }
        return false;
    }
    // Strong guarantee.
    void Append(double x, double y, TColor colour, std::string_view label);
    void Prepend(double x, double y, TColor colour, std::string_view label);
    // Empties the segment, keeping the room for its X and Y.
    void Reset() noexcept;
    // An empty segment takes arrays for at least `capacity` points, without colours or labels;
    // std::bad_alloc when they cannot be had, and nothing changes.
    void Reserve(std::size_t capacity);

    // Sorted segments only.
    std::size_t LowerBound(double x) const;
    // The same when every point before `hint` is known to be less than x; searched outwards
    // from `guess` on.
    std::size_t LowerBoundFrom(double x, std::size_t hint, std::size_t guess) const;
    std::size_t UpperBound(double x) const;

    // The points in [from, to) that can be drawn.
    TPointSummary Summarise(std::size_t from, std::size_t to) const;
    // Joins the summaries of the points in consecutive stretches of X into out: into out[k]
    // those with edges[k] <= X < edges[k + 1], edges ascending and one more than out; sorted
    // segments only. A segment of one colour and many points to a stretch keeps them, and
    // the next reading of the same stretches joins the kept ones, until its points change.
    void JoinColumns(std::span<const double> edges, std::span<TPointSummary> out) const;
    // Points to a stretch, at the least, for the summaries to be kept: their memory, 56 bytes
    // a stretch with its edge, is then at most 1.75 bytes a point.
    static constexpr std::size_t kMemoPointsPerColumn = 32;
    // Joins the finite X of the points into range; sorted segments only.
    void JoinXRange(TValueRange& range) const;
    // Joins the finite Y of the points into range, and those of points that the segment has
    // given up to a merge.
    void JoinYRange(TValueRange& range) const;
    // The last point before `to` that can be drawn; false when there is none.
    bool LastDrawable(std::size_t to, TPoint& point) const;

    // Room for n points; the points of `from` copied in order to its front.
    static TSegment WithRoom(std::size_t n, const TSegment& from);
    // Room for the merge of two sorted segments, made by Merge.
    static TSegment ForMerge(const TSegment& older, const TSegment& newer);
    // Moves the first `count` points of the merge of older and newer, the older one's point
    // first on equal X, from the fronts of the two to the end of this one; true once both are
    // empty. Throws std::bad_alloc only for a long label; nothing then moves.
    bool Merge(TSegment& older, TSegment& newer, std::size_t count);
    // Gives up the first k points, which are no longer read.
    void DropFront(std::size_t k) noexcept;
    // Before a slice of a merge into this segment: the whole pages of X and Y that the two
    // have given up go to the pages of this one that are still to be filled.
    void TakePages(TSegment& older, TSegment& newer) noexcept;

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
    // blocks above it that it completes. `summarised` when its own summary and shape are
    // already in place, as those of a block whose points moved with their places.
    void Settle(std::size_t b, bool summarised = false) noexcept;
    // The summaries of every block that is full; those of the blocks [keptLo, keptHi) are
    // already in place at level 0.
    void SettleAll(std::size_t keptLo = 0, std::size_t keptHi = 0) noexcept;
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

    // Whether a point without a label and of this colour can go beside the points, as far as
    // the segment's arrays go: there is a point, no labels, and the colour needs no array of
    // colours or there is one.
    bool Takes(TColor colour) const noexcept {
        return n_ != 0 && !a_.labels && (a_.colours || colour == colour_);
    }
    // Puts a point without a label at the free place after the last point, or before the first.
    [[gnu::always_inline]] void PutAfter(std::size_t slot, double x, double y,
                                         TColor colour) noexcept {
        a_.x[slot] = x;
        a_.y[slot] = y;
        if (a_.colours) {
            a_.colours[slot] = colour;
        }
        ++n_;
        if ((slot + 1) % kBlock == 0) [[unlikely]] {
            Settle(slot / kBlock);
        }
    }
    [[gnu::always_inline]] void PutBefore(double x, double y, TColor colour) noexcept {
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
    // The finite Y of every block summarised since the segment was made or emptied, so that
    // a reading of the Y range looks at the places of the blocks not settled only.
    TValueRange summarisedY_;
    // The huge pages of X and Y, from the front, that slices of a merge have filled or taken
    // from the segments they merge.
    std::size_t pagesTaken_ = 0;
    // Changed whenever points are dropped or the segment is emptied or moved to new arrays:
    // between two changes the points only grow in number, so that this, head_ and n_ tell
    // whether kept column summaries are still those of the points.
    std::uint64_t epoch_ = 0;
    TColumnMemoSlot memo_;
};

} // namespace chart
