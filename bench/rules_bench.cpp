// The rules over a year of dates: what one month sheet (42 dates) and the dump (3.6 million) cost.
#include "rules/calendar.h"
#include "rules/roster.h"

#include <benchmark/benchmark.h>

using namespace wd;
using namespace std::chrono;

namespace {

template <typename F> void OverAYear(benchmark::State& state, F f)
{
    const Date from = MakeDate(2024, 1, 1), to = MakeDate(2024, 12, 31);
    for (auto _ : state)
        for (Date d = from; d <= to; d += days{1})
            benchmark::DoNotOptimize(f(d));
    state.SetItemsProcessed(state.iterations() * 366);
}

void BM_RosterForDate(benchmark::State& s)
{
    OverAYear(s, [](Date d) { return RosterForDate(d); });
}
void BM_SpecialDayLabel(benchmark::State& s)
{
    OverAYear(s, [](Date d) { return SpecialDayLabel(d).text; });
}
void BM_WeekNumber(benchmark::State& s)
{
    OverAYear(s, [](Date d) { return WeekNumber(d); });
}

} // namespace

BENCHMARK(BM_RosterForDate);
BENCHMARK(BM_SpecialDayLabel);
BENCHMARK(BM_WeekNumber);
