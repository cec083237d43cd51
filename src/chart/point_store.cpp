#include "chart/point_store.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace chart::detail {

namespace {

constexpr std::size_t kMinCap = 16;
constexpr double kInf = std::numeric_limits<double>::infinity();

std::size_t Blocks(std::size_t cap) {
    return (cap + Segment::kBlock - 1) / Segment::kBlock;
}

} // namespace

// ---- Segment ----------------------------------------------------------------------------------

void Segment::Reset() {
    *this = Segment();
}

Segment& Segment::operator=(Segment&& other) noexcept {
    xy_ = std::move(other.xy_);
    colours_ = std::move(other.colours_);
    labels_ = std::move(other.labels_);
    summary_ = std::move(other.summary_);
    cap_ = std::exchange(other.cap_, 0);
    off_ = std::exchange(other.off_, 0);
    n_ = std::exchange(other.n_, 0);
    colour_ = other.colour_;
    appended_ = std::exchange(other.appended_, false);
    prepended_ = std::exchange(other.prepended_, false);
    return *this;
}

void Segment::Append(double x, double y, TColor colour, std::string_view label) {
    if (off_ + n_ == cap_) {
        Grow(false);
    }
    appended_ = appended_ || n_ > 0;
    Store(off_ + n_, x, y, colour, label);
    ++n_;
}

void Segment::Prepend(double x, double y, TColor colour, std::string_view label) {
    if (off_ == 0) {
        Grow(true);
    }
    prepended_ = prepended_ || n_ > 0;
    Store(off_ - 1, x, y, colour, label);
    --off_;
    ++n_;
}

void Segment::Reserve(std::size_t n) {
    if (cap_ < n) {
        Relayout(n, 0);
    }
}

void Segment::ShrinkToFit() {
    if (cap_ != n_) {
        Relayout(n_, 0);
    }
}

void Segment::Grow(bool atFront) {
    // Doubling; the free room goes to the side that grows, and is shared when points have
    // been added on both sides.
    const std::size_t cap = std::max(kMinCap, 2 * n_);
    const std::size_t room = cap - n_;
    std::size_t off = 0;
    if (atFront) {
        off = appended_ ? room / 2 : room;
    } else {
        off = prepended_ ? room / 2 : 0;
    }
    Relayout(cap, off);
}

void Segment::Relayout(std::size_t cap, std::size_t off) {
    if (cap == 0) {
        const TColor colour = colour_;
        Reset();
        colour_ = colour;
        return;
    }
    auto xy = std::make_unique_for_overwrite<double[]>(2 * cap);
    std::copy(X(), X() + n_, xy.get() + off);
    std::copy(Y(), Y() + n_, xy.get() + cap + off);
    if (colours_) {
        auto colours = std::make_unique_for_overwrite<TColor[]>(cap);
        std::copy(colours_.get() + off_, colours_.get() + off_ + n_, colours.get() + off);
        colours_ = std::move(colours);
    }
    if (labels_) {
        auto labels = std::make_unique<std::string[]>(cap);
        std::move(labels_.get() + off_, labels_.get() + off_ + n_, labels.get() + off);
        labels_ = std::move(labels);
    }
    xy_ = std::move(xy);
    cap_ = cap;
    off_ = off;
    Summarise();
}

void Segment::Store(std::size_t at, double x, double y, TColor colour, std::string_view label) {
    xy_[at] = x;
    xy_[cap_ + at] = y;
    if (n_ == 0 && !colours_) {
        colour_ = colour;
    } else if (colours_) {
        colours_[at] = colour;
    } else if (colour != colour_) {
        colours_ = std::make_unique_for_overwrite<TColor[]>(cap_);
        std::fill(colours_.get() + off_, colours_.get() + off_ + n_, colour_);
        colours_[at] = colour;
    }
    if (!label.empty()) {
        if (!labels_) {
            labels_ = std::make_unique<std::string[]>(cap_);
        }
        labels_[at] = label;
    }
    if (std::isfinite(x) && std::isfinite(y)) {
        const std::size_t b = at / kBlock;
        const std::size_t blocks = Blocks(cap_);
        summary_[b] = std::min(summary_[b], y);
        summary_[blocks + b] = std::max(summary_[blocks + b], y);
    }
}

