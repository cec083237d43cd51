#include "chart/point_store.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace chart::detail {

struct Inner {
    std::uint16_t n = 0;
    std::uint16_t level = 1; // 1: the children are leaves
    void* child[PointStore::kInnerMax];
    std::size_t count[PointStore::kInnerMax];
    double maxX[PointStore::kInnerMax];
};

namespace {

constexpr std::size_t kB = PointStore::kLeafMax;
constexpr std::size_t kF = PointStore::kInnerMax;
// Free room that a leaf inside the list gets when it must grow; leaves at the two ends of the
// list, where runs append or prepend, get the whole kB at once.
constexpr std::size_t kGrowth = 16;
// Leaves that an addition may step over from the finger before it searches from the root.
constexpr int kFingerSteps = 4;

std::size_t TightCap(std::size_t n) {
    return std::min(kB, n + kGrowth);
}

void Note(Leaf& leaf, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        leaf.finite = false;
    }
    if (std::isfinite(y)) {
        leaf.minY = std::min(leaf.minY, y);
        leaf.maxY = std::max(leaf.maxY, y);
    }
}

void Summarise(Leaf& leaf) {
    leaf.finite = true;
    leaf.minY = std::numeric_limits<double>::infinity();
    leaf.maxY = -std::numeric_limits<double>::infinity();
    const double* x = leaf.X();
    const double* y = leaf.Y();
    for (std::size_t i = 0; i < leaf.n; ++i) {
        Note(leaf, x[i], y[i]);
    }
    if (leaf.n > 0) {
        leaf.firstX = x[0];
        leaf.lastX = x[leaf.n - 1];
    }
}

// The first position of xs[0 .. n) whose X is greater than x, searched outwards from `from`
// by doubling steps: a run's next place is near its last one.
std::size_t UpperBoundFrom(const double* xs, std::size_t n, double x, std::size_t from) {
    std::size_t lo = 0;
    std::size_t hi = n;
    if (from < n && !(xs[from] > x)) {
        // The bound lies after from.
        lo = from + 1;
        std::size_t step = 1;
        while (lo + step <= n && !(xs[lo + step - 1] > x)) {
            lo += step;
            step *= 2;
        }
        hi = std::min(n, lo + step - 1);
    } else if (from < n) {
        // At or before from.
        hi = from;
        std::size_t step = 1;
        while (hi >= step && xs[hi - step] > x) {
            hi -= step;
            step *= 2;
        }
        lo = hi >= step ? hi - step + 1 : 0;
    }
    return std::upper_bound(xs + lo, xs + hi, x) - xs;
}

// A leaf with room for cap points and no points yet; its points will start at slot off.
std::unique_ptr<Leaf> MakeLeaf(std::size_t cap, std::size_t off) {
    auto leaf = std::make_unique<Leaf>();
    leaf->xy = std::make_unique_for_overwrite<double[]>(2 * cap);
    leaf->cap = static_cast<std::uint16_t>(cap);
    leaf->off = static_cast<std::uint16_t>(off);
    return leaf;
}

// Copies count points of src from slot s into dst from slot d (dst has the same arrays or
// gets them here).
void CopySlots(Leaf& dst, std::size_t d, Leaf& src, std::size_t s, std::size_t count) {
    std::copy_n(src.xy.get() + s, count, dst.xy.get() + d);
    std::copy_n(src.xy.get() + src.cap + s, count, dst.xy.get() + dst.cap + d);
    if (src.colours) {
        std::copy_n(src.colours.get() + s, count, dst.colours.get() + d);
    }
    if (src.labels) {
        std::move(src.labels.get() + s, src.labels.get() + s + count, dst.labels.get() + d);
    }
}

