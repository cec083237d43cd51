#include "chart/point_store.h"

#include "chart/chunk_pool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace chart::detail {

namespace {

constexpr std::size_t kC = Segment::kChunk;
// A segment's X get an index of their distinct values when there are at most one in this many.
constexpr std::size_t kGroupShare = 8;

} // namespace

// The pool lives as long as the program, so that series in static objects may still give
// their chunks back at exit.
BlockPool& Segment::Pool() {
    static BlockPool* pool = new BlockPool(sizeof(Chunk));
    return *pool;
}

std::size_t Segment::BytesMapped() {
    return Pool().MappedBytes();
}

Segment::Chunk* Segment::NewChunk() {
    return new (Pool().Allocate()) Chunk;
}

void Segment::DeleteChunk(Chunk* chunk) {
    if (chunk) {
        chunk->~Chunk();
        Pool().Free(chunk);
    }
}

// ---- Segment ----------------------------------------------------------------------------------

Segment::Chunk::Chunk() {
    std::fill(minY, minY + kBlocks, kInf);
    std::fill(maxY, maxY + kBlocks, -kInf);
}

void Segment::Chunk::Note(std::size_t at, double px, double py) {
    if (std::isfinite(px) && std::isfinite(py)) {
        const std::size_t b = at / kBlock;
        minY[b] = std::min(minY[b], py);
        maxY[b] = std::max(maxY[b], py);
    }
}

Segment::~Segment() {
    Reset();
}

void Segment::Reset() {
    for (std::size_t k = first_; k < chunks_.size(); ++k) {
        DeleteChunk(chunks_[k]);
    }
    chunks_ = {};
    first_ = 0;
    head_ = 0;
    n_ = 0;
    colour_ = 0;
    mixed_ = false;
    groups_ = {};
}

Segment& Segment::operator=(Segment&& other) noexcept {
    if (this != &other) {
        Reset();
        chunks_ = std::move(other.chunks_);
        first_ = std::exchange(other.first_, 0);
        head_ = std::exchange(other.head_, 0);
        n_ = std::exchange(other.n_, 0);
        colour_ = std::exchange(other.colour_, 0);
        mixed_ = std::exchange(other.mixed_, false);
        groups_ = std::move(other.groups_);
        other.groups_.clear();
        other.chunks_.clear();
    }
    return *this;
}

TColor Segment::Colour(std::size_t i) const {
    std::size_t o = 0;
    const Chunk& c = ChunkAt(i, o);
    return c.colours ? c.colours[o] : colour_;
}

std::string_view Segment::Label(std::size_t i) const {
    std::size_t o = 0;
    const Chunk& c = ChunkAt(i, o);
    return c.labels ? std::string_view(c.labels[o]) : std::string_view();
}

void Segment::Store(Chunk& chunk, std::size_t offset, double x, double y, TColor colour,
                    std::string_view label) {
    // Only a closed segment has an index, and it takes no more points; kept as a guard.
    if (!groups_.empty()) {
        groups_.clear();
    }
    chunk.x[offset] = x;
    chunk.y[offset] = y;
    chunk.Note(offset, x, y);
    if (n_ == 0 && !mixed_) {
        colour_ = colour;
    } else if (colour != colour_ || chunk.colours) {
        if (!chunk.colours) {
            chunk.colours = std::make_unique_for_overwrite<TColor[]>(kC);
            std::fill(chunk.colours.get(), chunk.colours.get() + kC, colour_);
        }
        chunk.colours[offset] = colour;
        mixed_ = mixed_ || colour != colour_;
    }
    if (!label.empty()) {
        if (!chunk.labels) {
            chunk.labels = std::make_unique<std::string[]>(kC);
        }
        chunk.labels[offset] = label;
    }
}

void Segment::PushChunk() {
    // Room first, so that a chunk is never lost to a failing push_back.
    if (chunks_.size() == chunks_.capacity()) {
        chunks_.reserve(2 * chunks_.size() + 4);
    }
    chunks_.push_back(NewChunk());
}

