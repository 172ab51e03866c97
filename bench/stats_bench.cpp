// A period's figures: one year for one team (what the overview and `stats --year` compute), the
// same with the year's zone read from the tz database, and every year of the calendar.
#include "stats/figures.h"
#include "zone/system_zone.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace wd;

namespace {

void BM_YearFigures(benchmark::State& st)
{
    const auto zone = SystemZone("Europe/Amsterdam", 2024, 2024);
    StatsInput in;
    in.team = clYellow;
    in.from = MakeDate(2024, 1, 1);
    in.to = MakeDate(2024, 12, 31);
    in.zone = &*zone;
    for (auto _ : st)
        benchmark::DoNotOptimize(ComputeFigures(in));
}

void BM_YearFiguresReadingTheZone(benchmark::State& st)
{
    StatsInput in;
    in.team = clYellow;
    in.from = MakeDate(2024, 1, 1);
    in.to = MakeDate(2024, 12, 31);
    for (auto _ : st) {
        const auto zone = SystemZone("Europe/Amsterdam", 2024, 2024);
        in.zone = &*zone;
        benchmark::DoNotOptimize(ComputeFigures(in));
    }
}

void BM_EveryYear(benchmark::State& st)
{
    QElapsedTimer t;
    t.start();
    const auto zone = SystemZone("Europe/Amsterdam", 1, 9999);
    st.counters["zone_read_ms"] = double(t.nsecsElapsed()) / 1e6;
    st.counters["transitions"] = double(zone->transitions.size());
    StatsInput in;
    in.team = clYellow;
    in.from = kFirstDate;
    in.to = kLastDate;
    in.zone = &*zone;
    for (auto _ : st)
        benchmark::DoNotOptimize(ComputeFigures(in));
}

} // namespace

BENCHMARK(BM_YearFigures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_YearFiguresReadingTheZone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EveryYear)->Unit(benchmark::kMillisecond);