// A new leaf with the points [from, from + count) of src, starting at slot off of cap slots.
// Colours and labels get arrays only when the points need them.
std::unique_ptr<Leaf> Extract(Leaf& src, std::size_t from, std::size_t count, std::size_t cap,
                              std::size_t off) {
    auto leaf = MakeLeaf(cap, off);
    leaf->n = static_cast<std::uint16_t>(count);
    leaf->colour = src.colour;
    const std::size_t s = src.off + from;
    if (src.colours) {
        const TColor* c = src.colours.get() + s;
        if (std::all_of(c, c + count, [&](TColor v) { return v == c[0]; })) {
            leaf->colour = count ? c[0] : src.colour;
        } else {
            leaf->colours = std::make_unique_for_overwrite<TColor[]>(cap);
        }
    }
    bool labelled = false;
    if (src.labels) {
        const std::string* l = src.labels.get() + s;
        labelled = std::any_of(l, l + count, [](const std::string& v) { return !v.empty(); });
        if (labelled) {
            leaf->labels = std::make_unique<std::string[]>(cap);
        }
    }
    std::copy_n(src.xy.get() + s, count, leaf->xy.get() + off);
    std::copy_n(src.xy.get() + src.cap + s, count, leaf->xy.get() + cap + off);
    if (leaf->colours) {
        std::copy_n(src.colours.get() + s, count, leaf->colours.get() + off);
    }
    if (labelled) {
        std::move(src.labels.get() + s, src.labels.get() + s + count, leaf->labels.get() + off);
    }
    Summarise(*leaf);
    return leaf;
}

// Takes over the points of src; dst keeps its place in the list.
void Adopt(Leaf& dst, Leaf& src) {
    dst.xy = std::move(src.xy);
    dst.colours = std::move(src.colours);
    dst.labels = std::move(src.labels);
    dst.off = src.off;
    dst.n = src.n;
    dst.cap = src.cap;
    dst.finite = src.finite;
    dst.firstX = src.firstX;
    dst.lastX = src.lastX;
    dst.colour = src.colour;
    dst.minY = src.minY;
    dst.maxY = src.maxY;
}

// Moves the slots [s, s + count) of every array of the leaf to start at slot d.
void MoveSlots(Leaf& leaf, std::size_t s, std::size_t d, std::size_t count) {
    if (count == 0) {
        return;
    }
    double* x = leaf.xy.get();
    double* y = leaf.xy.get() + leaf.cap;
    if (d < s) {
        std::copy(x + s, x + s + count, x + d);
        std::copy(y + s, y + s + count, y + d);
        if (leaf.colours) {
            TColor* c = leaf.colours.get();
            std::copy(c + s, c + s + count, c + d);
        }
        if (leaf.labels) {
            std::string* l = leaf.labels.get();
            std::move(l + s, l + s + count, l + d);
        }
    } else {
        std::copy_backward(x + s, x + s + count, x + d + count);
        std::copy_backward(y + s, y + s + count, y + d + count);
        if (leaf.colours) {
            TColor* c = leaf.colours.get();
            std::copy_backward(c + s, c + s + count, c + d + count);
        }
        if (leaf.labels) {
            std::string* l = leaf.labels.get();
            std::move_backward(l + s, l + s + count, l + d + count);
        }
    }
}

// Makes a free slot for a point at position p of a leaf that is not full and returns it.
// `front` and `back` say that the point goes to the very front or end of the whole list.
std::size_t MakeGap(Leaf& leaf, std::size_t p, bool front, bool back) {
    const std::size_t n = leaf.n;
    const bool roomFront = leaf.off > 0;
    const bool roomBack = leaf.off + n < leaf.cap;
    if (roomFront && (!roomBack || p < n - p)) {
        MoveSlots(leaf, leaf.off, leaf.off - 1, p);
        --leaf.off;
        return leaf.off + p;
    }
    if (roomBack) {
        MoveSlots(leaf, leaf.off + p, leaf.off + p + 1, n - p);
        return leaf.off + p;
    }
    // Full buffer: move into a larger one with the gap at p.
    const std::size_t cap = (front || back) ? kB : TightCap(n + 1);
    const std::size_t slack = cap - (n + 1);
    const std::size_t off = back ? 0 : front ? slack : slack / 2;
    auto bigger = MakeLeaf(cap, off);
    if (leaf.colours) {
        bigger->colours = std::make_unique_for_overwrite<TColor[]>(cap);
    }
    if (leaf.labels) {
        bigger->labels = std::make_unique<std::string[]>(cap);
    }
    CopySlots(*bigger, off, leaf, leaf.off, p);
    CopySlots(*bigger, off + p + 1, leaf, leaf.off + p, n - p);
    leaf.xy = std::move(bigger->xy);
    leaf.colours = std::move(bigger->colours);
    leaf.labels = std::move(bigger->labels);
    leaf.cap = static_cast<std::uint16_t>(cap);
    leaf.off = static_cast<std::uint16_t>(off);
    return off + p;
}