void Segment::Summarise() {
    const std::size_t blocks = Blocks(cap_);
    summary_ = std::make_unique_for_overwrite<double[]>(2 * blocks);
    std::fill(summary_.get(), summary_.get() + blocks, kInf);
    std::fill(summary_.get() + blocks, summary_.get() + 2 * blocks, -kInf);
    const double* x = xy_.get();
    const double* y = xy_.get() + cap_;
    for (std::size_t i = off_; i < off_ + n_; ++i) {
        if (std::isfinite(x[i]) && std::isfinite(y[i])) {
            const std::size_t b = i / kBlock;
            summary_[b] = std::min(summary_[b], y[i]);
            summary_[blocks + b] = std::max(summary_[blocks + b], y[i]);
        }
    }
}

bool Segment::Extremes(std::size_t from, std::size_t to, double& low, double& high) const {
    double lo = kInf;
    double hi = -kInf;
    std::size_t a = off_ + from;
    const std::size_t b = off_ + to;
    const double* x = xy_.get();
    const double* y = xy_.get() + cap_;
    auto scan = [&](std::size_t end) {
        for (; a < end; ++a) {
            if (std::isfinite(x[a]) && std::isfinite(y[a])) {
                lo = std::min(lo, y[a]);
                hi = std::max(hi, y[a]);
            }
        }
    };
    scan(std::min(b, (a + kBlock - 1) / kBlock * kBlock));
    const std::size_t blocks = Blocks(cap_);
    for (; a + kBlock <= b; a += kBlock) {
        lo = std::min(lo, summary_[a / kBlock]);
        hi = std::max(hi, summary_[blocks + a / kBlock]);
    }
    scan(b);
    if (!(lo <= hi)) {
        return false;
    }
    low = lo;
    high = hi;
    return true;
}

std::size_t Segment::UpperBound(double x, std::size_t hint, std::size_t guess) const {
    const double* a = X();
    const std::size_t n = n_;
    if (guess <= n && (guess == 0 || !(x < a[guess - 1])) && (guess == n || x < a[guess])) {
        return guess;
    }
    hint = std::min(hint, n);
    if (hint < n && !(x < a[hint])) {
        // After hint: double the step until past x.
        std::size_t bound = 1;
        while (hint + bound < n && !(x < a[hint + bound])) {
            bound *= 2;
        }
        const std::size_t lo = hint + bound / 2 + 1;
        const std::size_t hi = std::min(hint + bound, n);
        return static_cast<std::size_t>(std::upper_bound(a + lo, a + hi, x) - a);
    }
    // At or before hint.
    std::size_t bound = 1;
    while (bound <= hint && x < a[hint - bound]) {
        bound *= 2;
    }
    const std::size_t lo = bound > hint ? 0 : hint - bound + 1;
    const std::size_t hi = hint - bound / 2;
    return static_cast<std::size_t>(std::upper_bound(a + lo, a + hi, x) - a);
}

std::size_t Segment::LowerBound(double x) const {
    return static_cast<std::size_t>(std::lower_bound(X(), X() + n_, x) - X());
}

namespace {

// The first position of a[from, n) at which pred(a[i]) turns false, for a pred that is true
// and then false along a; searched by doubling steps from `from`, since merged segments
// interleave in long stretches.
template <class Pred>
std::size_t GallopFrom(const double* a, std::size_t from, std::size_t n, Pred pred) {
    if (from >= n || !pred(a[from])) {
        return from;
    }
    std::size_t lo = from; // pred true
    std::size_t step = 1;
    while (lo + step < n && pred(a[lo + step])) {
        lo += step;
        step *= 2;
    }
    std::size_t hi = std::min(lo + step, n); // pred false, or the end
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (pred(a[mid])) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return hi;
}

} // namespace

std::unique_ptr<Segment> Segment::Merged(const Segment& older, const Segment& newer) {
    auto out = std::make_unique<Segment>();
    const std::size_t n = older.n_ + newer.n_;
    if (n == 0) {
        return out;
    }
    out->xy_ = std::make_unique_for_overwrite<double[]>(2 * n);
    out->cap_ = n;
    out->n_ = n;
    out->appended_ = true;
    out->colour_ = older.Empty() ? newer.colour_ : older.colour_;
    const bool uniform = older.Uniform() && newer.Uniform() &&
                         (older.Empty() || newer.Empty() || older.colour_ == newer.colour_);
    if (!uniform) {
        out->colours_ = std::make_unique_for_overwrite<TColor[]>(n);
    }
    if (older.labels_ || newer.labels_) {
        out->labels_ = std::make_unique<std::string[]>(n);
    }
    double* x = out->xy_.get();
    double* y = x + n;
    std::size_t k = 0;
    // Copies the points [from, to) of s to the end of the output.
    auto take = [&](const Segment& s, std::size_t from, std::size_t to) {
        std::copy(s.X() + from, s.X() + to, x + k);
        std::copy(s.Y() + from, s.Y() + to, y + k);
        if (out->colours_) {
            for (std::size_t i = from; i < to; ++i) {
                out->colours_[k + i - from] = s.Colour(i);
            }
        }
        if (s.labels_) {
            std::copy(s.labels_.get() + s.off_ + from, s.labels_.get() + s.off_ + to,
                      out->labels_.get() + k);
        }
        k += to - from;
    };
    const double* ax = older.X();
    const double* bx = newer.X();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < older.n_ && j < newer.n_) {
        // The older points up to the newer one's X (equal X: the older first), then the
        // newer points below the older one's X.
        const double b = bx[j];
        const std::size_t i2 = GallopFrom(ax, i, older.n_, [b](double v) { return !(b < v); });
        take(older, i, i2);
        i = i2;
        if (i == older.n_) {
            break;
        }
        const double a = ax[i];
        const std::size_t j2 = GallopFrom(bx, j, newer.n_, [a](double v) { return v < a; });
        take(newer, j, j2);
        j = j2;
    }
    take(older, i, older.n_);
    take(newer, j, newer.n_);
    out->Summarise();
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
}

