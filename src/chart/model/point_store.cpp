// SPDX-License-Identifier: MIT
// The points of one line series as a few sorted segments: where each addition goes, the
// schedule of the merges that keep the segments few, and the readings across the segments.
#include "chart/model/point_store.h"

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace chart {

void ThrowListIndexError(std::size_t index) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::size_t kBlock = TSegment::kBlock;

} // namespace

void TPointStore::Clear() noexcept {
    frozen_ = TSegment();
    frozenX_ = {};
    firstAddedX_.reset();
    merges_.clear();
    // A single segment keeps its room for the next run.
    if (segments_.size() > 1) {
        segments_.clear();
    } else if (!segments_.empty()) {
        segments_[0].Reset();
    }
    size_ = 0;
}

void TPointStore::Reserve(std::size_t n) {
    if (size_ != 0 || segments_.size() > 1) {
        return;
    }
    if (segments_.empty()) {
        TSegment s;
        s.Reserve(n);
        segments_.push_back(std::move(s));
    } else {
        segments_[0].Reserve(n);
    }
}

void TPointStore::MergeNow(std::size_t k) {
    TSegment merged = TSegment::ForMerge(segments_[k], segments_[k + 1]);
    merged.Merge(segments_[k], segments_[k + 1], segments_[k].Size() + segments_[k + 1].Size());
    segments_[k] = std::move(merged);
    segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(k) + 1);
}

