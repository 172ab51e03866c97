// The diary: one month's marks from a diary of 100,000 entries, opening a diary and reading a
// year of it (the window's first marks, stats --mine) at 100,000 and 1,000,000 entries, and the
// window with a diary against the window without one (a step, and creation to first paint with
// no file and with a 1,000,000-entry file), and the look for a change by another program.
#include "diary/diary_store.h"
#include "window_fixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;

QTemporaryDir* gDir = nullptr;

// `count` entries spread over 2000..2040 (about seven a day for 100,000), with "Mijn ploeg"
// chosen; made once per count, straight through SQLite since only the file matters here.
fs::path Diary(int count)
{
    static std::map<int, fs::path> made;
    if (auto it = made.find(count); it != made.end())
        return it->second;
    const fs::path p = fs::path(gDir->path().toStdString()) / ("groot" + std::to_string(count)) / "dagboek.sqlite";
    {
        wd::diary::DiaryStore store(p);
        store.SetMyTeam(*wd::TeamOfName("geel"));
        wd::DiaryEntry first;
        first.date = wd::MakeDate(2000, 1, 1);
        first.kind = wd::DiaryKind::Note;
        if (store.Add(first))
            std::abort();
    }
    wd::diary::Database db;
    if (db.Open(p.string(), SQLITE_OPEN_READWRITE) != SQLITE_OK || db.Exec("BEGIN") != SQLITE_OK)
        std::abort();
    std::mt19937 rng(12);
    const wd::Date from = wd::MakeDate(2000, 1, 1);
    const int span = int((wd::MakeDate(2040, 12, 31) - from).count());
    wd::diary::Statement insert(db, "INSERT INTO entry(day, kind, text) VALUES(?1, ?2, ?3)");
    for (int i = 1; i < count; ++i) {
        insert.Reset();
        const wd::Date d = from + std::chrono::days{int(rng() % unsigned(span))};
        insert.Bind(1, std::int64_t(d.time_since_epoch().count()))
            .Bind(2, std::int64_t(1 + rng() % 5))
            .Bind(3, std::string_view("notitie " + std::to_string(i)));
        if (insert.Step() != SQLITE_DONE)
            std::abort();
    }
    if (db.Exec("COMMIT") != SQLITE_OK || db.Exec("PRAGMA wal_checkpoint(TRUNCATE)") != SQLITE_OK)
        std::abort();
    db.Close();
    made[count] = p;
    return p;
}

fs::path BigDiary()
{
    return Diary(100000);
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

// range(0) entries: the store made, the file looked at and nothing read: no more for a bigger file.
void BM_Open(benchmark::State& st)
{
    const fs::path file = Diary(int(st.range(0)));
    for (auto _ : st) {
        wd::diary::DiaryStore store(file);
        benchmark::DoNotOptimize(store.State());
    }
}

// range(0) entries: the store made (the file looked at) and one year's marks read, as the
// window does before its first paint.
void BM_OpenAndYearMarks(benchmark::State& st)
{
    const fs::path file = Diary(int(st.range(0)));
    std::size_t days = 0;
    for (auto _ : st) {
        wd::diary::DiaryStore store(file);
        const auto marks = store.Marks(wd::MakeDate(2026, 1, 1), wd::MakeDate(2026, 12, 31));
        days = marks.size();
        benchmark::DoNotOptimize(marks.data());
    }
    st.counters["marked_days"] = double(days);
}

// range(0) entries: what stats --mine and ics --mine read, the team and one year's entries.
void BM_OpenAndYearEntries(benchmark::State& st)
{
    const fs::path file = Diary(int(st.range(0)));
    std::size_t entries = 0;
    for (auto _ : st) {
        wd::diary::DiaryStore store(file);
        benchmark::DoNotOptimize(store.MyTeam());
        entries = store.Entries(wd::MakeDate(2026, 1, 1), wd::MakeDate(2026, 12, 31)).size();
    }
    st.counters["entries"] = double(entries);
}

// What the window pays twice a second to see a change by another program: one look with
// nothing changed. range(0): 0 no diary file yet (a stat), 1 the 100,000-entry diary.
void BM_LookForChanges(benchmark::State& st)
{
    const fs::path none = fs::path(gDir->path().toStdString()) / "nog-niet" / "dagboek.sqlite";
    wd::DiaryPart part(st.range(0) ? BigDiary() : none);
    int changes = 0;
    QObject::connect(&part, &wd::DiaryPart::changed, [&] { ++changes; });
    for (auto _ : st)
        part.Look();
    if (changes != 0)
        st.SkipWithError("a look without a change said the diary changed");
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

// range(0): 0 a window as it has always been, 1 with the diary joined but no diary file, 2
// with a diary of 1,000,000 entries.
void BM_CreateToFirstPaint(benchmark::State& st)
{
    const fs::path none = fs::path(gDir->path().toStdString()) / "leeg" / "wendeldag" / "dagboek.sqlite";
    const fs::path big = st.range(0) == 2 ? Diary(1000000) : fs::path();
    for (auto _ : st) {
        Window w(QSize(), st.range(0) == 0 ? nullptr : st.range(0) == 1 ? &none : &big);
        w.ShowAndPaint();
        benchmark::DoNotOptimize(w.scherm->sheetImage().constBits());
    }
    if (fs::exists(none.parent_path()))
        st.SkipWithError("a diary folder was made without a save");
}

} // namespace

BENCHMARK(BM_MonthMarks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookForChanges)->ArgName("diary")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowStep)->ArgName("diary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->ArgName("entries")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndYearMarks)->ArgName("entries")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndYearEntries)->ArgName("entries")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateToFirstPaint)->ArgName("diary")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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
