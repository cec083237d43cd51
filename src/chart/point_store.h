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
// counter, so there are O(log n) of them and a point is moved O(log n) times in all. A run
// into a series that holds earlier runs is thus written once, into its own segment, and never
// moves the points that are there already.
//
// The position that an addition returns is the number of frozen points (below), plus the sum,
// over the closed segments, of the points not greater than its X, plus its place in the open
// segment; an addition after every point is simply the last. Each closed segment keeps a cursor
// that moves along with the run and first tries the step it took last time. A closed segment whose
// X repeat a lot (runs over one grid) also keeps an index of its distinct X, so that the cursor
// reads a small dense array instead of one far-apart point per addition.
//
// Segments keep their points in chunks of Segment::kChunk from a pool of 2 MiB slabs (see
// chunk_pool.h); a merge gives each chunk of its inputs back as soon as it has moved its
// points on, so merging needs hardly any memory beyond the points themselves.
//
// A NaN X is never greater than anything: it is appended after everything, and the walk of
// every later addition stops at it. The points up to the last NaN are then frozen in their
// order, and the sorted segments follow them.
//
// For painting, every chunk keeps the least and greatest Y of each block of kBlock points, so
// the extremes of a pixel column come from the summaries of the blocks it covers.
//
// Reading a point by its position, and ForEach, merge the sorted segments into one first
// (which ends any MergeWalk and every reference from SegmentAt); painting reads the segments as
// they are.
#pragma once

#include <algorithm>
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

namespace detail {

class BlockPool;

// The first position of [from, n) at which pred(at(i)) turns false, for a pred that is true
// and then false along the positions; searched by doubling steps from `from`.
template <class At, class Pred>
std::size_t GallopFrom(At at, std::size_t from, std::size_t n, Pred pred) {
    if (from >= n || !pred(at(from))) {
        return from;
    }
    std::size_t lo = from; // pred true
    std::size_t step = 1;
    while (lo + step < n && pred(at(lo + step))) {
        lo += step;
        step *= 2;
    }
    std::size_t hi = std::min(lo + step, n); // pred false, or the end
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (pred(at(mid))) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return hi;
}

// A sequence of points kept in chunks of kChunk, so that it grows at either end without moving
// what it holds, and gives each chunk back as soon as its points have been moved on.
class Segment {
public:
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kChunk = 1024;

private:
    static constexpr std::size_t kBlocks = kChunk / kBlock;
    static constexpr double kInf = std::numeric_limits<double>::infinity();

    struct Chunk {
        double x[kChunk];
        double y[kChunk];
        // Per block of kBlock places: the least and greatest Y of the points with finite X
        // and Y.
        double minY[kBlocks];
        double maxY[kBlocks];
        std::unique_ptr<TColor[]> colours;     // only when the segment's points differ in colour
        std::unique_ptr<std::string[]> labels; // only when a point of the chunk has a label

        Chunk();
        void Note(std::size_t at, double px, double py);
    };

public:
    Segment() = default;
    ~Segment();
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;
    Segment& operator=(Segment&& other) noexcept;

    // Empties the segment and gives its memory back.
    void Reset();

    std::size_t Size() const { return n_; }
    bool Empty() const { return n_ == 0; }
    double X(std::size_t i) const {
        const std::size_t slot = head_ + i;
        return chunks_[first_ + slot / kChunk]->x[slot % kChunk];
    }
    double Y(std::size_t i) const {
        const std::size_t slot = head_ + i;
        return chunks_[first_ + slot / kChunk]->y[slot % kChunk];
    }
    TColor Colour(std::size_t i) const;
    // Every point has the colour UniformColour().
    bool Uniform() const { return !mixed_; }
    TColor UniformColour() const { return colour_; }
    std::string_view Label(std::size_t i) const;

    void Append(double x, double y, TColor colour, std::string_view label);
    void Prepend(double x, double y, TColor colour, std::string_view label);
    // Moves the first k points to the end of `to`.
    void MoveFrontTo(std::size_t k, Segment& to);

    // The least and greatest Y of the points in [from, to) whose X and Y are both finite;
    // false when there is none.
    bool Extremes(std::size_t from, std::size_t to, double& low, double& high) const;

