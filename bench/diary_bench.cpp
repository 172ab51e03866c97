// The diary: one month's marks from a diary of 100,000 entries, and the window with such a
// diary against the window without one (a step, and creation to first paint with no file).
#include "diary/diary_store.h"
#include "window_fixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;

QTemporaryDir* gDir = nullptr;

// 100,000 entries spread over 2000..2040, about seven a day, made once.
fs::path BigDiary()
{
    static const fs::path path = [] {
        const fs::path p = fs::path(gDir->path().toStdString()) / "groot" / "dagboek.sqlite";
        wd::diary::DiaryStore store(p);
        std::mt19937 rng(12);
        std::vector<wd::DiaryEntry> entries;
        const wd::Date first = wd::MakeDate(2000, 1, 1);
        const int span = int((wd::MakeDate(2040, 12, 31) - first).count());
        for (int i = 0; i < 100000; ++i) {
            wd::DiaryEntry e;
            e.date = first + std::chrono::days{int(rng() % unsigned(span))};
            e.kind = wd::DiaryKinds[rng() % 5];
            e.text = "notitie " + std::to_string(i);
            entries.push_back(e);
        }
        if (store.Import(entries).error)
            std::abort();
        return p;
    }();
    return path;
}

void BM_MonthMarks(benchmark::State& st)
{
    wd::diary::DiaryStore store(BigDiary());
    const wd::Date first = wd::GridFirstDate(2026, 12);
    std::size_t days = 0;
    for (auto _ : st) {
        const auto marks = store.Marks(first, first + std::chrono::days{41});
        days = marks.size();
        benchmark::DoNotOptimize(marks.data());
    }
    st.counters["marked_days"] = double(days);
}

using wd::bench::Window;

// range(0): 0 without a diary, 1 with the 100,000-entry diary.
void BM_WindowStep(benchmark::State& st)
{
    const fs::path big = BigDiary();
    Window w(QSize(888, 600), st.range(0) ? &big : nullptr);
    w.ShowAndPaint();
    bool forward = true;
    for (auto _ : st) {
        w.state.flags = {};
        w.state.flags.MonthForward = forward;
        w.state.flags.MonthBack = !forward;
        forward = !forward;
        w.nav->Timer1Timer();
    }
}

// range(0): 0 a window as it has always been, 1 with the diary joined but no diary file.
void BM_CreateToFirstPaint(benchmark::State& st)
{
    const fs::path none = fs::path(gDir->path().toStdString()) / "leeg" / "wendeldag" / "dagboek.sqlite";
    for (auto _ : st) {
        Window w(QSize(), st.range(0) ? &none : nullptr);
        w.ShowAndPaint();
        benchmark::DoNotOptimize(w.scherm->sheetImage().constBits());
    }
    if (fs::exists(none.parent_path()))
        st.SkipWithError("a diary folder was made without a save");
}

} // namespace

BENCHMARK(BM_MonthMarks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowStep)->ArgName("diary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateToFirstPaint)->ArgName("diary_view")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    gDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
