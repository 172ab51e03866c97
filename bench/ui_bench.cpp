// The main window: creation to first paint, one step at full-HD size, one blink tick; the year
// overview's first paint and year step.
#include "ui/year_overview.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using wd::bench::PaintWhenExposed;
using wd::bench::RunUntilPainted;
using wd::bench::ThreadNanoseconds;
using wd::bench::Window;

void BM_CreateToFirstPaint(benchmark::State& st)
{
    for (auto _ : st) {
        Window w;
        w.ShowAndPaint();
        benchmark::DoNotOptimize(w.scherm->sheetImage().constBits());
    }
}

void BM_Step(benchmark::State& st)
{
    Window w(QSize(int(st.range(0)), int(st.range(1))));
    w.ShowAndPaint();
    bool forward = true;
    const int rendersBefore = w.scherm->sheetRenderCount();
    for (auto _ : st) {
        // Back and forth, so the view stays in ordinary months.
        w.state.flags = {};
        w.state.flags.MonthForward = forward;
        w.state.flags.MonthBack = !forward;
        forward = !forward;
        w.nav->Timer1Timer();
    }
    st.counters["renders_per_step"] = double(w.scherm->sheetRenderCount() - rendersBefore) / double(st.iterations());
    st.counters["sheet_px"] = double(w.scherm->sheetImage().width()) * w.scherm->sheetImage().height();
}

// The year overview from nothing to its first paint at its own size: figures, table and chart,
// until the window has been painted once. Compare with a month step of BM_Step. The counters
// split the processor time per phase.
void BM_OverviewFirstPaint(benchmark::State& st)
{
    Window w(QSize(888, 600));
    w.ShowAndPaint();
    QPrinter printer;
    int year = 2000;
    double create = 0, open = 0, paint = 0;
    for (auto _ : st) {
        double t = ThreadNanoseconds();
        auto* overview = new wd::YearOverview(
            w.dialogs, [&printer]() -> QPrinter& { return printer; }, w.scherm.get());
        create += ThreadNanoseconds() - t;
        t = ThreadNanoseconds();
        overview->ShowFor(wd::clYellow, ++year); // a year not seen before: its zone is read too
        open += ThreadNanoseconds() - t;
        t = ThreadNanoseconds();
        RunUntilPainted(*overview);
        paint += ThreadNanoseconds() - t;
        st.PauseTiming();
        delete overview;
        // What closing it sets off (the main window shown again) is not part of the next opening.
        QCoreApplication::processEvents();
        st.ResumeTiming();
    }
    const double n = double(st.iterations()) * 1e6;
    st.counters["create_cpu_ms"] = create / n;
    st.counters["figures_show_cpu_ms"] = open / n;
    st.counters["first_paint_cpu_ms"] = paint / n;
}

// A year step in the open overview: new figures, table and chart, painted.
void BM_OverviewYearStep(benchmark::State& st)
{
    Window w(QSize(888, 600));
    w.ShowAndPaint();
    QPrinter printer;
    wd::YearOverview overview(
        w.dialogs, [&printer]() -> QPrinter& { return printer; }, w.scherm.get());
    overview.ShowFor(wd::clYellow, 2000);
    PaintWhenExposed(overview);
    bool forward = true;
    for (auto _ : st) {
        overview.StepYear(forward ? 1 : -1);
        forward = !forward;
        overview.repaint();
    }
}

void BM_BlinkTick(benchmark::State& st)
{
    Window w(QSize(1920, 1080));
    w.ShowAndPaint();
    for (auto _ : st)
        w.scherm->ClockTimer();
}

// The offscreen platform's notices that it has no window manager (raise(), size hints) are written
// to the terminal on every showing; on a desktop these are requests to the X server.
QtMessageHandler defaultHandler = nullptr;

void DropOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        defaultHandler(type, context, message);
}

} // namespace

BENCHMARK(BM_CreateToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step)->Args({888, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewYearStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlinkTick)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Off screen, on a full-HD screen (the plugin's own is 800 x 600): windows open at the size
    // they would have on a desktop.
    QTemporaryDir dir;
    if (const QByteArray platform = qgetenv("QT_QPA_PLATFORM"); platform.isEmpty() || platform == "offscreen") {
        QFile screens(dir.filePath("screens.json"));
        if (screens.open(QIODevice::WriteOnly)
            && screens.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                > 0) {
            screens.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
        } else
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    defaultHandler = qInstallMessageHandler(DropOffscreenNotices);
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    {
        // Once, from the start of the process: the application, the window and its first paint.
        Window w;
        w.ShowAndPaint();
        std::printf("process start to first paint: %.1f ms\n", double(sinceStart.nsecsElapsed()) / 1e6);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
