// One month sheet drawn onto a QImage through the Qt canvas, against a bare clear of the same image.
#include "sheet/sheet.h"
#include "sheet_qt/qt_canvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QImage MakeImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

void BM_Clear(benchmark::State& state)
{
    QImage image = MakeImage(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_MonthSheet(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    QImage image = MakeImage(w, h);
    wd::SheetState sheet;
    wd::ViewState view;
    view.ViewYear = 2000;
    view.ViewMonth = 1;
    const wd::DisplayChoice display;
    const wd::SheetTexts texts = wd::SheetTexts::Dutch();
    wd::SheetContext ctx{sheet, view, display, texts, wd::MakeDate(2000, 1, 12)};
    for (auto _ : state) {
        // As a window repaint: clear, a fresh painter and canvas, the whole sheet.
        image.fill(Qt::white);
        QPainter painter(&image);
        wd::QtCanvas canvas(painter);
        canvas.font.Bold = true;
        wd::DrawMonthSheet(canvas, w, h, ctx);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_Clear)->Args({888, 600})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthSheet)->Args({888, 600})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts need a GUI application
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
