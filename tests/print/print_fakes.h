/*
 * Stands in for the printer and the window of a print job, so that a test can run the job without
 * either and then look at what it did. The job drives FakePrinter and FakeHost through their
 * interfaces; public fields set beforehand choose the answers and failures, and others hold what
 * was recorded. SheetRecorder supplies the drawing callback and keeps the settings in force at
 * each sheet. The printer and the recorder write to a log only when given a pointer to one;
 * pointing both at the host's log puts all steps in one sequence.
 */
#pragma once
// A printer and a window for the print job, both recording what the job does with them.
#include "print/print_job.h"
#include "sheet/recording_canvas.h"
#include "sheet_qt/qt_canvas.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace wd::test {

// A page of 210 x 297 device pixels in portrait, 297 x 210 in landscape.
class FakePrinter final : public PrintDevice {
public:
    PageOrientation orientation = PageOrientation::Portrait;
    int numColors = 1 << 24;
    // Each makes its call return false after the call has been logged, so a failed attempt still
    // shows in the log.
    bool failOrientation = false, failBegin = false, failEnd = false;
    bool printing = false;
    QString title;
    Font font;
    int begins = 0, ends = 0, aborts = 0;
    RecordingCanvas canvas;
    QStringList* log = nullptr;

    bool Printing() const override { return printing; }
    QString PrinterName() const override { return QStringLiteral("Kantoor LaserJet"); }
    std::int32_t PageWidth() const override { return orientation == PageOrientation::Portrait ? 210 : 297; }
    std::int32_t PageHeight() const override { return orientation == PageOrientation::Portrait ? 297 : 210; }
    // A refusal leaves the old orientation, and with it the old page size. After a success
    // PageWidth and PageHeight are swapped at once, so sizes read before the call no longer hold.
    bool SetOrientation(PageOrientation o) override
    {
        Log(o == PageOrientation::Landscape ? "orientation landscape" : "orientation portrait");
        if (failOrientation)
            return false;
        orientation = o;
        return true;
    }
    void SetCanvasFont(const Font& f) override
    {
        Log("font");
        font = f;
        canvas.font = f;
        // The canvas gets 300 pixels per inch whatever the job passed in, while the font field
        // keeps the font exactly as it was handed over.
        canvas.font.PixelsPerInch = 300;
    }
    void SetTitle(const QString& t) override
    {
        Log("title");
        title = t;
    }
    bool BeginDoc() override
    {
        Log("begin");
        // A refused begin leaves printing false and begins uncounted.
        if (failBegin)
            return false;
        ++begins;
        printing = true;
        return true;
    }
    Canvas& PageCanvas() override { return canvas; }
    // Printing stops and the end is counted even when failEnd makes the result false, so after a
    // failed end Printing() already says false.
    bool EndDoc() override
    {
        Log("end");
        printing = false;
        ++ends;
        return !failEnd;
    }
    void AbortDoc() override
    {
        Log("abort");
        printing = false;
        ++aborts;
    }
    int NumColors() const override { return numColors; }
    QString ErrorText() const override { return QStringLiteral("papier op"); }

private:
    void Log(const char* s)
    {
        if (log)
            log->append(QString::fromLatin1(s));
    }
};

class FakeHost final : public PrintHost {
public:
    AppState state;
    // Any value other than mrYes acts as a dismissed dialog: SheetMode then keeps what it had, and
    // layout is not used.
    int dialogResult = mrYes;
    int layout = 1;       // what the dialog leaves in SheetMode
    DisplayChoice choice; // what the dialog's controls say
    bool answerYes = true;
    QStringList log;
    QString caption = QStringLiteral("Wendeldag");
    bool busy = false;
    QString warningText, warningCaption, errorText, errorCaption;
    int repaints = 0;
    // The view as it was when JobFinished ran.
    int finishedYear = 0, finishedMonth = 0;

    AppState& State() override { return state; }
    int ShowPrintDialog() override
    {
        log << "dialog";
        if (dialogResult == mrYes)
            state.sheet.SheetMode = std::uint8_t(layout);
        return dialogResult;
    }
    DisplayChoice PrintChoice() override { return choice; }
    bool AskYesNoWarning(const QString& text, const QString& cap) override
    {
        log << "warning";
        warningText = text;
        warningCaption = cap;
        return answerYes;
    }
    void ShowError(const QString& text, const QString& cap) override
    {
        log << "error";
        errorText = text;
        errorCaption = cap;
    }
    void RepaintNow() override
    {
        log << "repaint";
        ++repaints;
    }
    void SetCaption(const QString& c) override
    {
        log << "caption " + c;
        caption = c;
    }
    QString ApplicationTitle() override { return QStringLiteral("Wendeldag"); }
    void SetBusyCursor(bool b) override
    {
        log << (b ? "cursor busy" : "cursor default");
        busy = b;
    }
    Font WindowFont() override { return wd::WindowFont(); }
    // A fixed day keeps results independent of the date on which the tests run.
    Date Today() override { return MakeDate(2015, 6, 15); }
    // Copies the year and month at the moment of the call, so a test can tell them from what the
    // view holds once the job has returned.
    void JobFinished() override
    {
        log << "finished";
        finishedYear = state.view.ViewYear;
        finishedMonth = state.view.ViewMonth;
    }
};

// What the job had set when it asked for a sheet.
struct DrawnSheet {
    std::int32_t x, y, width, height;
    int year, month;
    int sheetMode;
    bool separator, credit, mono, jobInProgress, printing, oneTeam;
};

struct SheetRecorder {
    std::vector<DrawnSheet> sheets;
    QStringList* log = nullptr;
    const AppState* state = nullptr;
    // Lets the first sheet succeed and throws on the next, to show what the job does when drawing
    // breaks off halfway.
    bool throwOnSecond = false;

    SheetDrawer Drawer()
    {
        // The callback holds a pointer to this recorder, which must therefore outlive it and stay
        // in place.
        return [this](Canvas&, std::int32_t w, std::int32_t h, SheetContext& ctx) {
            if (log)
                log->append(QStringLiteral("draw"));
            // The check runs after logging and before recording: the failing call leaves a "draw"
            // in the log but no entry in sheets, which stays at one.
            if (throwOnSecond && sheets.size() == 1)
                throw std::runtime_error("kapot");
            // The values are matched to DrawnSheet by position, so a change in the order of its
            // fields must be made here too. Without a state pointer jobInProgress is recorded as
            // false.
            sheets.push_back({ctx.sheet.OriginX, ctx.sheet.OriginY, w, h, ctx.view.ViewYear, ctx.view.ViewMonth,
                              ctx.sheet.SheetMode, ctx.sheet.SeparatorLine, ctx.sheet.CreditLine, ctx.sheet.MonoCodes,
                              state && state->PrintJobInProgress, ctx.display.Printing, ctx.display.OneTeam});
        };
    }
};

} // namespace wd::test
