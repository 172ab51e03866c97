#include "zone.h"

#include <algorithm>

namespace wd {

namespace {

using namespace std::chrono;

// Index of the first transition after t: the offset at t is the one after the transition
// before it, or the initial one.
std::size_t PeriodOf(const ZoneFacts& zone, sys_seconds t)
{
    return std::size_t(std::upper_bound(zone.transitions.begin(), zone.transitions.end(), t,
                                        [](sys_seconds v, const ZoneTransition& tr) { return v < tr.at; })
                       - zone.transitions.begin());
}

seconds OffsetOfPeriod(const ZoneFacts& zone, std::size_t p)
{
    return p == 0 ? zone.initial.offset : zone.transitions[p - 1].after.offset;
}

// The part of period p a day or more from both its ends, [from, to). Offsets are under a day, so
// a time there read with any other period's offset falls outside that period: the time occurs
// once, with p's offset.
struct QuietPart {
    sys_seconds from, to;
};
QuietPart QuietPartOf(const ZoneFacts& zone, std::size_t p)
{
    const auto& tr = zone.transitions;
    return {p == 0 ? sys_seconds::min() : tr[p - 1].at + days{1},
            p == tr.size() ? sys_seconds::max() : tr[p].at - days{1} + seconds{1}};
}

// The UTC moment of t, whose naive reading falls in period mid.
sys_seconds ToUtcNear(const ZoneFacts& zone, local_seconds t, std::size_t mid)
{
    const sys_seconds naive{t.time_since_epoch()};
    const std::size_t n = zone.transitions.size();
    if (const QuietPart q = QuietPartOf(zone, mid); naive >= q.from && naive < q.to) // nearly every time asked
        return naive - OffsetOfPeriod(zone, mid);
    // Offsets are under a day and transitions far more than that apart, so the answer lies in
    // a period next to the one the naive reading falls in.
    const std::size_t first = mid >= 2 ? mid - 2 : 0, last = std::min(mid + 2, n);
    for (std::size_t p = first; p <= last; ++p) { // earliest period first: the first occurrence
        const sys_seconds u = naive - OffsetOfPeriod(zone, p);
        const bool afterStart = p == 0 || u >= zone.transitions[p - 1].at;
        const bool beforeEnd = p == n || u < zone.transitions[p].at;
        if (afterStart && beforeEnd)
            return u;
    }
    // In a gap: the clock jumped over t at a transition; read t with the offset before it.
    for (std::size_t p = first; p < last; ++p) {
        const ZoneTransition& tr = zone.transitions[p];
        const sys_seconds jumpFrom = tr.at + tr.before.offset, jumpTo = tr.at + tr.after.offset;
        if (naive >= jumpFrom && naive < jumpTo)
            return naive - tr.before.offset;
    }
    return naive - OffsetOfPeriod(zone, mid); // not reached for a consistent zone
}

} // namespace

seconds OffsetAt(const ZoneFacts& zone, sys_seconds t)
{
    return OffsetOfPeriod(zone, PeriodOf(zone, t));
}

sys_seconds ToUtc(const ZoneFacts& zone, local_seconds t)
{
    return ToUtcNear(zone, t, PeriodOf(zone, sys_seconds{t.time_since_epoch()}));
}

sys_seconds ZoneCursor::Place(local_seconds t)
{
    const sys_seconds naive{t.time_since_epoch()};
    const auto& tr = zone_->transitions;
    if (!placed_) {
        period_ = PeriodOf(*zone_, naive);
        placed_ = true;
    }
    while (period_ < tr.size() && tr[period_].at <= naive)
        ++period_;
    while (period_ > 0 && tr[period_ - 1].at > naive)
        --period_;
    const QuietPart q = QuietPartOf(*zone_, period_);
    quietFrom_ = q.from;
    quietTo_ = q.to;
    offset_ = OffsetOfPeriod(*zone_, period_);
    return ToUtcNear(*zone_, t, period_);
}

} // namespace wd
