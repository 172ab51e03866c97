#pragma once
// The print dialog "Kalender Afdrukken": seven choices worded for the shown month, the print mode
// (full roster or one team) and the way to the system's printer-setup dialog.
#include "sheet_qt/locale_texts.h"
#include "window_rules/app_state.h"

#include <QDialog>
#include <QGroupBox>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QPrintDialog;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace wd {

// The seven choice texts for the month year/month, each with its "&i: " accelerator prefix.
QStringList PrintChoiceTexts(int year, unsigned month, const MonthNames& names);

// A radio group in the form designer's style: a titled box of radio items in columns.
class RadioGroup final : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, int columns, QWidget* parent);
    void SetItems(const QStringList& items);
    QStringList Items() const;
    int ItemIndex() const; // -1 when nothing is selected
    void SetItemIndex(int index);
    QString Caption() const;
    void SetCaption(const QString& caption);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void Arrange();
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
    int columns_;
};

class TPrnDlg final : public QDialog {
    Q_OBJECT
public:
    // Opens the system's printer-setup dialog for the printer; true when the user confirms.
    using PrinterSetup = std::function<bool(QPrinter& printer, QWidget* parent)>;

    // monthNames: the user's locale's names by default; setup: the real printer-setup dialog by default.
    explicit TPrnDlg(AppState& state, QWidget* parent = nullptr, PrinterSetup setup = {},
                     std::optional<MonthNames> monthNames = std::nullopt);
    ~TPrnDlg() override;

    // Shows the dialog modally: mrYes (6) to print, mrCancel (2) to stop.
    int ShowModal();

    // The printer the setup dialog edits and the print job prints on; lives for the run.
    QPrinter& Printer();

    // The print mode and team for the sheets of a job.
    DisplayChoice Choice() const;

    // The opening of the printer-setup dialog with the options this program allows.
    static bool RunSystemPrinterSetup(QPrinter& printer, QWidget* parent);
    // Those options on a printer-setup dialog: printing to a file, and no page range, selection
    // or current page, none of which a job of one page has.
    static void LimitPrinterSetup(QPrintDialog& dialog);

    // Components, named as on the form: read-only access for the tests.
    RadioGroup* RadioGroup1() const { return RadioGroup1_; }
    QGroupBox* GroupBox2() const { return GroupBox2_; }
    QRadioButton* GrafBtn() const { return GrafBtn_; }
    QRadioButton* TextBtn() const { return TextBtn_; }
    RadioGroup* RadioGroup2() const { return RadioGroup2_; }
    QGroupBox* GroupBox1() const { return GroupBox1_; }
    QPushButton* PrnBtn() const { return PrnBtn_; }
    QPushButton* CancelBtn() const { return CancelBtn_; }

    void FormShow();
    void PrnBtnClick();
    void CancelBtnClick();
    void TextBtnClick();
    void GrafBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    RadioGroup* RadioGroup1_ = nullptr;
    QGroupBox* GroupBox2_ = nullptr;
    QRadioButton* GrafBtn_ = nullptr;
    QRadioButton* TextBtn_ = nullptr;
    RadioGroup* RadioGroup2_ = nullptr;
    QGroupBox* GroupBox1_ = nullptr;
    QPushButton* PrnBtn_ = nullptr;
    QPushButton* CancelBtn_ = nullptr;

    AppState& state_;
    PrinterSetup setup_;
    MonthNames monthNames_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace wd