std::size_t PointStore::Insert(double x, double y, TColor colour, std::string_view label) {
    if (std::isnan(x)) {
        // Appended after everything; everything before it keeps its place from now on.
        if (!segments_.empty()) {
            Compact();
            const Segment& s = *segments_[0];
            for (std::size_t i = 0; i < s.Size(); ++i) {
                frozen_.Append(s.X()[i], s.Y()[i], s.Colour(i), s.LabelView(i));
            }
            segments_.clear();
            cursors_.clear();
        }
        frozen_.Append(x, y, colour, label);
        return size_++;
    }
    Segment* open = segments_.empty() ? nullptr : segments_.back().get();
    std::size_t inOpen = 0;
    if (open && !open->Empty() && !(x < open->X()[open->Size() - 1])) {
        inOpen = open->Size();
        open->Append(x, y, colour, label);
    } else if (open && !open->Empty() && x < open->X()[0]) {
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
    return frozen_.Size() + Rank(x) + inOpen;
}

void PointStore::Close() {
    segments_.back()->ShrinkToFit();
    cursors_.push_back(Cursor{});
    // Like a binary counter: merge while the newer of the last two is not the smaller.
    while (segments_.size() >= 2) {
        const std::size_t k = segments_.size();
        if (segments_[k - 2]->Size() > segments_[k - 1]->Size()) {
            break;
        }
        auto merged = Segment::Merged(*segments_[k - 2], *segments_[k - 1]);
        const Cursor cursor{cursors_[k - 2].at + cursors_[k - 1].at, 0};
        segments_.pop_back();
        cursors_.pop_back();
        segments_.back() = std::move(merged);
        cursors_.back() = cursor;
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
        Cursor& c = cursors_[k];
        const Segment& s = *segments_[k];
        const std::ptrdiff_t guess = static_cast<std::ptrdiff_t>(c.at) + c.step;
        const std::size_t at =
            s.UpperBound(x, c.at, guess < 0 ? s.Size() + 1 : static_cast<std::size_t>(guess));
        c.step = static_cast<std::ptrdiff_t>(at) - static_cast<std::ptrdiff_t>(c.at);
        c.at = at;
        // The next addition of a run most likely looks one step further.
        const std::ptrdiff_t next = static_cast<std::ptrdiff_t>(at) + c.step;
        if (next > 0 && static_cast<std::size_t>(next) < s.Size()) {
            __builtin_prefetch(s.X() + next - 1);
        }
        rank += at;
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
    return s.X()[at];
}

double PointStore::Y(std::size_t i) const {
    std::size_t at = 0;
    const Segment& s = Locate(i, at);
    return s.Y()[at];
}

TColor PointStore::Colour(std::size_t i) const {
    std::size_t at = 0;
    const Segment& s = Locate(i, at);
    return s.Colour(at);
}

std::string PointStore::Label(std::size_t i) const {
    std::size_t at = 0;
    const Segment& s = Locate(i, at);
    return s.Label(at);
}

// ---- MergeWalk --------------------------------------------------------------------------------

MergeWalk::MergeWalk(const PointStore& store) {
    for (std::size_t k = 0; k < store.SegmentCount(); ++k) {
        heads_.push_back(Head{&store.SegmentAt(k), 0});
    }
}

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
        if (h.at < h.segment->Size() && (best == heads_.size() || h.segment->X()[h.at] < bestX)) {
            best = k;
            bestX = h.segment->X()[h.at];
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
