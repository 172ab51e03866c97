// The main window's print command: the print job with the window, its print dialog and the
// dialog's printer.
#include "print_command.h"

#include "afdr.h"
#include "dialogs.h"
#include "print/print_device.h"
#include "print/print_job.h"
#include "sheet_qt/qt_canvas.h"
#include "time_source.h"
#include "window_rules/app_state.h"
#include "window_rules/kal_logic.h"

#include <QMessageBox>
#include <QWidget>

namespace wd {

namespace {

// Answers the print job's questions from the window's state, widget and dialog. It holds only
// references, so the PrintWindow and the dialog must outlive it; RunPrintCommand makes it as a
// local, which ends before either.
class WindowPrintHost final : public PrintHost {
public:
    WindowPrintHost(const PrintWindow& window, TPrnDlg& dialog)
        : window_(window), widget_(window.widget), dialog_(dialog)
    { }

    AppState& State() override { return window_.state; }
    int ShowPrintDialog() override { return dialog_.ShowModal(); }
    DisplayChoice PrintChoice() override { return dialog_.Choice(); }
    bool AskYesNoWarning(const QString& text, const QString& caption) override
    {
        // Yes is the default button, so Enter confirms. Any other answer, Escape included, comes
        // back as false.
        return QMessageBox::warning(&widget_, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    void ShowError(const QString& text, const QString& caption) override
    {
        window_.dialogs.MessageBox(&widget_, caption, text, MessageIcon::Warning);
    }
    void RepaintNow() override { window_.repaintNow(); }
    void SetCaption(const QString& caption) override { widget_.setWindowTitle(caption); }
    QString ApplicationTitle() override { return QString::fromUtf8(wd::ApplicationTitle); }
    void SetBusyCursor(bool busy) override
    {
        // unsetCursor drops the widget's own cursor, so it falls back to the one it inherits, not
        // to a cursor set on it earlier.
        if (busy)
            widget_.setCursor(Qt::WaitCursor);
        else
            widget_.unsetCursor();
    }
    Font WindowFont() override { return ToFont(widget_.font()); }
    Date Today() override { return window_.time.Today(); }
    // The test is strict: with LastDate at 31 March, a job that ends on 31 March makes no tick,
    // while one that ends on 1 April does.
    void JobFinished() override
    {
        // The clock held back its move to a new date while the document was open; make it now.
        if (window_.time.Today() > window_.state.view.LastDate)
            window_.clockTick();
    }

private:
    const PrintWindow& window_;
    QWidget& widget_;
    TPrnDlg& dialog_;
};

} // namespace

void RunPrintCommand(const PrintWindow& window)
{
    TPrnDlg* dialog = window.dialog;
    if (!dialog)
        return;
    // The device works on the dialog's own printer and exists before the job can show that dialog
    // through the host.
    QtPrintDevice printer(dialog->Printer());
    WindowPrintHost host(window, *dialog);
    RunPrintJob(host, printer, {}, window.marks);
}

} // namespace wd
