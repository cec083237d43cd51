// SPDX-License-Identifier: MIT
#include "chart/point_store.h"

#include <emmintrin.h>
#include <stdexcept>
#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace chart {

void KeepFreedMemory() {
#if defined(__GLIBC__)
    // Arrays up to 64 MiB from the heap rather than mapped one by one, and freed memory given
    // back only beyond 1 GiB.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

void ThrowListIndexError(std::size_t index) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

namespace detail {

namespace {

constexpr std::size_t kMinCapacity = 64;
constexpr double kInf = std::numeric_limits<double>::infinity();

std::size_t Blocks(std::size_t capacity) {
    return (capacity + Segment::kBlock - 1) / Segment::kBlock;
}

} // namespace

// ---- Segment ----------------------------------------------------------------------------------

Segment::Arrays Segment::Arrays::Make(std::size_t capacity, bool colours, bool labels) {
    Arrays a;
    a.capacity = capacity;
    a.x = std::make_unique_for_overwrite<double[]>(capacity);
    a.y = std::make_unique_for_overwrite<double[]>(capacity);
    a.low = std::make_unique_for_overwrite<double[]>(Blocks(capacity));
    a.high = std::make_unique_for_overwrite<double[]>(Blocks(capacity));
    std::fill_n(a.low.get(), Blocks(capacity), kInf);
    std::fill_n(a.high.get(), Blocks(capacity), -kInf);
    if (colours) {
        a.colours = std::make_unique_for_overwrite<TColor[]>(capacity);
    }
    if (labels) {
        a.labels = std::make_unique<std::string[]>(capacity);
    }
    return a;
}

void Segment::MoveTo(Arrays& to, std::size_t at) noexcept {
    auto labels = std::move(a_.labels);
    CopyTo(to, at);
    if (labels) {
        for (std::size_t i = 0; i < n_; ++i) {
            to.labels[at + i] = std::move(labels[head_ + i]);
        }
    }
}

void Segment::CopyTo(Arrays& to, std::size_t at) const {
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

void Segment::NoteAll() noexcept {
    NoteRange(head_, head_ + n_);
}

void Segment::NoteRange(std::size_t from, std::size_t to) noexcept {
    const double* x = a_.x.get();
    const double* y = a_.y.get();
    for (std::size_t s = from; s < to;) {
        const std::size_t b = s / kBlock;
        const std::size_t stop = std::min(to, (b + 1) * kBlock);
        double lo = a_.low[b];
        double hi = a_.high[b];
        for (; s < stop; ++s) {
            const bool drawable = Drawable(x[s], y[s]);
            lo = drawable ? std::min(lo, y[s]) : lo;
            hi = drawable ? std::max(hi, y[s]) : hi;
        }
        a_.low[b] = lo;
        a_.high[b] = hi;
    }
}

bool Segment::NoteSorted(std::size_t from, std::size_t to) noexcept {
    // Ascending X: every X is finite when the first and the last are.
    const bool finite = from < to && std::isfinite(a_.x[from]) && std::isfinite(a_.x[to - 1]);
    if (finite) {
        NoteFiniteX(from, to);
    } else {
        NoteRange(from, to);
    }
    return finite;
}

void Segment::NoteFiniteX(std::size_t from, std::size_t to) noexcept {
    const double* y = a_.y.get();
    const __m128d inf = _mm_set1_pd(kInf);
    const __m128d minusInf = _mm_set1_pd(-kInf);
    const __m128d zero = _mm_setzero_pd();
    for (std::size_t s = from; s < to;) {
        const std::size_t b = s / kBlock;
        const std::size_t stop = std::min(to, (b + 1) * kBlock);
        if (s % kBlock != 0 || stop - s != kBlock) {
            NoteRange(s, stop);
            s = stop;
            continue;
        }
        // A whole block, two places at a time: a Y is finite when Y - Y is zero.
        __m128d low = inf;
        __m128d high = minusInf;
        for (; s < stop; s += 2) {
            const __m128d v = _mm_loadu_pd(y + s);
            const __m128d finite = _mm_cmpeq_pd(_mm_sub_pd(v, v), zero);
            // The earlier value stays on a tie, as in NoteRange.
            low = _mm_min_pd(_mm_or_pd(_mm_and_pd(finite, v), _mm_andnot_pd(finite, inf)), low);
            high =
                _mm_max_pd(_mm_or_pd(_mm_and_pd(finite, v), _mm_andnot_pd(finite, minusInf)), high);
        }
        low = _mm_min_pd(low, _mm_unpackhi_pd(low, low));
        high = _mm_max_pd(high, _mm_unpackhi_pd(high, high));
        a_.low[b] = std::min(a_.low[b], _mm_cvtsd_f64(low));
        a_.high[b] = std::max(a_.high[b], _mm_cvtsd_f64(high));
    }
}

void Segment::Grow(bool front) {
    const std::size_t capacity = std::max(kMinCapacity, 2 * n_ + 1);
    const std::size_t room = capacity - n_;
    // The growing side gets at least half of the room, the other keeps what it had up to the
    // other half.
    const std::size_t frontRoom =
        front ? room - std::min(a_.capacity - head_ - n_, room / 2) : std::min(head_, room / 2);
    MoveToNew(capacity, frontRoom);
}

void Segment::MoveToNew(std::size_t capacity, std::size_t frontRoom) {
    // Moved by whole blocks where the room allows, the blocks' extremes move with the points:
    // the front room then shrinks to the next place in line with the old one, keeping a free
    // place on the side that needs it.
    const bool front = frontRoom > head_;
    const std::size_t misalign = (frontRoom + kBlock - head_ % kBlock) % kBlock;
    const bool aligned = frontRoom >= misalign + (front ? 1 : 0);
    if (aligned) {
        frontRoom -= misalign;
    }
    Arrays grown = Arrays::Make(capacity, a_.colours != nullptr, a_.labels != nullptr);
    // Nothing below throws: the labels are moved, not copied.
    MoveTo(grown, frontRoom);
    if (aligned && n_ > 0) {
        const std::size_t first = head_ / kBlock;
        const std::size_t last = (head_ + n_ - 1) / kBlock;
        const std::size_t to = frontRoom / kBlock;
        std::copy(a_.low.get() + first, a_.low.get() + last + 1, grown.low.get() + to);
        std::copy(a_.high.get() + first, a_.high.get() + last + 1, grown.high.get() + to);
        a_ = std::move(grown);
        head_ = frontRoom;
        return;
    }
    a_ = std::move(grown);
    head_ = frontRoom;
    NoteAll();
}

void Segment::Reserve(std::size_t count, bool front) {
    const std::size_t back = a_.capacity - head_ - n_;
    if (count <= (front ? head_ : back)) {
        return;
    }
    // The other side keeps its room; at the front a block more, to keep the blocks in line.
    if (front) {
        MoveToNew(count + kBlock + n_ + back, count + kBlock);
    } else {
        MoveToNew(head_ + n_ + count, head_);
    }
}

TRunRoom Segment::RunRoom(bool front) {
    TRunRoom room;
    room.x = a_.x.get();
    room.y = a_.y.get();
    room.front = front;
    const auto head = static_cast<std::ptrdiff_t>(head_);
    const auto n = static_cast<std::ptrdiff_t>(n_);
    if (front) {
        room.at = head - 1;
        room.end = -1;
        room.step = -1;
    } else {
        room.at = head + n;
        room.end = static_cast<std::ptrdiff_t>(a_.capacity);
        room.step = 1;
    }
    return room;
}

void Segment::Adopt(const TRunRoom& room, std::ptrdiff_t from, TValueRange& xs,
                    TValueRange& ys) noexcept {
    // The places written, in ascending order.
    const auto lo = static_cast<std::size_t>(room.front ? room.at + 1 : from);
    const auto hi = static_cast<std::size_t>(room.front ? from + 1 : room.at);
    if (lo >= hi) {
        return;
    }
    const double* x = a_.x.get();
    // The places hold ascending X: the finite ones lie between the infinite ones.
    std::size_t f = lo;
    while (f < hi && !std::isfinite(x[f])) {
        ++f;
    }
    std::size_t l = hi;
    while (l > f && !std::isfinite(x[l - 1])) {
        --l;
    }
    if (f < l) {
        xs.Add(x[f]);
        xs.Add(x[l - 1]);
    }
    const TValueRange before = ys;
    bool ranged = false;
    if (NoteSorted(lo, hi)) {
        // Every X finite: the blocks' extremes give the range of the finite Y (their other
        // points are in it already).
        ys.Add(TValueRange{
            *std::min_element(a_.low.get() + lo / kBlock, a_.low.get() + (hi - 1) / kBlock + 1),
            *std::max_element(a_.high.get() + lo / kBlock, a_.high.get() + (hi - 1) / kBlock + 1)});
        // Among zeros the range keeps the first one added, of whichever sign.
        ranged = ys.min != 0 && ys.max != 0;
    }
    if (!ranged) {
        // The points in the order of their addition.
        ys = before;
        for (std::size_t k = 0; k < hi - lo; ++k) {
            ys.Add(a_.y[room.front ? hi - 1 - k : lo + k]);
        }
    }
    n_ += hi - lo;
    if (room.front) {
        head_ = lo;
    }
}

void Segment::MakeRoom(bool front, TColor colour, std::string_view label) {
    if (front ? head_ == 0 : head_ + n_ == a_.capacity) {
        Grow(front);
    }
    if (!a_.colours && n_ > 0 && colour != colour_) {
        auto colours = std::make_unique_for_overwrite<TColor[]>(a_.capacity);
        std::fill_n(colours.get(), a_.capacity, colour_);
        a_.colours = std::move(colours);
    }
    if (!a_.labels && !label.empty()) {
        a_.labels = std::make_unique<std::string[]>(a_.capacity);
    }
}

void Segment::Store(std::size_t slot, double x, double y, TColor colour,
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
    Note(slot);
    ++n_;
}

void Segment::Append(double x, double y, TColor colour, std::string_view label) {
    std::string text(label);
    MakeRoom(false, colour, label);
    Store(head_ + n_, x, y, colour, std::move(text));
}

void Segment::Prepend(double x, double y, TColor colour, std::string_view label) {
    std::string text(label);
    MakeRoom(true, colour, label);
    --head_;
    Store(head_, x, y, colour, std::move(text));
}

void Segment::Reset() noexcept {
    a_.colours = nullptr;
    a_.labels = nullptr;
    std::fill_n(a_.low.get(), Blocks(a_.capacity), kInf);
    std::fill_n(a_.high.get(), Blocks(a_.capacity), -kInf);
    head_ = 0;
    n_ = 0;
    colour_ = 0;
}

std::size_t Segment::LowerBound(double x) const {
    const double* begin = a_.x.get() + head_;
    return static_cast<std::size_t>(std::lower_bound(begin, begin + n_, x) - begin);
}

std::size_t Segment::LowerBoundFrom(double x, std::size_t hint) const {
    const double* b = a_.x.get() + head_;
    if (hint > n_ || (hint > 0 && !(b[hint - 1] < x))) {
        return LowerBound(x);
    }
    // Every point before lo is less than x.
    std::size_t lo = hint;
    std::size_t step = 1;
    while (lo + step <= n_ && b[lo + step - 1] < x) {
        lo += step;
        step *= 2;
    }
    const std::size_t hi = std::min(lo + step, n_);
    return static_cast<std::size_t>(std::lower_bound(b + lo, b + hi, x) - b);
}

std::size_t Segment::UpperBound(double x) const {
    const double* begin = a_.x.get() + head_;
    return static_cast<std::size_t>(std::upper_bound(begin, begin + n_, x) - begin);
}

bool Segment::Extremes(std::size_t from, std::size_t to, double& low, double& high) const {
    double lo = kInf;
    double hi = -kInf;
    std::size_t s = head_ + from;
    const std::size_t end = head_ + to;
    // In a sorted segment the X between two finite ones are finite.
    const bool finiteX = from < to && std::isfinite(a_.x[s]) && std::isfinite(a_.x[end - 1]);
    auto scan = [&](std::size_t stop) {
        for (; s < stop; ++s) {
            const double y = a_.y[s];
            if (std::isfinite(y) && (finiteX || std::isfinite(a_.x[s]))) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        }
    };
    scan(std::min(end, (s + kBlock - 1) / kBlock * kBlock));
    for (; s + kBlock <= end; s += kBlock) {
        lo = std::min(lo, a_.low[s / kBlock]);
        hi = std::max(hi, a_.high[s / kBlock]);
    }
    scan(end);
    if (!(lo <= hi)) {
        return false;
    }
    low = lo;
    high = hi;
    return true;
}

Segment Segment::WithRoom(std::size_t n, const Segment& from) {
    Segment s;
    s.a_ =
        Arrays::Make(std::max(n, from.n_), from.a_.colours != nullptr, from.a_.labels != nullptr);
    from.CopyTo(s.a_, 0);
    s.n_ = from.n_;
    s.colour_ = from.colour_;
    s.NoteAll();
    return s;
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

void Segment::MergeXY(const Segment& older, const Segment& newer, Segment& out) {
    const double* ax = older.a_.x.get() + older.head_;
    const double* ay = older.a_.y.get() + older.head_;
    const double* bx = newer.a_.x.get() + newer.head_;
    const double* by = newer.a_.y.get() + newer.head_;
    double* ox = out.a_.x.get();
    double* oy = out.a_.y.get();
    const std::size_t na = older.n_;
    const std::size_t nb = newer.n_;
    const std::size_t n = na + nb;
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
    // Each step waits for the comparison before it; the merge is cut into four lanes of equal
    // length, at the places where the merged order passes from one to the next, and the lanes
    // are stepped side by side.
    std::size_t i[4], iEnd[4], j[4], jEnd[4], o[4];
    std::size_t i0 = 0;
    for (std::size_t q = 0; q < 4; ++q) {
        const std::size_t k0 = n * q / 4;
        const std::size_t k1 = n * (q + 1) / 4;
        const std::size_t i1 = SplitAt(ax, na, bx, nb, k1);
        i[q] = i0;
        iEnd[q] = i1;
        j[q] = k0 - i0;
        jEnd[q] = k1 - i1;
        o[q] = k0;
        i0 = i1;
    }
    for (;;) {
        // Steps that no lane can take past the end of either of its inputs.
        std::size_t steps = n;
        for (std::size_t q = 0; q < 4; ++q) {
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
    for (std::size_t q = 0; q < 4; ++q) {
        while (i[q] < iEnd[q] && j[q] < jEnd[q]) {
            step(i[q], j[q], o[q]);
        }
        std::copy(ax + i[q], ax + iEnd[q], ox + o[q]);
        std::copy(ay + i[q], ay + iEnd[q], oy + o[q]);
        o[q] += iEnd[q] - i[q];
        std::copy(bx + j[q], bx + jEnd[q], ox + o[q]);
        std::copy(by + j[q], by + jEnd[q], oy + o[q]);
    }
    out.NoteSorted(0, n);
}

Segment Segment::Merged(const Segment& older, const Segment& newer) {
    const bool colours = older.a_.colours || newer.a_.colours ||
                         (older.n_ > 0 && newer.n_ > 0 && older.colour_ != newer.colour_);
    const bool labels = older.a_.labels || newer.a_.labels;
    Segment out;
    const std::size_t n = older.n_ + newer.n_;
    out.a_ = Arrays::Make(n, colours, labels);
    out.colour_ = older.n_ > 0 ? older.colour_ : newer.colour_;
    const double* ax = older.a_.x.get() + older.head_;
    const double* bx = newer.a_.x.get() + newer.head_;
    double* ox = out.a_.x.get();
    double* oy = out.a_.y.get();
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t o = 0;
    if (!colours && !labels) {
        MergeXY(older, newer, out);
        out.n_ = n;
        return out;
    } else {
        for (; o < n; ++o) {
            const bool takeNewer = i == older.n_ || (j < newer.n_ && bx[j] < ax[i]);
            const Segment& s = takeNewer ? newer : older;
            const std::size_t k = takeNewer ? j++ : i++;
            ox[o] = s.X(k);
            oy[o] = s.Y(k);
            if (colours) {
                out.a_.colours[o] = s.Colour(k);
            }
            if (labels) {
                out.a_.labels[o] = s.Label(k);
            }
        }
    }
    out.n_ = n;
    out.NoteAll();
    return out;
}

// ---- PointStore -------------------------------------------------------------------------------

void PointStore::Clear() noexcept {
    frozen_ = Segment();
    // A single segment keeps its room for the next run.
    if (segments_.size() > 1) {
        segments_.clear();
    } else if (!segments_.empty()) {
        segments_[0].Reset();
    }
    size_ = 0;
    greatest_ = -kInf;
}

void PointStore::MergeAt(std::size_t k) {
    Segment merged = Segment::Merged(segments_[k], segments_[k + 1]);
    segments_[k] = std::move(merged);
    segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(k) + 1);
}

void PointStore::Settle() {
    // Like a binary counter, with at most one merge before each new segment, so that no
    // addition pays for a cascade of merges: the newest two neighbours of which the newer is
    // not the smaller merge.
    for (std::size_t k = segments_.size(); k >= 2; --k) {
        const std::size_t older = segments_[k - 2].Size();
        const std::size_t newer = segments_[k - 1].Size();
        if (older <= newer && older + newer <= kMergeLimit) {
            MergeAt(k - 2);
            break;
        }
    }
    // Room for one more: the neighbours of least total size.
    while (segments_.size() >= kMaxSegments) {
        std::size_t best = 0;
        for (std::size_t k = 1; k + 1 < segments_.size(); ++k) {
            if (segments_[k].Size() + segments_[k + 1].Size() <
                segments_[best].Size() + segments_[best + 1].Size()) {
                best = k;
            }
        }
        MergeAt(best);
    }
}

void PointStore::Place(double x, double y, TColor colour, std::string_view label, bool& appended) {
    appended = false;
    if (!segments_.empty()) {
        Segment& open = segments_.back();
        if (label.empty() && open.TryAppend(x, y, colour)) {
            appended = true;
            return;
        }
        if (open.Size() == 0 || !(x < open.X(open.Size() - 1))) {
            open.Append(x, y, colour, label);
            appended = true;
            return;
        }
        if (x < open.X(0)) {
            open.Prepend(x, y, colour, label);
            return;
        }
        Settle();
    }
    if (segments_.size() == segments_.capacity()) {
        segments_.reserve(std::max<std::size_t>(4, 2 * segments_.size()));
    }
    Segment s;
    s.Append(x, y, colour, label);
    segments_.push_back(std::move(s));
}

void PointStore::Freeze(double x, double y, TColor colour, std::string_view label) {
    if (segments_.empty()) {
        frozen_.Append(x, y, colour, label);
        return;
    }
    // The frozen points, then the sorted ones in list order, then the NaN: built aside, so
    // that running out of memory on the way leaves everything as it was.
    std::size_t sorted = 0;
    for (const Segment& s : segments_) {
        sorted += s.Size();
    }
    Segment frozen = Segment::WithRoom(frozen_.Size() + sorted + 1, frozen_);
    Heads heads{};
    Walk(heads, [&frozen](const Segment& s, std::size_t i) {
        frozen.Append(s.X(i), s.Y(i), s.Colour(i), s.Label(i));
        return true;
    });
    frozen.Append(x, y, colour, label);
    frozen_ = std::move(frozen);
    segments_.clear();
    greatest_ = -kInf;
}

std::size_t PointStore::Insert(double x, double y, TColor colour, std::string_view label) {
    if (std::isnan(x)) {
        Freeze(x, y, colour, label);
        return size_++;
    }
    bool appended = false;
    Place(x, y, colour, label, appended);
    ++size_;
    if (!(x < greatest_)) {
        // After every point.
        greatest_ = x;
        return size_ - 1;
    }
    // Before it: the frozen points, the points not greater than x of the older segments, and
    // those of its own segment before it.
    std::size_t at = frozen_.Size();
    for (std::size_t k = 0; k + 1 < segments_.size(); ++k) {
        at += segments_[k].UpperBound(x);
    }
    return at + (appended ? segments_.back().Size() - 1 : 0);
}

void PointStore::AddSlow(double x, double y, TColor colour) {
    if (std::isnan(x)) [[unlikely]] {
        Freeze(x, y, colour, {});
    } else {
        bool appended = false;
        Place(x, y, colour, {}, appended);
        greatest_ = std::max(greatest_, x);
    }
    ++size_;
}

bool PointStore::BeginRun(double x, std::size_t count, bool front, TColor colour, TRunRoom& room) {
    if (segments_.empty()) {
        return false;
    }
    Segment& open = segments_.back();
    if (open.Size() == 0 || !open.Uniform() || open.UniformColour() != colour || open.Labelled() ||
        (front ? open.X(0) : open.X(open.Size() - 1)) != x) {
        return false;
    }
    open.Reserve(count, front);
    room = open.RunRoom(front);
    return true;
}

void PointStore::EndRun(TRunRoom& room, std::ptrdiff_t from, TValueRange& xs,
                        TValueRange& ys) noexcept {
    Segment& open = segments_.back();
    const std::size_t before = open.Size();
    open.Adopt(room, from, xs, ys);
    size_ += open.Size() - before;
    if (!room.front && open.Size() > 0) {
        greatest_ = std::max(greatest_, open.X(open.Size() - 1));
    }
    room.end = room.at;
}

std::size_t PointStore::LowerBound(double x) const {
    std::size_t r = frozen_.Size();
    for (const Segment& s : segments_) {
        r += s.LowerBound(x);
    }
    return r;
}

double PointStore::FirstXAtOrAfter(double x, TReadCursor* cursor) const {
    double best = kInf;
    for (std::size_t k = 0; k < segments_.size(); ++k) {
        const Segment& s = segments_[k];
        const std::size_t p = cursor ? s.LowerBoundFrom(x, cursor->at[k]) : s.LowerBound(x);
        if (cursor) {
            cursor->at[k] = p;
        }
        if (p < s.Size()) {
            best = std::min(best, s.X(p));
        }
    }
    return best;
}

bool PointStore::LastBefore(double x, TPoint& point) const {
    bool found = false;
    for (const Segment& s : segments_) {
        std::size_t p = s.LowerBound(x);
        while (p > 0 && !Drawable(s.X(p - 1), s.Y(p - 1))) {
            --p;
        }
        // On equal X the newer segment's point is the later one.
        if (p > 0 && (!found || !(s.X(p - 1) < point.x))) {
            point = TPoint{s.X(p - 1), s.Y(p - 1), s.Colour(p - 1)};
            found = true;
        }
    }
    return found;
}

TPointSummary PointStore::Summarise(double from, double to, TReadCursor* cursor) const {
    TPointSummary sum;
    // Segments oldest first: on equal X the first point is the older one's, the last the
    // newer one's.
    for (std::size_t k = 0; k < segments_.size(); ++k) {
        const Segment& s = segments_[k];
        const std::size_t i = cursor ? s.LowerBoundFrom(from, cursor->at[k]) : s.LowerBound(from);
        const std::size_t j = to <= from ? i : s.LowerBoundFrom(to, i);
        if (cursor) {
            cursor->at[k] = j;
        }
        double a = 0, b = 0;
        if (i >= j || !s.Extremes(i, j, a, b)) {
            continue;
        }
        std::size_t f = i;
        while (!Drawable(s.X(f), s.Y(f))) {
            ++f;
        }
        std::size_t l = j - 1;
        while (!Drawable(s.X(l), s.Y(l))) {
            --l;
        }
        if (sum.empty || s.X(f) < sum.first.x) {
            sum.first = TPoint{s.X(f), s.Y(f), s.Colour(f)};
        }
        if (sum.empty || !(s.X(l) < sum.last.x)) {
            sum.last = TPoint{s.X(l), s.Y(l), s.Colour(l)};
        }
        sum.lowest = sum.empty ? a : std::min(sum.lowest, a);
        sum.highest = sum.empty ? b : std::max(sum.highest, b);
        sum.empty = false;
    }
    return sum;
}

bool PointStore::UniformColour(TColor& colour) const {
    bool any = false;
    auto same = [&](const Segment& s) {
        if (s.Size() == 0) {
            return true;
        }
        if (!s.Uniform() || (any && s.UniformColour() != colour)) {
            return false;
        }
        colour = s.UniformColour();
        any = true;
        return true;
    };
    if (!same(frozen_)) {
        return false;
    }
    for (const Segment& s : segments_) {
        if (!same(s)) {
            return false;
        }
    }
    return any;
}

const Segment& PointStore::Select(std::size_t i, std::size_t& at) const {
    // The point of sorted position i is the one of its segment k and place p that has i
    // points before it: p of its own, the points not greater of the older segments and the
    // points less of the newer ones. Along the places of one segment that count rises.
    const std::size_t count = segments_.size();
    for (std::size_t k = 0; k < count; ++k) {
        const Segment& s = segments_[k];
        auto before = [&](std::size_t p) {
            const double x = s.X(p);
            std::size_t r = p;
            for (std::size_t t = 0; t < count; ++t) {
                if (t < k) {
                    r += segments_[t].UpperBound(x);
                } else if (t > k) {
                    r += segments_[t].LowerBound(x);
                }
            }
            return r;
        };
        std::size_t lo = 0;
        std::size_t hi = s.Size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const std::size_t r = before(mid);
            if (r == i) {
                at = mid;
                return s;
            }
            if (r < i) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
    }
    ThrowListIndexError(i);
}

const Segment& PointStore::Locate(std::size_t i, std::size_t& at) const {
    if (i >= size_) {
        ThrowListIndexError(i);
    }
    if (i < frozen_.Size()) {
        at = i;
        return frozen_;
    }
    i -= frozen_.Size();
    if (segments_.size() == 1) {
        at = i;
        return segments_[0];
    }
    return Select(i, at);
}

double PointStore::X(std::size_t i) const {
    std::size_t at = 0;
    return Locate(i, at).X(at);
}

double PointStore::Y(std::size_t i) const {
    std::size_t at = 0;
    return Locate(i, at).Y(at);
}

TColor PointStore::Colour(std::size_t i) const {
    std::size_t at = 0;
    return Locate(i, at).Colour(at);
}

std::string_view PointStore::Label(std::size_t i) const {
    std::size_t at = 0;
    return Locate(i, at).Label(at);
}

} // namespace detail
} // namespace chart