void TPointStore::EndMerge() noexcept {
    // The merged segment and what is left of the two it merges stay where they are, the empty
    // ones go.
    const std::size_t at = merges_.back().at;
    merges_.pop_back();
    for (std::size_t k = at + 3; k-- > at;) {
        if (segments_[k].Size() == 0) {
            segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

void TPointStore::FinishMerges() noexcept {
    while (Merging()) {
        try {
            // Slice by slice, each into the pages that the one before has freed: finishing asks
            // the system for no new memory but what labels need.
            while (!MoveSlice(kMergeSlice * kMergeRate)) {
            }
        } catch (const std::bad_alloc&) {
            // Labels without memory: the merge ends where it stands.
        }
        EndMerge();
    }
}

bool TPointStore::MoveSlice(std::size_t count) {
    const std::size_t at = merges_.back().at;
    segments_[at].TakePages(segments_[at + 1], segments_[at + 2]);
    return segments_[at].Merge(segments_[at + 1], segments_[at + 2], count);
}

void TPointStore::StepMerge(std::size_t count) noexcept {
    // The newest merge first: the smaller ones keep the count of segments down.
    try {
        if (!MoveSlice(count)) {
            return;
        }
    } catch (const std::bad_alloc&) {
        // Labels without memory: the merge is given up where it stands.
        EndMerge();
        return;
    }
    EndMerge();
    // The next one at once, among the segments that take no more points.
    BeginMerge(segments_.size() - 1);
}

void TPointStore::BeginMerge(std::size_t closed) noexcept {
    if (segments_.size() >= kMaxSegments) {
        // The merged segment would be one too many; the neighbours merge at once instead.
        return;
    }
    // Neighbours newer than those of every merge under way.
    const std::size_t oldest = merges_.empty() ? 0 : merges_.back().at + 3;
    for (std::size_t k = closed; k >= oldest + 2; --k) {
        if (segments_[k - 2].Size() > kMergeRatio * segments_[k - 1].Size()) {
            continue;
        }
        try {
            if (merges_.capacity() == 0) {
                merges_.reserve(kMaxSegments / 2);
            }
            TSegment out = TSegment::ForMerge(segments_[k - 2], segments_[k - 1]);
            // Read as the oldest of the three: what it holds comes before the points left in
            // the two on equal X.
            segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(k) - 2,
                             std::move(out));
            merges_.push_back(Merge{k - 2});
        } catch (const std::bad_alloc&) {
            // The merge waits for memory; the segments stay as they are.
        }
        return;
    }
}

void TPointStore::KeepSegmentsFew() {
    // The newest two neighbours of which the older is at most kMergeRatio times the newer
    // merge, at once when they are small, else a slice at a time beside the merges under way.
    const std::size_t oldest = merges_.empty() ? 0 : merges_.back().at + 3;
    for (std::size_t k = segments_.size(); k >= oldest + 2; --k) {
        const std::size_t older = segments_[k - 2].Size();
        const std::size_t newer = segments_[k - 1].Size();
        if (older > kMergeRatio * newer) {
            continue;
        }
        if (older + newer <= kMergeLimit) {
            try {
                MergeNow(k - 2);
            } catch (const std::bad_alloc&) {
                // The merge waits for memory, as one made a slice at a time does; the two stay
                // as they are and the addition goes on beside them.
            }
        }
        break;
    }
    BeginMerge(segments_.size());
    if (Merging()) {
        StepMerge(kBlock * MergeRate());
    }
    // Room for one more, whatever it costs: never reached by any run of additions the merge
    // rate keeps up with.
    while (segments_.size() >= kMaxSegments) {
        if (Merging()) {
            StepMerge(std::numeric_limits<std::size_t>::max());
            continue;
        }
        std::size_t best = 0;
        for (std::size_t k = 1; k + 1 < segments_.size(); ++k) {
            if (segments_[k].Size() + segments_[k + 1].Size() <
                segments_[best].Size() + segments_[best + 1].Size()) {
                best = k;
            }
        }
        MergeNow(best);
    }
}

void TPointStore::Place(double x, double y, TColor colour, std::string_view label, bool& appended) {
    appended = false;
    if (!segments_.empty()) {
        TSegment& open = segments_.back();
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
    }
    // The new segment and the room for it first: once a merge has begun, the newest segment
    // may be one of its two and must take no more points.
    TSegment s;
    s.Append(x, y, colour, label);
    // Room for it and for the segment of a merge that begins.
    if (segments_.size() + 2 > segments_.capacity()) {
        segments_.reserve(std::max<std::size_t>(4, 2 * segments_.size()));
    }
    if (!segments_.empty()) {
        KeepSegmentsFew();
    }
    segments_.push_back(std::move(s));
}

void TPointStore::Freeze(double x, double y, TColor colour, std::string_view label) {
    if (segments_.empty()) {
        frozen_.Append(x, y, colour, label);
        frozenX_.Add(x);
        return;
    }
    // The frozen points, then the sorted ones in list order, then the NaN: built aside, so
    // that running out of memory on the way leaves everything as it was.
    std::size_t sorted = 0;
    for (const TSegment& s : segments_) {
        sorted += s.Size();
    }
    TSegment frozen = TSegment::WithRoom(frozen_.Size() + sorted + 1, frozen_);
    Walk(-kInf, [&frozen](const TSegment& s, std::size_t i) {
        frozen.Append(s.X(i), s.Y(i), s.Colour(i), s.Label(i));
        return true;
    });
    frozen.Append(x, y, colour, label);
    TValueRange frozenX = XRange();
    frozenX.Add(x);
    frozen_ = std::move(frozen);
    frozenX_ = frozenX;
    segments_.clear();
    merges_.clear();
}

template <class F>
void TPointStore::WithMemory(F f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        if (merges_.empty()) {
            throw;
        }
        // The merges under way are only there to keep the segments few: they are finished at
        // once, which frees the arrays of the segments they merge, and the addition is tried
        // once more.
        FinishMerges();
        f();
    }
}

std::size_t TPointStore::Insert(double x, double y, TColor colour, std::string_view label) {
    if (std::isnan(x)) {
        WithMemory([&] { Freeze(x, y, colour, label); });
        Added(x);
        return size_ - 1;
    }
    const double greatest = Greatest();
    bool appended = false;
    WithMemory([&] { Place(x, y, colour, label, appended); });
    Added(x);
    std::size_t at = size_ - 1;
    if (x < greatest) {
        // Before the last point: the frozen points, the points not greater than x of the older
        // segments, and those of its own segment before it.
        at = frozen_.Size();
        for (std::size_t k = 0; k + 1 < segments_.size(); ++k) {
            at += segments_[k].UpperBound(x);
        }
        at += appended ? segments_.back().Size() - 1 : 0;
    }
    StepWhenDue();
    return at;
}

TValueRange TPointStore::XRange() const {
    TValueRange range = frozenX_;
    for (const TSegment& s : segments_) {
        s.JoinXRange(range);
    }
    return range;
}

TValueRange TPointStore::YRange() const {
    TValueRange range;
    frozen_.JoinYRange(range);
    for (const TSegment& s : segments_) {
        s.JoinYRange(range);
    }
    return range;
}

double TPointStore::Greatest() const {
    // Each segment ascends: its last point has its greatest X.
    double greatest = -kInf;
    for (const TSegment& s : segments_) {
        if (s.Size() > 0) {
            greatest = std::max(greatest, s.X(s.Size() - 1));
        }
    }
    return greatest;
}

void TPointStore::StepWhenDue() noexcept {
    if (Merging() && size_ % kMergeSlice == 0) {
        StepMerge(kMergeSlice * MergeRate());
    }
}

void TPointStore::AddSlow(double x, double y, TColor colour) {
    if (std::isnan(x)) [[unlikely]] {
        WithMemory([&] { Freeze(x, y, colour, {}); });
    } else {
        bool appended = false;
        WithMemory([&] { Place(x, y, colour, {}, appended); });
    }
    Added(x);
    StepWhenDue();
}

void TPointStore::Added(double x) noexcept {
    // The first point after the store was emptied always comes here: Add has no segment with
    // a point to put it beside.
    if (size_ == 0) {
        firstAddedX_ = x;
    }
    ++size_;
}

std::size_t TPointStore::LowerBound(double x) const {
    std::size_t r = frozen_.Size();
    for (const TSegment& s : segments_) {
        r += s.LowerBound(x);
    }
    return r;
}

double TPointStore::FirstXAtOrAfter(double x) const {
    double best = kInf;
    for (const TSegment& s : segments_) {
        const std::size_t p = s.LowerBound(x);
        if (p < s.Size()) {
            best = std::min(best, s.X(p));
        }
    }
    return best;
}

bool TPointStore::LastBefore(double x, TPoint& point) const {
    bool found = false;
    for (const TSegment& s : segments_) {
        TPoint p;
        // On equal X the newer segment's point is the later one.
        if (s.LastDrawable(s.LowerBound(x), p) && (!found || !(p.x < point.x))) {
            point = p;
            found = true;
        }
    }
    return found;
}

bool TPointStore::LastAt(double x, TPoint& point) const {
    // On equal X the newer segment's points come later: the newest segment that has x holds
    // the newest point.
    for (std::size_t k = segments_.size(); k-- > 0;) {
        const TSegment& s = segments_[k];
        const std::size_t p = s.UpperBound(x);
        if (p > 0 && s.X(p - 1) == x) {
            point = TPoint{x, s.Y(p - 1), s.Colour(p - 1)};
            return true;
        }
    }
    return false;
}

TPointSummary TPointStore::Summarise(double from, double to) const {
    TPointSummary sum;
    if (!(from < to)) {
        return sum;
    }
    // Segments oldest first: on equal X the first point is the older one's, the last the
    // newer one's.
    for (const TSegment& s : segments_) {
        const std::size_t i = s.LowerBound(from);
        sum.Join(s.Summarise(i, s.LowerBoundFrom(to, i, i)));
    }
    return sum;
}

void TPointStore::Summarise(std::span<const double> edges, std::span<TPointSummary> out) const {
    std::fill(out.begin(), out.end(), TPointSummary{});
    if (edges.size() < out.size() + 1) {
        return;
    }
    // Segments oldest first, as in the summary of one stretch.
    for (const TSegment& s : segments_) {
        s.JoinColumns(edges, out);
    }
}

bool TPointStore::UniformColour(TColor& colour) const {
    bool any = false;
    auto same = [&](const TSegment& s) {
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
    for (const TSegment& s : segments_) {
        if (!same(s)) {
            return false;
        }
    }
    return any;
}

const TSegment& TPointStore::Select(std::size_t i, std::size_t& at) const {
    // The point of sorted position i is the one of its segment k and place p that has i
    // points before it: p of its own, the points not greater of the older segments and the
    // points less of the newer ones. Along the places of one segment that count rises.
    const std::size_t count = segments_.size();
    for (std::size_t k = 0; k < count; ++k) {
        const TSegment& s = segments_[k];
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

const TSegment& TPointStore::Locate(std::size_t i, std::size_t& at) const {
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

double TPointStore::X(std::size_t i) const {
    std::size_t at = 0;
    return Locate(i, at).X(at);
}

double TPointStore::Y(std::size_t i) const {
    std::size_t at = 0;
    return Locate(i, at).Y(at);
}

TColor TPointStore::Colour(std::size_t i) const {
    std::size_t at = 0;
    return Locate(i, at).Colour(at);
}

std::string_view TPointStore::Label(std::size_t i) const {
    std::size_t at = 0;
    return Locate(i, at).Label(at);
}

} // namespace chart
