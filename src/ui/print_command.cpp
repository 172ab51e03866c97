// The main window's print command: the print job with the window, its print dialog and the
// dialog's printer.
#include "print_command.h"

#include "afdr.h"
#include "kal.h"
#include "print/print_device.h"
#include "print/print_job.h"

#include <QMessageBox>

namespace wd {

namespace {

class SchermPrintHost final : public PrintHost {
public:
    SchermPrintHost(TScherm& window, TPrnDlg& dialog) : window_(window), dialog_(dialog) {}

    AppState& State() override { return window_.state(); }
    int ShowPrintDialog() override { return dialog_.ShowModal(); }
    DisplayChoice PrintChoice() override { return dialog_.Choice(); }
    bool AskYesNoWarning(const QString& text, const QString& caption) override
    {
        return QMessageBox::warning(&window_, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    void ShowError(const QString& text, const QString& caption) override
    {
        window_.dialogs().MessageBox(&window_, caption, text, MessageIcon::Warning);
    }
    void RepaintNow() override { window_.Refresh(); }
    void SetCaption(const QString& caption) override { window_.setWindowTitle(caption); }
    QString ApplicationTitle() override { return TScherm::applicationTitle(); }
    void SetBusyCursor(bool busy) override
    {
        if (busy)
            window_.setCursor(Qt::WaitCursor);
        else
            window_.unsetCursor();
    }
    Font WindowFont() override
    {
        const QFont& q = window_.font();
        Font f;
        f.Name = q.family().toStdString();
        f.Size = q.pointSize() > 0 ? q.pointSize() : 8;
        f.Bold = q.bold();
        f.Italic = q.italic();
        f.Underline = q.underline();
        f.StrikeOut = q.strikeOut();
        f.Color = clBlack;
        return f;
    }
    Date Today() override { return window_.timeSource().Today(); }
    void JobFinished() override
    {
        // The clock held back its move to a new date while the document was open; make it now.
        if (window_.timeSource().Today() > window_.state().view.LastDate)
            window_.ClockTimer();
    }

private:
    TScherm& window_;
    TPrnDlg& dialog_;
};

} // namespace

void RunPrintCommand(TScherm& scherm)
{
    TPrnDlg* dialog = scherm.printDialog();
    if (!dialog)
        return;
    QtPrintDevice printer(dialog->Printer());
    SchermPrintHost host(scherm, *dialog);
    RunPrintJob(host, printer);
}

} // namespace wd