void Segment::Append(double x, double y, TColor colour, std::string_view label) {
    const std::size_t slot = head_ + n_;
    if (slot == (chunks_.size() - first_) * kC) {
        PushChunk();
    }
    Store(*chunks_[first_ + slot / kC], slot % kC, x, y, colour, label);
    ++n_;
}

void Segment::Prepend(double x, double y, TColor colour, std::string_view label) {
    if (head_ == 0) {
        if (first_ == 0) {
            // Room for as many chunks again in front.
            const std::size_t room = std::max<std::size_t>(4, chunks_.size());
            chunks_.insert(chunks_.begin(), room, nullptr);
            first_ = room;
        }
        --first_;
        chunks_[first_] = NewChunk();
        head_ = kC;
    }
    --head_;
    Store(*chunks_[first_], head_, x, y, colour, label);
    ++n_;
}

void Segment::PopFront(std::size_t k) {
    if (!groups_.empty()) {
        groups_.clear();
    }
    n_ -= k;
    head_ += k;
    while (head_ >= kC) {
        DeleteChunk(chunks_[first_]);
        chunks_[first_] = nullptr;
        ++first_;
        head_ -= kC;
    }
    if (n_ == 0) {
        Reset();
    }
}

void Segment::MoveFrontTo(std::size_t k, Segment& to) {
    while (k > 0) {
        std::size_t from = 0;
        Chunk& src = ChunkAt(0, from);
        const std::size_t slot = to.head_ + to.n_;
        if (slot == (to.chunks_.size() - to.first_) * kC) {
            to.PushChunk();
        }
        Chunk& dst = *to.chunks_[to.first_ + slot / kC];
        const std::size_t at = slot % kC;
        const std::size_t len = std::min({k, kC - from, kC - at});
        std::copy(src.x + from, src.x + from + len, dst.x + at);
        std::copy(src.y + from, src.y + from + len, dst.y + at);
        for (std::size_t i = 0; i < len; ++i) {
            dst.Note(at + i, dst.x[at + i], dst.y[at + i]);
        }
        const bool sameColour = !mixed_ && !to.mixed_ && (to.n_ == 0 || colour_ == to.colour_);
        if (to.n_ == 0 && !to.mixed_) {
            to.colour_ = src.colours ? src.colours[from] : colour_;
        }
        if (!sameColour || src.labels) {
            for (std::size_t i = 0; i < len; ++i) {
                const TColor c = src.colours ? src.colours[from + i] : colour_;
                if (c != to.colour_ || dst.colours) {
                    if (!dst.colours) {
                        dst.colours = std::make_unique_for_overwrite<TColor[]>(kC);
                        std::fill(dst.colours.get(), dst.colours.get() + kC, to.colour_);
                    }
                    dst.colours[at + i] = c;
                    to.mixed_ = to.mixed_ || c != to.colour_;
                }
                if (src.labels && !src.labels[from + i].empty()) {
                    if (!dst.labels) {
                        dst.labels = std::make_unique<std::string[]>(kC);
                    }
                    dst.labels[at + i] = std::move(src.labels[from + i]);
                }
            }
        }
        to.n_ += len;
        PopFront(len);
        k -= len;
    }
}

bool Segment::Extremes(std::size_t from, std::size_t to, double& low, double& high) const {
    double lo = kInf;
    double hi = -kInf;
    while (from < to) {
        std::size_t a = 0;
        const Chunk& c = ChunkAt(from, a);
        const std::size_t b = std::min(kC, a + (to - from));
        from += b - a;
        auto scan = [&](std::size_t end) {
            for (; a < end; ++a) {
                if (std::isfinite(c.x[a]) && std::isfinite(c.y[a])) {
                    lo = std::min(lo, c.y[a]);
                    hi = std::max(hi, c.y[a]);
                }
            }
        };
        scan(std::min(b, (a + kBlock - 1) / kBlock * kBlock));
        for (; a + kBlock <= b; a += kBlock) {
            lo = std::min(lo, c.minY[a / kBlock]);
            hi = std::max(hi, c.maxY[a / kBlock]);
        }
        scan(b);
    }
    if (!(lo <= hi)) {
        return false;
    }
    low = lo;
    high = hi;
    return true;
}

