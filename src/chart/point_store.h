// The points of one line series: X, Y, colour and label, kept in ascending X.
//
// The points live in a B+-tree whose leaves hold up to kLeafMax points each, their X and Y in
// two arrays (one allocation), a colour array only when the leaf's points differ in colour, and
// a label array only when a point has a non-empty label. Every inner node keeps, per child, the
// number of points and the greatest X below it, so a position or an X is found in O(log n).
//
// Additions come in runs: each node of a solve run lands right after the point added before
// it, or right before it when X falls. A finger (the path to the leaf of the last addition and
// that leaf's position) makes such an addition cost O(1) plus a shift inside one leaf, and an
// addition at either end of the list never shifts at all: leaves keep free room on both sides.
//
// For painting, every leaf also keeps the least and greatest Y of its points, so a leaf whose
// points all fall into one pixel column is drawn from its summary without visiting its points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace chart {

using TColor = std::uint32_t;

// A stretch of consecutive points of one leaf, as the painter reads it.
struct TPointBlock {
    const double* x;
    const double* y;
    const TColor* colours; // nullptr: every point has the colour `colour`
    TColor colour;
    std::size_t count;
    // Of the whole leaf (not only of the stretch): least and greatest finite Y, and whether
    // every X and Y of the leaf is finite.
    double minY;
    double maxY;
    bool finite;
    bool whole; // the stretch is the whole leaf, so minY and maxY describe exactly its points

    TColor Colour(std::size_t i) const { return colours ? colours[i] : colour; }
};

namespace detail {

// A leaf: its points stand at [off, off + n) of arrays of cap entries; X at xy[0 .. cap),
// Y at xy[cap .. 2 cap).
struct Leaf {
    std::unique_ptr<double[]> xy;
    std::unique_ptr<TColor[]> colours;     // only when the points differ in colour
    std::unique_ptr<std::string[]> labels; // only when a point has a label
    Leaf* prev = nullptr;
    Leaf* next = nullptr;
    std::uint16_t off = 0;
    std::uint16_t n = 0;
    std::uint16_t cap = 0;
    bool finite = true; // every X and Y finite
    TColor colour = 0;  // of every point while colours is empty
    // Copies of the first and last X, so that a search near the finger reads only headers
    // until it has found its leaf.
    double firstX = 0;
    double lastX = 0;
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    const double* X() const { return xy.get() + off; }
    const double* Y() const { return xy.get() + cap + off; }
    TColor ColourAt(std::size_t i) const { return colours ? colours[off + i] : colour; }
};

struct Inner;

class PointStore {
public:
    static constexpr std::size_t kLeafMax = 256;
    static constexpr std::size_t kInnerMax = 64;

    PointStore();
    ~PointStore();
    PointStore(const PointStore&) = delete;
    PointStore& operator=(const PointStore&) = delete;

    std::size_t Size() const { return size_; }

    // Inserts the point after every point whose X is not greater than x, that is after the
    // last point met when walking from the end past every greater X; returns its position.
    std::size_t Insert(double x, double y, TColor colour, std::string_view label);
    void Clear();

    double X(std::size_t i) const;
    double Y(std::size_t i) const;
    TColor Colour(std::size_t i) const;
    std::string Label(std::size_t i) const;

    // False once a NaN X was added: the points before the last NaN then keep their places
    // and are no longer in X order as a whole.
    bool Sorted() const { return frozen_ == 0; }

    // First position whose X is not less than x (Sorted stores only).
    std::size_t LowerBound(double x) const;

    // Calls f(x, y, colour) for every point in list order.
    template <class F>
    void ForEach(F f) const;

    // Calls f(const TPointBlock&) for the stretches of points from position `from` on, in
    // order, until f returns false or the points end.
    template <class F>
    void ForEachBlock(std::size_t from, F f) const;

private:
    static constexpr int kMaxDepth = 24;

    // The path from the root to one leaf, and the position of that leaf's first point.
    struct Path {
        Inner* node[kMaxDepth];
        std::uint16_t idx[kMaxDepth];
        Leaf* leaf = nullptr;
        std::size_t start = 0;
    };

    bool LocateNear(double x, std::size_t& p);
    void DescendByX(double x, Path& path) const;
    void DescendByRank(std::size_t r, Path& path) const;
    bool StepNext(Path& path) const;
    bool StepPrev(Path& path) const;
    std::size_t UpperBoundInTail(double x) const;

    // Inserts at position p of the finger's leaf, splitting it first when full.
    std::size_t InsertAt(std::size_t p, double x, double y, TColor colour, std::string_view label);
    void SplitLeaf();
    void UpdateMaxX(double x);
    void InsertEntry(Path& path, int d, std::size_t k, void* child, std::size_t count, double maxX);

    const Leaf* LeafAt(std::size_t i, std::size_t& offset) const;
    static TPointBlock Block(const Leaf& leaf, std::size_t from);
    static const Leaf* Next(const Leaf& leaf);

    void Destroy(void* node, int level);

    Inner* root_ = nullptr;
    int depth_ = 0; // levels of inner nodes
    Leaf* first_ = nullptr;
    Leaf* last_ = nullptr;
    std::size_t size_ = 0;
    std::size_t frozen_ = 0; // points up to and including the last NaN X
    Path finger_;
    bool fingerValid_ = false;
    std::size_t hint_ = 0; // where in the finger's leaf a search starts

    // Cache of the leaf read last, so reading position after position costs O(1).
    mutable const Leaf* readLeaf_ = nullptr;
    mutable std::size_t readStart_ = 0;
};

} // namespace detail
} // namespace chart

namespace chart::detail {

inline TPointBlock PointStore::Block(const Leaf& leaf, std::size_t from) {
    return TPointBlock{leaf.X() + from,
                       leaf.Y() + from,
                       leaf.colours ? leaf.colours.get() + leaf.off + from : nullptr,
                       leaf.colour,
                       static_cast<std::size_t>(leaf.n - from),
                       leaf.minY,
                       leaf.maxY,
                       leaf.finite,
                       from == 0};
}

inline const Leaf* PointStore::Next(const Leaf& leaf) {
    return leaf.next;
}

template <class F>
void PointStore::ForEach(F f) const {
    for (const Leaf* leaf = first_; leaf; leaf = leaf->next) {
        const double* x = leaf->X();
        const double* y = leaf->Y();
        for (std::size_t i = 0; i < leaf->n; ++i) {
            f(x[i], y[i], leaf->ColourAt(i));
        }
    }
}

template <class F>
void PointStore::ForEachBlock(std::size_t from, F f) const {
    if (from >= size_) {
        return;
    }
    std::size_t offset = 0;
    const Leaf* leaf = LeafAt(from, offset);
    if (!f(Block(*leaf, offset))) {
        return;
    }
    for (leaf = leaf->next; leaf; leaf = leaf->next) {
        if (!f(Block(*leaf, 0))) {
            return;
        }
    }
}

} // namespace chart::detail
