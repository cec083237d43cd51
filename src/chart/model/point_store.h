// SPDX-License-Identifier: MIT
// The points of one line series: X, Y, colour and label, in list order, kept as a few sorted
// segments that merge as they grow (README.md, "How the chart keeps its points").
#pragma once

#include "chart/model/segment.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace chart {

// Throws std::out_of_range for a position beyond a list's end.
[[noreturn]] void ThrowListIndexError(std::size_t index);

// The points of a series in list order, as a frozen part up to the last NaN X and sorted
// segments after it: the additions, the merges that keep the segments few, and the readings.
class TPointStore {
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

    TPointStore() = default;
    TPointStore(TPointStore&&) noexcept = default;
    TPointStore& operator=(TPointStore&&) noexcept = default;

    std::size_t Size() const { return size_; }

    // Inserts the point after every point whose X is not greater than x, that is after the
    // last point met when walking from the end past every greater X; returns its position.
    std::size_t Insert(double x, double y, TColor colour, std::string_view label);
    // The same insertion without a label and without finding the position.
    [[gnu::always_inline]] void Add(double x, double y, TColor colour) {
        if (!segments_.empty() && segments_.back().TryAdd(x, y, colour)) [[likely]] {
            ++size_;
            if (size_ % kMergeSlice == 0 && Merging()) [[unlikely]] {
                StepWhenDue();
            }
            return;
        }
        AddSlow(x, y, colour);
    }
    void Clear() noexcept;
    // In an empty store, arrays for at least n points in one segment; std::bad_alloc when they
    // cannot be had, and nothing changes.
    void Reserve(std::size_t n);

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
    // The finite X and Y values held. Nothing of them is kept at an addition: the X from the
    // ends of the sorted segments, the Y from the summaries of the blocks and the places
    // outside them.
    TValueRange XRange() const;
    TValueRange YRange() const;
    // The X of the point that came first since the store was last emptied.
    std::optional<double> FirstAddedX() const { return firstAddedX_; }

    // Calls f(x, y, colour) for every point in list order.
    template <class F>
    void ForEach(F f) const {
        for (std::size_t i = 0; i < frozen_.Size(); ++i) {
            f(frozen_.X(i), frozen_.Y(i), frozen_.Colour(i));
        }
        Walk(-std::numeric_limits<double>::infinity(), [&f](const TSegment& s, std::size_t i) {
            f(s.X(i), s.Y(i), s.Colour(i));
            return true;
        });
    }
    // Calls f(x, y, colour) in list order for the sorted points whose X is not less than x,
    // until f returns false.
    template <class F>
    void VisitFrom(double x, F f) const {
        Walk(x, [&f](const TSegment& s, std::size_t i) { return f(s.X(i), s.Y(i), s.Colour(i)); });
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
    // Counts a point that Insert or AddSlow has placed.
    void Added(double x) noexcept;
    // Calls f, an addition with the strong guarantee; should it run out of memory while merges
    // are under way, gives them up and calls it again.
    template <class F>
    void WithMemory(F f);
    // Appends a point with a NaN X: every point before it is frozen in its place.
    void Freeze(double x, double y, TColor colour, std::string_view label);
    // Before a new segment: the newest neighbours whose sizes ask for a merge merge at once
    // when they are small, else a merge of them a slice at a time begins; and the segments
    // stay fewer than kMaxSegments.
    void KeepSegmentsFew();
    // Segments k and k + 1 become one, at once.
    void MergeNow(std::size_t k);

    // A merge a slice at a time, of which several can be under way on disjoint neighbours.
    //
    // Begins the merge of the newest neighbours whose sizes ask for one among the first
    // `closed` segments, if there is one newer than the merges under way.
    void BeginMerge(std::size_t closed) noexcept;
    // The next count points of the newest merge under way, into the pages its two segments
    // have given up; true once it is complete. Throws std::bad_alloc only for a long label.
    bool MoveSlice(std::size_t count);
    // The same slice, which cannot fail: once the merge is complete the two segments give way
    // to the merged one and the next merge begins; should a label find no memory, the merge
    // ends where it stands.
    void StepMerge(std::size_t count) noexcept;
    // After an addition: a step of the newest merge under way once every kMergeSlice
    // additions.
    void StepWhenDue() noexcept;
    // Ends the newest merge under way where it stands: of its three segments, the empty ones
    // go.
    void EndMerge() noexcept;
    // Finishes every merge under way at once, or ends it where it stands should labels find no
    // memory; begins none.
    void FinishMerges() noexcept;
    std::size_t MergeRate() const {
        const std::size_t s = segments_.size();
        return kMergeRate * (s > kCalmSegments ? s - kCalmSegments + 1 : 1);
    }
    // The segment and place of the sorted point at position i of the sorted points.
    const TSegment& Select(std::size_t i, std::size_t& at) const;
    const TSegment& Locate(std::size_t i, std::size_t& at) const;
    // The greatest X of the sorted points, -infinity when there is none.
    double Greatest() const;

    TSegment frozen_;
    TValueRange frozenX_;            // of the frozen points, which are in no order
    std::vector<TSegment> segments_; // oldest first; the last one takes the additions
    std::size_t size_ = 0;
    std::optional<double> firstAddedX_;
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
void TPointStore::Walk(double from, F f) const {
    const std::size_t count = segments_.size();
    if (count == 1) {
        const TSegment& s = segments_[0];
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
            const TSegment& s = segments_[k];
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

} // namespace chart
