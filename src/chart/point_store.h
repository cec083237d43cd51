// The points of one line series: X, Y, colour and label, kept in ascending X.
//
// The list is kept as a few sorted segments rather than as one array. Each segment holds the
// points of a stretch of consecutive additions, sorted by X with the older of two equal X
// first; a later segment holds later additions. The list in order is the merge of the
// segments, taking from the older segment on equal X, which is exactly ascending X with the
// newest last among equal X.
//
// Additions come in runs: each node of a solve run lands right after the node added before it,
// or right before it when X falls. The newest segment (the open one) takes every addition that
// goes after its last point or before its first point, in O(1). Any other addition closes it
// and opens a new one; closed segments of about equal size are then merged, as in a binary
// counter, so there are O(log n) of them and a point is copied O(log n) times. A run into a
// series that holds earlier runs is thus written once, into its own segment, and never moves
// the points that are there already. Its positions are found with a cursor per closed segment
// that moves along with the run and first tries the step it took last time, so it touches about
// one cache line of each closed segment per addition.
//
// A NaN X is never greater than anything: it is appended after everything, and the walk of
// every later addition stops at it. The points up to the last NaN are then frozen in their
// order, and the sorted segments follow them.
//
// For painting, every segment keeps the least and greatest Y of each block of kBlock points, so
// the extremes of a pixel column come from the summaries of the blocks it covers.
//
// Reading a point by its position merges the sorted segments into one first; painting and
// ForEach read the segments as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace chart {

using TColor = std::uint32_t;

namespace detail {

// Points in a buffer with free room on both sides, so that they can be added at either end.
class Segment {
public:
    static constexpr std::size_t kBlock = 64;

    Segment() = default;
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;
    Segment& operator=(Segment&& other) noexcept;

    // Empties the segment and gives its memory back.
    void Reset();
    // The merge of two sorted segments, the older one's point first on equal X.
    static std::unique_ptr<Segment> Merged(const Segment& older, const Segment& newer);

    std::size_t Size() const { return n_; }
    bool Empty() const { return n_ == 0; }
    const double* X() const { return xy_.get() + off_; }
    const double* Y() const { return xy_.get() + cap_ + off_; }
    TColor Colour(std::size_t i) const { return colours_ ? colours_[off_ + i] : colour_; }
    // Every point has the colour UniformColour().
    bool Uniform() const { return !colours_; }
    TColor UniformColour() const { return colour_; }
    std::string Label(std::size_t i) const { return labels_ ? labels_[off_ + i] : std::string(); }
    std::string_view LabelView(std::size_t i) const {
        return labels_ ? std::string_view(labels_[off_ + i]) : std::string_view();
    }

    void Append(double x, double y, TColor colour, std::string_view label);
    void Prepend(double x, double y, TColor colour, std::string_view label);
    // Room for n points in all, without free room at the front.
    void Reserve(std::size_t n);
    void ShrinkToFit();

    // The least and greatest Y of the points in [from, to) whose X and Y are both finite;
    // false when there is none.
    bool Extremes(std::size_t from, std::size_t to, double& low, double& high) const;

    // The first position whose X is greater than x, searched from `hint`, trying `guess`
    // first (sorted segments only).
    std::size_t UpperBound(double x, std::size_t hint, std::size_t guess) const;
    // The first position whose X is not less than x (sorted segments only).
    std::size_t LowerBound(double x) const;

private:
    void Grow(bool atFront);
    void Relayout(std::size_t cap, std::size_t off);
    void Store(std::size_t at, double x, double y, TColor colour, std::string_view label);
    void Summarise();

    std::unique_ptr<double[]> xy_;          // X at [0, cap), Y at [cap, 2 cap)
    std::unique_ptr<TColor[]> colours_;     // only when the points differ in colour
    std::unique_ptr<std::string[]> labels_; // only when a point has a label
    // Per block of kBlock buffer places: least Y at [0, blocks), greatest at [blocks, 2 blocks).
    std::unique_ptr<double[]> summary_;
    std::size_t cap_ = 0;
    std::size_t off_ = 0;
    std::size_t n_ = 0;
    TColor colour_ = 0;
    bool appended_ = false;
    bool prepended_ = false;
};

class PointStore {
public:
    PointStore();
    ~PointStore();
    PointStore(const PointStore&) = delete;
    PointStore& operator=(const PointStore&) = delete;

    std::size_t Size() const { return size_; }

    // Inserts the point after every point whose X is not greater than x, that is after the
    // last point met when walking from the end past every greater X; returns its position.
    std::size_t Insert(double x, double y, TColor colour, std::string_view label);
    void Clear();

    // std::out_of_range beyond the end.
    double X(std::size_t i) const;
    double Y(std::size_t i) const;
    TColor Colour(std::size_t i) const;
    std::string Label(std::size_t i) const;

    // False once a NaN X was added: the points up to the last NaN then keep their places and
    // are no longer in X order as a whole.
    bool Sorted() const { return frozen_.Empty(); }

    // First position whose X is not less than x (Sorted stores only).
    std::size_t LowerBound(double x) const;

    // Calls f(x, y, colour) for every point in list order.
    template <class F>
    void ForEach(F f) const;

    // For painting: the frozen points, in list order, and the sorted segments, oldest first;
    // the rest of the list is their merge.
    const Segment& Frozen() const { return frozen_; }
    std::size_t SegmentCount() const { return segments_.size(); }
    const Segment& SegmentAt(std::size_t k) const { return *segments_[k]; }

private:
    struct Cursor {
        std::size_t at = 0;      // the upper bound of the last X looked up
        std::ptrdiff_t step = 0; // how far it moved last time
    };

    // Closes the open segment and merges the closed ones of about equal size.
    void Close();
    // Merges every sorted segment into one.
    void Compact() const;
    std::size_t Rank(double x);
    const Segment& Locate(std::size_t i, std::size_t& at) const;

    Segment frozen_;
    // Oldest first; the last one is open for additions. Mutable, since reading by position
    // merges them.
    mutable std::vector<std::unique_ptr<Segment>> segments_;
    // One per closed segment.
    mutable std::vector<Cursor> cursors_;
    std::size_t size_ = 0;
};

// Visits the sorted segments' points in list order: the older segment first on equal X.
class MergeWalk {
public:
    explicit MergeWalk(const PointStore& store);
    // From position from[k] of segment k on.
    MergeWalk(const PointStore& store, const std::vector<std::size_t>& from);

    // The segment and position of the next point; false at the end.
    bool Next(const Segment*& segment, std::size_t& at);

private:
    struct Head {
        const Segment* segment;
        std::size_t at;
    };
    std::vector<Head> heads_;
};

template <class F>
void PointStore::ForEach(F f) const {
    const double* fx = frozen_.X();
    const double* fy = frozen_.Y();
    for (std::size_t i = 0; i < frozen_.Size(); ++i) {
        f(fx[i], fy[i], frozen_.Colour(i));
    }
    if (segments_.size() == 1) {
        const Segment& s = *segments_[0];
        const double* x = s.X();
        const double* y = s.Y();
        for (std::size_t i = 0; i < s.Size(); ++i) {
            f(x[i], y[i], s.Colour(i));
        }
        return;
    }
    MergeWalk walk(*this);
    const Segment* s = nullptr;
    std::size_t i = 0;
    while (walk.Next(s, i)) {
        f(s->X()[i], s->Y()[i], s->Colour(i));
    }
}

} // namespace detail
} // namespace chart