namespace {

// How many look-ups ahead a cursor fetches the points it will most likely compare.
constexpr std::ptrdiff_t kAhead = 8;

// The first position in [0, n) at which x < at(i), searched from the cursor: at the cursor
// moved by its last step first, then by doubling steps in the direction that the cursor's
// position shows, then by bisection. Moves the cursor there.
template <class At>
std::size_t UpperBoundNear(double x, std::size_t n, At at, Segment::Cursor& c) {
    auto notGreater = [x](double v) { return !(x < v); };
    const std::ptrdiff_t guess = static_cast<std::ptrdiff_t>(c.at) + c.step;
    std::size_t r = 0;
    if (guess >= 0 && static_cast<std::size_t>(guess) <= n &&
        (guess == 0 || notGreater(at(static_cast<std::size_t>(guess) - 1))) &&
        (static_cast<std::size_t>(guess) == n || x < at(static_cast<std::size_t>(guess)))) {
        r = static_cast<std::size_t>(guess);
    } else {
        const std::size_t hint = std::min(c.at, n);
        if (hint < n && notGreater(at(hint))) {
            r = GallopFrom(at, hint, n, notGreater);
        } else {
            // At or before hint: double the step backwards, then search forwards from there.
            std::size_t bound = 1;
            while (bound <= hint && x < at(hint - bound)) {
                bound *= 2;
            }
            const std::size_t lo = bound > hint ? 0 : hint - bound + 1;
            r = GallopFrom(at, lo, hint - bound / 2, notGreater);
        }
    }
    c.step = static_cast<std::ptrdiff_t>(r) - static_cast<std::ptrdiff_t>(c.at);
    c.at = r;
    return r;
}

} // namespace

std::size_t Segment::UpperBound(double x, Cursor& cursor) const {
    if (!groups_.empty()) {
        const Group* g = groups_.data();
        const std::size_t r = UpperBoundNear(
            x, groups_.size(), [g](std::size_t i) { return g[i].x; }, cursor);
        return r == 0 ? 0 : g[r - 1].end;
    }
    const std::size_t r = UpperBoundNear(
        x, n_, [this](std::size_t i) { return X(i); }, cursor);
    // A run's later look-ups most likely go on by the same step: fetch the two points that
    // the guess compares a few look-ups ahead.
    const std::ptrdiff_t ahead = static_cast<std::ptrdiff_t>(r) + kAhead * cursor.step;
    if (ahead > 0) {
        Prefetch(static_cast<std::size_t>(ahead) - 1);
        Prefetch(static_cast<std::size_t>(ahead));
    }
    return r;
}

void Segment::IndexGroups() {
    if (!groups_.empty()) {
        return;
    }
    // Worth it when the index is a small part of the points.
    const std::size_t most = n_ / kGroupShare;
    for (std::size_t i = 0; i < n_; ++i) {
        const double x = X(i);
        if (groups_.empty() || x != groups_.back().x) {
            if (groups_.size() == most) {
                groups_ = {};
                return;
            }
            groups_.push_back(Group{x, i + 1});
        } else {
            groups_.back().end = i + 1;
        }
    }
    groups_.shrink_to_fit();
}

std::size_t Segment::LowerBound(double x) const {
    return GallopFrom([this](std::size_t i) { return X(i); }, 0, n_,
                      [x](double v) { return v < x; });
}

void Segment::Prefetch(std::size_t i) const {
    if (i < n_) {
        std::size_t o = 0;
        const Chunk& c = ChunkAt(i, o);
        __builtin_prefetch(c.x + o);
    }
}