void LeafInsert(Leaf& leaf, std::size_t p, double x, double y, TColor colour,
                std::string_view label, bool front, bool back) {
    const std::size_t slot = MakeGap(leaf, p, front, back);
    leaf.xy[slot] = x;
    leaf.xy[leaf.cap + slot] = y;
    if (leaf.n == 0 && !leaf.colours) {
        leaf.colour = colour;
    } else if (!leaf.colours && colour != leaf.colour) {
        leaf.colours = std::make_unique_for_overwrite<TColor[]>(leaf.cap);
        std::fill_n(leaf.colours.get(), leaf.cap, leaf.colour);
    }
    if (leaf.colours) {
        leaf.colours[slot] = colour;
    }
    if (!label.empty() && !leaf.labels) {
        leaf.labels = std::make_unique<std::string[]>(leaf.cap);
    }
    if (leaf.labels) {
        leaf.labels[slot] = std::string(label);
    }
    if (p == 0) {
        leaf.firstX = x;
    }
    if (p == leaf.n) {
        leaf.lastX = x;
    }
    ++leaf.n;
    Note(leaf, x, y);
}

// Runs visit the leaves one after the other, and the leaves lie far apart in memory. On
// entering the leaf at index i of its parent, ask ahead of time for the points of the leaf two
// steps on (whose header was asked for two steps earlier) and for the header four steps on.
constexpr std::size_t kPointsAhead = 2;
constexpr std::size_t kHeaderAhead = 4;

void Prefetch(const Inner& parent, std::size_t i, bool forward) {
    const std::size_t n = parent.n;
    const std::size_t points = forward ? i + kPointsAhead : i - kPointsAhead;
    const std::size_t header = forward ? i + kHeaderAhead : i - kHeaderAhead;
    if (header < n) {
        __builtin_prefetch(parent.child[header]);
    }
    if (points < n) {
        const Leaf* leaf = static_cast<const Leaf*>(parent.child[points]);
        const char* x = reinterpret_cast<const char*>(leaf->xy.get() + leaf->off);
        const char* y = reinterpret_cast<const char*>(leaf->xy.get() + leaf->cap + leaf->off);
        const std::size_t bytes = leaf->n * sizeof(double);
        for (std::size_t b = 0; b < bytes; b += 64) {
            __builtin_prefetch(x + b);
            __builtin_prefetch(y + b);
        }
    }
}

std::size_t Sum(const Inner& node) {
    std::size_t s = 0;
    for (std::size_t i = 0; i < node.n; ++i) {
        s += node.count[i];
    }
    return s;
}

void PutEntry(Inner& node, std::size_t k, void* child, std::size_t count, double maxX) {
    std::copy_backward(node.child + k, node.child + node.n, node.child + node.n + 1);
    std::copy_backward(node.count + k, node.count + node.n, node.count + node.n + 1);
    std::copy_backward(node.maxX + k, node.maxX + node.n, node.maxX + node.n + 1);
    node.child[k] = child;
    node.count[k] = count;
    node.maxX[k] = maxX;
    ++node.n;
}

} // namespace

PointStore::PointStore() = default;

PointStore::~PointStore() {
    Clear();
}

void PointStore::Destroy(void* node, int level) {
    if (level == 0) {
        delete static_cast<Leaf*>(node);
        return;
    }
    Inner* inner = static_cast<Inner*>(node);
    for (std::size_t i = 0; i < inner->n; ++i) {
        Destroy(inner->child[i], level - 1);
    }
    delete inner;
}

void PointStore::Clear() {
    if (root_) {
        Destroy(root_, depth_);
    }
    root_ = nullptr;
    depth_ = 0;
    first_ = last_ = nullptr;
    size_ = 0;
    frozen_ = 0;
    fingerValid_ = false;
    readLeaf_ = nullptr;
}

void PointStore::DescendByX(double x, Path& path) const {
    path.start = 0;
    Inner* node = root_;
    for (int d = 0; d < depth_; ++d) {
        path.node[d] = node;
        std::size_t i = std::upper_bound(node->maxX, node->maxX + node->n, x) - node->maxX;
        if (i == node->n) {
            i = node->n - 1;
        }
        for (std::size_t j = 0; j < i; ++j) {
            path.start += node->count[j];
        }
        path.idx[d] = static_cast<std::uint16_t>(i);
        if (d + 1 < depth_) {
            node = static_cast<Inner*>(node->child[i]);
        } else {
            path.leaf = static_cast<Leaf*>(node->child[i]);
        }
    }
}