    // Where the last look-up of a run ended, and how far it moved from the one before.
    struct Cursor {
        std::size_t at = 0;
        std::ptrdiff_t step = 0;
    };
    // The number of points whose X is not greater than x (sorted segments only), searched
    // from the cursor: first at the cursor moved by its last step, then by doubling steps.
    std::size_t UpperBound(double x, Cursor& cursor) const;
    // The first position whose X is not less than x (sorted segments only).
    std::size_t LowerBound(double x) const;

    // For a sorted segment that takes no more points: when its X values repeat a lot (the
    // nodes of runs over one grid), an index of its distinct X, which UpperBound then
    // searches in place of the points.
    void IndexGroups();

    // The memory that the chunks of all segments take from the system.
    static std::size_t BytesMapped();

    // The merge of two sorted segments, the older one's point first on equal X; both are
    // emptied.
    static std::unique_ptr<Segment> Merged(Segment& older, Segment& newer);

private:
    Chunk& ChunkAt(std::size_t i, std::size_t& offset) const {
        const std::size_t slot = head_ + i;
        offset = slot % kChunk;
        return *chunks_[first_ + slot / kChunk];
    }
    void Store(Chunk& chunk, std::size_t offset, double x, double y, TColor colour,
               std::string_view label);
    void PopFront(std::size_t k);
    void Prefetch(std::size_t i) const;
    static BlockPool& Pool();
    static Chunk* NewChunk();
    // A new chunk at the end of chunks_.
    void PushChunk();
    static void DeleteChunk(Chunk* chunk);

    // A stretch of points with one X, and the position after its last point.
    struct Group {
        double x;
        std::size_t end;
    };

    // chunks_[first_ ..] hold the points; the first one stands at place head_ of its chunk.
    std::vector<Chunk*> chunks_;
    std::size_t first_ = 0;
    std::size_t head_ = 0;
    std::size_t n_ = 0;
    TColor colour_ = 0;
    bool mixed_ = false;        // the points differ in colour
    std::vector<Group> groups_; // empty, or every point's X in order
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

    // Reading the sorted list (Sorted stores only). The X of the first point whose X is not
    // less than x, or +infinity when there is none.
    double FirstXAtOrAfter(double x) const;
    // The last point that can be drawn whose X is less than x; false when there is none.
    bool LastBefore(double x, TPoint& point) const;
    // The points that can be drawn with from <= X < to.
    TPointSummary Summarise(double from, double to) const;
    // Calls f(x, y, colour) in list order for the points whose X is not less than x, until f
    // returns false.
    template <class F>
    void VisitFrom(double x, F f) const;
    // Every point has this one colour.
    bool UniformColour(TColor& colour) const;

    // For painting: the frozen points, in list order, and the sorted segments, oldest first;
    // the rest of the list is their merge.
    const Segment& Frozen() const { return frozen_; }
    std::size_t SegmentCount() const { return segments_.size(); }
    const Segment& SegmentAt(std::size_t k) const { return *segments_[k]; }

private:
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
    mutable std::vector<Segment::Cursor> cursors_;
    std::size_t size_ = 0;
    double greatest_ = -std::numeric_limits<double>::infinity(); // of the sorted points
};

// Visits the sorted segments' points in list order: the older segment first on equal X.
class MergeWalk {
public:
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
    // Merged first, so that f may read points by position (which merges) on the way.
    Compact();
    for (std::size_t i = 0; i < frozen_.Size(); ++i) {
        f(frozen_.X(i), frozen_.Y(i), frozen_.Colour(i));
    }
    if (!segments_.empty()) {
        const Segment& s = *segments_[0];
        for (std::size_t i = 0; i < s.Size(); ++i) {
            f(s.X(i), s.Y(i), s.Colour(i));
        }
    }
}

template <class F>
void PointStore::VisitFrom(double x, F f) const {
    std::vector<std::size_t> from;
    for (const auto& s : segments_) {
        from.push_back(s->LowerBound(x));
    }
    MergeWalk walk(*this, from);
    const Segment* s = nullptr;
    std::size_t i = 0;
    while (walk.Next(s, i)) {
        if (!f(s->X(i), s->Y(i), s->Colour(i))) {
            return;
        }
    }
}

} // namespace detail
} // namespace chart
