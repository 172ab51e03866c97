// The twelve-month page (layout 7) printed to an A4 PDF through the print job, at 300 and 600 dpi.
#include "print/print_device.h"
#include "print/print_job.h"
#include "sheet_qt/locale_texts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <benchmark/benchmark.h>

namespace {

class BenchHost final : public wd::PrintHost {
public:
    // The job reads and changes this state through State(), so the benchmark sets texts and view
    // here directly.
    wd::AppState state;
    wd::AppState& State() override { return state; }
    // Stands in for the user: picks the layout and confirms at once, so no dialog holds up the
    // timing.
    int ShowPrintDialog() override
    {
        state.sheet.SheetMode = 7;
        return wd::mrYes;
    }
    wd::DisplayChoice PrintChoice() override { return {}; }
    bool AskYesNoWarning(const QString&, const QString&) override { return true; }
    // Keeps the message instead of showing it; the benchmark looks at it after its loop, and a
    // later error replaces an earlier one.
    void ShowError(const QString& text, const QString&) override { error = text; }
    void RepaintNow() override { }
    void SetCaption(const QString&) override { }
    QString ApplicationTitle() override { return "Wendeldag"; }
    void SetBusyCursor(bool) override { }
    wd::Font WindowFont() override
    {
        wd::Font f;
        f.Name = "Arial";
        f.Size = 8;
        f.Bold = true;
        return f;
    }
    wd::Date Today() override { return wd::MakeDate(2015, 1, 1); }
    QString error;
};

void BM_TwelveMonthPdf(benchmark::State& st)
{
    const int dpi = int(st.range(0));
    // The resolution is in the name, so the two runs use separate files.
    const QString path = QDir::tempPath() + QStringLiteral("/wendeldag_bench_%1.pdf").arg(dpi);
    BenchHost host;
    host.state.texts
        = wd::SheetTextsFromLocale(QLocale(QLocale::Dutch, QLocale::Netherlands), "Wendeldag ploegenkalender");
    for (auto _ : st) {
        // Set again on each pass, so every pass prints from January 2015 whatever the job left in
        // the view.
        host.state.view.ViewYear = 2015;
        host.state.view.ViewMonth = 1;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(dpi);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // device is built on printer and declared after it, so it is destroyed first. Both are
        // made anew in each pass, and their setup is part of the time measured.
        wd::QtPrintDevice device(printer);
        wd::RunPrintJob(host, device);
    }
    if (!host.error.isEmpty())
        st.SkipWithError(host.error.toStdString().c_str());
    // Size of the last pass's file, read before it is removed.
    st.counters["pdf_bytes"] = double(QFileInfo(path).size());
    QFile::remove(path);
}
BENCHMARK(BM_TwelveMonthPdf)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when it is made.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