void PointStore::DescendByRank(std::size_t r, Path& path) const {
    path.start = 0;
    Inner* node = root_;
    for (int d = 0; d < depth_; ++d) {
        path.node[d] = node;
        std::size_t i = 0;
        while (i + 1 < node->n && r >= path.start + node->count[i]) {
            path.start += node->count[i];
            ++i;
        }
        path.idx[d] = static_cast<std::uint16_t>(i);
        if (d + 1 < depth_) {
            node = static_cast<Inner*>(node->child[i]);
        } else {
            path.leaf = static_cast<Leaf*>(node->child[i]);
        }
    }
}

bool PointStore::StepNext(Path& path) const {
    int d = depth_ - 1;
    while (d >= 0 && path.idx[d] + 1u >= path.node[d]->n) {
        --d;
    }
    if (d < 0) {
        return false;
    }
    path.start += path.leaf->n;
    ++path.idx[d];
    for (int e = d; e + 1 < depth_; ++e) {
        path.node[e + 1] = static_cast<Inner*>(path.node[e]->child[path.idx[e]]);
        path.idx[e + 1] = 0;
    }
    path.leaf = static_cast<Leaf*>(path.node[depth_ - 1]->child[path.idx[depth_ - 1]]);
    Prefetch(*path.node[depth_ - 1], path.idx[depth_ - 1], true);
    return true;
}

bool PointStore::StepPrev(Path& path) const {
    int d = depth_ - 1;
    while (d >= 0 && path.idx[d] == 0) {
        --d;
    }
    if (d < 0) {
        return false;
    }
    --path.idx[d];
    for (int e = d; e + 1 < depth_; ++e) {
        path.node[e + 1] = static_cast<Inner*>(path.node[e]->child[path.idx[e]]);
        path.idx[e + 1] = static_cast<std::uint16_t>(path.node[e + 1]->n - 1);
    }
    path.leaf = static_cast<Leaf*>(path.node[depth_ - 1]->child[path.idx[depth_ - 1]]);
    path.start -= path.leaf->n;
    Prefetch(*path.node[depth_ - 1], path.idx[depth_ - 1], false);
    return true;
}

// Finds the place of x near the finger: in its leaf or a neighbour at most kFingerSteps away.
bool PointStore::LocateNear(double x, std::size_t& p) {
    std::size_t from = hint_;
    for (int step = 0; step <= kFingerSteps; ++step) {
        const Leaf& leaf = *finger_.leaf;
        const std::size_t n = leaf.n;
        if (!(x < leaf.lastX)) {
            if (!leaf.next || x < leaf.next->firstX) {
                p = n;
                return true;
            }
            if (step == kFingerSteps || !StepNext(finger_)) {
                return false;
            }
            from = 0;
        } else if (x < leaf.firstX) {
            if (!leaf.prev || !(x < leaf.prev->lastX)) {
                p = 0;
                return true;
            }
            if (step == kFingerSteps || !StepPrev(finger_)) {
                return false;
            }
            from = finger_.leaf->n - 1;
        } else {
            p = UpperBoundFrom(leaf.X(), n, x, std::min(from, n - 1));
            return true;
        }
    }
    return false;
}