std::unique_ptr<Segment> Segment::Merged(Segment& older, Segment& newer) {
    auto out = std::make_unique<Segment>();
    out->chunks_.reserve((older.n_ + newer.n_) / kC + 1);
    if (!older.groups_.empty() && !newer.groups_.empty()) {
        // Both indexed: merge stretch of one X by stretch, the older first on equal X, and
        // index the result on the way.
        const std::vector<Group> a = std::move(older.groups_);
        const std::vector<Group> b = std::move(newer.groups_);
        older.groups_.clear();
        newer.groups_.clear();
        std::vector<Group>& groups = out->groups_;
        groups.reserve(std::max(a.size(), b.size()));
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < a.size() || j < b.size()) {
            double x = 0;
            if (j == b.size() || (i < a.size() && !(b[j].x < a[i].x))) {
                older.MoveFrontTo(a[i].end - (i > 0 ? a[i - 1].end : 0), *out);
                x = a[i++].x;
            } else {
                newer.MoveFrontTo(b[j].end - (j > 0 ? b[j - 1].end : 0), *out);
                x = b[j++].x;
            }
            if (!groups.empty() && groups.back().x == x) {
                groups.back().end = out->n_;
            } else {
                groups.push_back(Group{x, out->n_});
            }
        }
        if (groups.size() > out->n_ / kGroupShare) {
            groups = {};
        }
        return out;
    }
    auto ax = [&older](std::size_t i) { return older.X(i); };
    auto bx = [&newer](std::size_t i) { return newer.X(i); };
    while (!older.Empty() && !newer.Empty()) {
        // The older points up to the newer one's X (equal X: the older first), then the
        // newer points below the older one's X.
        const double b = newer.X(0);
        older.MoveFrontTo(GallopFrom(ax, 0, older.n_, [b](double v) { return !(b < v); }), *out);
        if (older.Empty()) {
            break;
        }
        const double a = older.X(0);
        newer.MoveFrontTo(GallopFrom(bx, 0, newer.n_, [a](double v) { return v < a; }), *out);
    }
    older.MoveFrontTo(older.n_, *out);
    newer.MoveFrontTo(newer.n_, *out);
    return out;
}

// ---- PointStore -------------------------------------------------------------------------------

PointStore::PointStore() = default;
PointStore::~PointStore() = default;

void PointStore::Clear() {
    frozen_.Reset();
    segments_.clear();
    cursors_.clear();
    size_ = 0;
    greatest_ = -std::numeric_limits<double>::infinity();
}

std::size_t PointStore::Insert(double x, double y, TColor colour, std::string_view label) {
    if (std::isnan(x)) {
        // Appended after everything; everything before it keeps its place from now on.
        if (!segments_.empty()) {
            Compact();
            Segment& s = *segments_[0];
            if (frozen_.Empty()) {
                frozen_ = std::move(s);
            } else {
                s.MoveFrontTo(s.Size(), frozen_);
            }
            segments_.clear();
            cursors_.clear();
            greatest_ = -std::numeric_limits<double>::infinity();
        }
        frozen_.Append(x, y, colour, label);
        return size_++;
    }
    Segment* open = segments_.empty() ? nullptr : segments_.back().get();
    std::size_t inOpen = 0;
    if (open && !open->Empty() && !(x < open->X(open->Size() - 1))) {
        inOpen = open->Size();
        open->Append(x, y, colour, label);
    } else if (open && !open->Empty() && x < open->X(0)) {
        open->Prepend(x, y, colour, label);
    } else {
        if (open && !open->Empty()) {
            Close();
            open = nullptr;
        }
        if (!open) {
            segments_.push_back(std::make_unique<Segment>());
            open = segments_.back().get();
        }
        open->Append(x, y, colour, label);
    }
    ++size_;
    if (!(x < greatest_)) {
        // After every point: an append costs O(1) however many segments there are.
        greatest_ = x;
        return size_ - 1;
    }
    return frozen_.Size() + Rank(x) + inOpen;
}

void PointStore::Close() {
    segments_.back()->IndexGroups();
    cursors_.push_back(Segment::Cursor{});
    // Like a binary counter: merge while the newer of the last two is not the smaller.
    while (segments_.size() >= 2) {
        const std::size_t k = segments_.size();
        if (segments_[k - 2]->Size() > segments_[k - 1]->Size()) {
            break;
        }
        auto merged = Segment::Merged(*segments_[k - 2], *segments_[k - 1]);
        merged->IndexGroups();
        segments_.pop_back();
        cursors_.pop_back();
        segments_.back() = std::move(merged);
        cursors_.back() = Segment::Cursor{};
    }
}