std::size_t PointStore::UpperBoundInTail(double x) const {
    std::size_t lo = frozen_;
    std::size_t hi = size_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (X(mid) > x) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

std::size_t PointStore::Insert(double x, double y, TColor colour, std::string_view label) {
    std::size_t p = 0;
    if (size_ == 0) {
        Clear();
        root_ = new Inner;
        depth_ = 1;
        auto leaf = std::make_unique<Leaf>();
        first_ = last_ = leaf.get();
        PutEntry(*root_, 0, leaf.release(), 0, -std::numeric_limits<double>::infinity());
        finger_.node[0] = root_;
        finger_.idx[0] = 0;
        finger_.leaf = first_;
        finger_.start = 0;
    } else if (frozen_ > 0 || std::isnan(x)) {
        // The walk from the end stops at the last NaN at the latest; after it the points
        // stand in X order.
        const std::size_t r = std::isnan(x) ? size_ : UpperBoundInTail(x);
        DescendByRank(r, finger_);
        p = r - finger_.start;
    } else if (!fingerValid_ || !LocateNear(x, p)) {
        DescendByX(x, finger_);
        const double* xs = finger_.leaf->X();
        p = std::upper_bound(xs, xs + finger_.leaf->n, x) - xs;
    }
    const std::size_t r = InsertAt(p, x, y, colour, label);
    if (std::isnan(x)) {
        frozen_ = r + 1;
    }
    return r;
}

std::size_t PointStore::InsertAt(std::size_t p, double x, double y, TColor colour,
                                 std::string_view label) {
    const std::size_t r = finger_.start + p;
    Leaf* full = finger_.leaf;
    if (full->n == kB) {
        const bool append = p == kB && !full->next;
        const bool prepend = p == 0 && !full->prev;
        if (append || prepend) {
            // A rising run at the end of the list, or a falling one at its front: a new leaf
            // with room for a whole leaf of them takes the point.
            auto fresh = MakeLeaf(kB, append ? 0 : kB);
            LeafInsert(*fresh, 0, x, y, colour, label, prepend, append);
            Leaf* made = fresh.release();
            if (append) {
                made->prev = full;
                full->next = made;
                last_ = made;
            } else {
                made->next = full;
                full->prev = made;
                first_ = made;
            }
            const int d = depth_ - 1;
            for (int e = 0; e < d; ++e) {
                ++finger_.node[e]->count[finger_.idx[e]];
            }
            fingerValid_ = false;
            InsertEntry(finger_, d, append ? finger_.idx[d] + 1u : finger_.idx[d], made, 1, x);
            ++size_;
            DescendByRank(r, finger_);
            if (append) {
                UpdateMaxX(x);
            }
            fingerValid_ = true;
            hint_ = 0;
            readLeaf_ = nullptr;
            return r;
        }
        if (p == kB && full->next->n < kB) {
            // Just as well at the front of the next leaf.
            StepNext(finger_);
            p = 0;
        } else if (p == 0 && full->prev->n < kB) {
            StepPrev(finger_);
            p = finger_.leaf->n;
        } else {
            SplitLeaf();
            // The half that holds the point before the new one, or the first half.
            DescendByRank(p == 0 ? r : r - 1, finger_);
            p = r - finger_.start;
        }
    }
    Leaf& leaf = *finger_.leaf;
    assert(leaf.n < kB && p <= leaf.n);
    const std::size_t before = leaf.n;
    LeafInsert(leaf, p, x, y, colour, label, !leaf.prev && p == 0, !leaf.next && p == before);
    for (int d = 0; d < depth_; ++d) {
        ++finger_.node[d]->count[finger_.idx[d]];
    }
    if (p == before) {
        UpdateMaxX(x);
    }
    ++size_;
    fingerValid_ = true;
    hint_ = p;
    readLeaf_ = nullptr;
    return r;
}

// The finger's leaf got x as its last X: so did every subtree that the leaf ends.
void PointStore::UpdateMaxX(double x) {
    for (int d = depth_ - 1; d >= 0; --d) {
        finger_.node[d]->maxX[finger_.idx[d]] = x;
        if (finger_.idx[d] + 1u != finger_.node[d]->n) {
            break;
        }
    }
}

// Splits the full finger leaf in halves, to make room for a point. The finger is
// left invalid.
void PointStore::SplitLeaf() {
    Leaf& leaf = *finger_.leaf;
    const std::size_t n = leaf.n;
    const std::size_t h = n / 2;
    std::unique_ptr<Leaf> fresh =
        Extract(leaf, h, n - h, TightCap(n - h), (TightCap(n - h) - (n - h)) / 2);
    std::unique_ptr<Leaf> kept = Extract(leaf, 0, h, TightCap(h), (TightCap(h) - h) / 2);
    Adopt(leaf, *kept);

    Leaf* made = fresh.release();
    made->prev = &leaf;
    made->next = leaf.next;
    (leaf.next ? leaf.next->prev : last_) = made;
    leaf.next = made;
    const int d = depth_ - 1;
    Inner& parent = *finger_.node[d];
    const std::size_t i = finger_.idx[d];
    parent.count[i] = leaf.n;
    parent.maxX[i] = leaf.lastX;
    fingerValid_ = false;
    InsertEntry(finger_, d, i + 1, made, made->n, made->lastX);
}

// Puts a child entry at index k of the path's node at depth d, splitting nodes upwards as
// needed. The counts above are unchanged: the points were in that subtree already.
void PointStore::InsertEntry(Path& path, int d, std::size_t k, void* child, std::size_t count,
                             double maxX) {
    Inner* node = path.node[d];
    if (node->n < kF) {
        PutEntry(*node, k, child, count, maxX);
        return;
    }
    Inner* sibling = new Inner;
    sibling->level = node->level;
    const std::size_t h = kF / 2;
    sibling->n = static_cast<std::uint16_t>(kF - h);
    std::copy(node->child + h, node->child + kF, sibling->child);
    std::copy(node->count + h, node->count + kF, sibling->count);
    std::copy(node->maxX + h, node->maxX + kF, sibling->maxX);
    node->n = static_cast<std::uint16_t>(h);
    if (k <= h) {
        PutEntry(*node, k, child, count, maxX);
    } else {
        PutEntry(*sibling, k - h, child, count, maxX);
    }
    if (d == 0) {
        Inner* root = new Inner;
        root->level = static_cast<std::uint16_t>(node->level + 1);
        PutEntry(*root, 0, node, Sum(*node), node->maxX[node->n - 1]);
        PutEntry(*root, 1, sibling, Sum(*sibling), sibling->maxX[sibling->n - 1]);
        root_ = root;
        ++depth_;
        return;
    }
    Inner& parent = *path.node[d - 1];
    const std::size_t j = path.idx[d - 1];
    parent.count[j] = Sum(*node);
    parent.maxX[j] = node->maxX[node->n - 1];
    InsertEntry(path, d - 1, j + 1, sibling, Sum(*sibling), sibling->maxX[sibling->n - 1]);
}

const Leaf* PointStore::LeafAt(std::size_t i, std::size_t& offset) const {
    if (i >= size_) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    }
    if (readLeaf_) {
        if (i >= readStart_ && i < readStart_ + readLeaf_->n) {
            offset = i - readStart_;
            return readLeaf_;
        }
        const Leaf* next = readLeaf_->next;
        const std::size_t nextStart = readStart_ + readLeaf_->n;
        if (next && i >= nextStart && i < nextStart + next->n) {
            readLeaf_ = next;
            readStart_ = nextStart;
            offset = i - readStart_;
            return readLeaf_;
        }
    }
    Path path;
    DescendByRank(i, path);
    readLeaf_ = path.leaf;
    readStart_ = path.start;
    offset = i - readStart_;
    return readLeaf_;
}