void PointStore::Compact() const {
    while (segments_.size() >= 2) {
        const std::size_t k = segments_.size();
        auto merged = Segment::Merged(*segments_[k - 2], *segments_[k - 1]);
        segments_.pop_back();
        segments_.back() = std::move(merged);
    }
    // The one segment left is the open one.
    cursors_.clear();
}

std::size_t PointStore::Rank(double x) {
    std::size_t rank = 0;
    for (std::size_t k = 0; k < cursors_.size(); ++k) {
        rank += segments_[k]->UpperBound(x, cursors_[k]);
    }
    return rank;
}

std::size_t PointStore::LowerBound(double x) const {
    std::size_t r = frozen_.Size();
    for (const auto& s : segments_) {
        r += s->LowerBound(x);
    }
    return r;
}

const Segment& PointStore::Locate(std::size_t i, std::size_t& at) const {
    if (i >= size_) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    }
    if (i < frozen_.Size()) {
        at = i;
        return frozen_;
    }
    Compact();
    at = i - frozen_.Size();
    return *segments_[0];
}

double PointStore::X(std::size_t i) const {
    std::size_t at = 0;
    const Segment& s = Locate(i, at);
    return s.X(at);
}

double PointStore::Y(std::size_t i) const {
    std::size_t at = 0;
    const Segment& s = Locate(i, at);
    return s.Y(at);
}

TColor PointStore::Colour(std::size_t i) const {
    std::size_t at = 0;
    const Segment& s = Locate(i, at);
    return s.Colour(at);
}

std::string PointStore::Label(std::size_t i) const {
    std::size_t at = 0;
    const Segment& s = Locate(i, at);
    return std::string(s.Label(at));
}

namespace {

bool Drawable(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

} // namespace

double PointStore::FirstXAtOrAfter(double x) const {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& s : segments_) {
        const std::size_t p = s->LowerBound(x);
        if (p < s->Size()) {
            best = std::min(best, s->X(p));
        }
    }
    return best;
}

bool PointStore::LastBefore(double x, TPoint& point) const {
    bool found = false;
    for (const auto& s : segments_) {
        std::size_t p = s->LowerBound(x);
        while (p > 0 && !Drawable(s->X(p - 1), s->Y(p - 1))) {
            --p;
        }
        // On equal X the newer segment's point is the later one.
        if (p > 0 && (!found || !(s->X(p - 1) < point.x))) {
            point = TPoint{s->X(p - 1), s->Y(p - 1), s->Colour(p - 1)};
            found = true;
        }
    }
    return found;
}

TPointSummary PointStore::Summarise(double from, double to) const {
    TPointSummary sum;
    // Segments oldest first: on equal X the first point is the older one's, the last the
    // newer one's.
    for (const auto& seg : segments_) {
        const Segment& s = *seg;
        const std::size_t i = s.LowerBound(from);
        const std::size_t j = s.LowerBound(to);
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
    if (!frozen_.Uniform() || segments_.empty()) {
        return false;
    }
    colour = segments_[0]->UniformColour();
    for (const auto& s : segments_) {
        if (!s->Uniform() || s->UniformColour() != colour) {
            return false;
        }
    }
    return frozen_.Empty() || frozen_.UniformColour() == colour;
}

// ---- MergeWalk --------------------------------------------------------------------------------

MergeWalk::MergeWalk(const PointStore& store, const std::vector<std::size_t>& from) {
    for (std::size_t k = 0; k < store.SegmentCount(); ++k) {
        heads_.push_back(Head{&store.SegmentAt(k), from[k]});
    }
}

bool MergeWalk::Next(const Segment*& segment, std::size_t& at) {
    std::size_t best = heads_.size();
    double bestX = 0;
    for (std::size_t k = 0; k < heads_.size(); ++k) {
        const Head& h = heads_[k];
        if (h.at < h.segment->Size() && (best == heads_.size() || h.segment->X(h.at) < bestX)) {
            best = k;
            bestX = h.segment->X(h.at);
        }
    }
    if (best == heads_.size()) {
        return false;
    }
    segment = heads_[best].segment;
    at = heads_[best].at++;
    return true;
}

} // namespace chart::detail