double PointStore::X(std::size_t i) const {
    std::size_t k = 0;
    const Leaf* leaf = LeafAt(i, k);
    return leaf->X()[k];
}

double PointStore::Y(std::size_t i) const {
    std::size_t k = 0;
    const Leaf* leaf = LeafAt(i, k);
    return leaf->Y()[k];
}

TColor PointStore::Colour(std::size_t i) const {
    std::size_t k = 0;
    const Leaf* leaf = LeafAt(i, k);
    return leaf->ColourAt(k);
}

std::string PointStore::Label(std::size_t i) const {
    std::size_t k = 0;
    const Leaf* leaf = LeafAt(i, k);
    return leaf->labels ? leaf->labels[leaf->off + k] : std::string();
}

std::size_t PointStore::LowerBound(double x) const {
    if (size_ == 0) {
        return 0;
    }
    Path path;
    path.start = 0;
    Inner* node = root_;
    for (int d = 0; d < depth_; ++d) {
        std::size_t i = std::lower_bound(node->maxX, node->maxX + node->n, x) - node->maxX;
        if (i == node->n) {
            i = node->n - 1;
        }
        for (std::size_t j = 0; j < i; ++j) {
            path.start += node->count[j];
        }
        if (d + 1 < depth_) {
            node = static_cast<Inner*>(node->child[i]);
        } else {
            path.leaf = static_cast<Leaf*>(node->child[i]);
        }
    }
    const double* xs = path.leaf->X();
    return path.start + (std::lower_bound(xs, xs + path.leaf->n, x) - xs);
}

} // namespace chart::detail
