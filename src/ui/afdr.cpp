/*
 * Builds the print dialog, the texts of its page choices and the radio group it shows them in. The
 * constructor lays out the controls in fixed pixels, and each showing fills the choices from the
 * month in view. The print button stores the chosen layout in the shared state, runs the printer
 * setup and closes the dialog with mrYes or mrCancel. ShowModal returns that outcome; Choice and
 * Printer then give the team selection and the printer as set up.
 */
#include "afdr.h"
#include "print/print_job.h"
#include "qt_text/qt_text.h"
#include "sheet_qt/qt_canvas.h"
#include "window_rules/kal_logic.h"

#include <QButtonGroup>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace wd {

// Makes one line per layout, naming the months it covers from the given one. month runs from 1 to
// 12. In November 2023 a layout of four sheets gives last = 11 + 4 - 1 = 14, past December, so the
// line names November 2023 and, from 14 - 12 = 2, February 2024. In March last is 6, and the year
// is written once, at the end.
QStringList PrintChoiceTexts(int year, unsigned month, const MonthNames& names)
{
    const auto N = [&](unsigned m) { return names[(m - 1) % 12]; };
    const QString Y = QString::number(year);
    const QString Y1 = QString::number(year + 1);
    const unsigned M = month;
    const QString first = N(M) + QLatin1Char(' ') + Y;

    QStringList t;
    for (std::size_t i = 0; i < Layouts.size(); ++i) {
        const LayoutFacts& layout = Layouts[i];
        const unsigned count = unsigned(layout.Sheets());
        const unsigned last = M + count - 1;
        const QString to = count == 2 ? QStringLiteral(" en ") : QStringLiteral(" t/m ");
        // The pages of two and four months set the next year off by two blanks.
        const QString beforeNextYear = count == 2 || count == 4 ? QStringLiteral("  ") : QStringLiteral(" ");
        QString months;
        if (count == 1)
            months = first;
        else if (last <= 12)
            months = N(M) + to + N(last) + QLatin1Char(' ') + Y;
        else
            months = first + to + N(last - 12) + beforeNextYear + Y1;
        // The ampersand makes the digit the item's shortcut key. The number is the item's index
        // plus one, the same value PrnBtnClick stores as SheetMode.
        t << QLatin1Char('&') + QString::number(i + 1) + QStringLiteral(": ") + months + ToQString(layout.dialogSuffix);
    }
    return t;
}

// ---- RadioGroup

RadioGroup::RadioGroup(const QString& caption, int columns, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), columns_(columns)
{
    group_->setExclusive(true);
}

// Replaces the buttons, after which none is checked and ItemIndex gives -1 until SetItemIndex is
// called.
void RadioGroup::SetItems(const QStringList& items)
{
    for (QRadioButton* b : buttons_) {
        group_->removeButton(b);
        delete b;
    }
    buttons_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // The id is the item's index, which lets ItemIndex return checkedId() as it is.
        group_->addButton(b, i);
        buttons_.push_back(b);
        // A child added to a parent that is already visible stays hidden until it is shown itself,
        // and FormShow fills the group at such a moment.
        b->show();
    }
    // New buttons cause no resize event, so they are placed here.
    Arrange();
}

QStringList RadioGroup::Items() const
{
    QStringList out;
    for (const QRadioButton* b : buttons_)
        out << b->text();
    return out;
}

int RadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::SetItemIndex(int index)
{
    // An index out of range leaves the selection as it was.
    if (index >= 0 && index < int(buttons_.size()))
        buttons_[std::size_t(index)]->setChecked(true);
}

QString RadioGroup::Caption() const
{
    return title();
}

void RadioGroup::SetCaption(const QString& caption)
{
    setTitle(caption);
}

void RadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    Arrange();
}

// Needs at least one column. With 5 items in 2 columns, 206 by 82 pixels, there are (5 + 1) / 2 =
// 3 rows, columns of (206 - 16) / 2 = 95 and rows of (82 - 19) / 3 = 21, so item 3 opens the
// second column at x = 103, y = 15.
void RadioGroup::Arrange()
{
    // Items fill the columns top to bottom and share the height below the caption evenly.
    if (buttons_.empty())
        return;
    const int n = int(buttons_.size());
    const int rows = (n + columns_ - 1) / columns_;
    const int top = 15;
    const int left = 8;
    const int colWidth = (width() - 2 * left) / columns_;
    const int rowHeight = (height() - top - 4) / rows;
    for (int i = 0; i < n; ++i) {
        const int col = i / rows;
        const int row = i % rows;
        // A button is at most 21 high and centred in its row: a row of 31 leaves 5 above it.
        const int h = std::min(rowHeight, 17 + 4);
        buttons_[std::size_t(i)]->setGeometry(left + col * colWidth, top + row * rowHeight + (rowHeight - h) / 2,
                                              colWidth, h);
    }
}

// ---- TPrnDlg

TPrnDlg::TPrnDlg(AppState& state, QWidget* parent, PrinterSetup setup, std::optional<MonthNames> monthNames)
    : QDialog(parent),
      state_(state),
      setup_(setup ? std::move(setup) : PrinterSetup(&TPrnDlg::RunSystemPrinterSetup)),
      monthNames_(monthNames ? *monthNames : LocaleMonthNames(QLocale()))
{
    setObjectName(QStringLiteral("PrnDlg"));
    setWindowTitle(QStringLiteral("Kalender Afdrukken"));
    // A dialog frame with the system menu only: no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // The group boxes fill this exactly: 321 + 246 wide, 145 + 46 high.
    setFixedSize(567, 191);
    setFont(ToQFont(Font{})); // the window's face, 8 points, not bold
    setModal(true);

    // Left without items here: their texts depend on the month in view, so FormShow adds them.
    RadioGroup1_ = new RadioGroup(QStringLiteral(" maak een keuze"), 1, this);
    RadioGroup1_->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1_->setGeometry(0, 0, 321, 145);

    GroupBox2_ = new QGroupBox(QStringLiteral("afdrukwijze"), this);
    GroupBox2_->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2_->setGeometry(321, 0, 246, 145);

    // This button and TextBtn_ exclude each other because they share a parent. The team buttons
    // sit in a box and button group of their own, so choosing a team leaves this pair alone.
    GrafBtn_ = new QRadioButton(QStringLiteral("volledig rooster"), GroupBox2_);
    GrafBtn_->setObjectName(QStringLiteral("GrafBtn"));
    GrafBtn_->setGeometry(13, 15, 229, 17);
    GrafBtn_->setChecked(true);

    TextBtn_ = new QRadioButton(QStringLiteral("aleen gekozen ploegkleur"), GroupBox2_);
    TextBtn_->setObjectName(QStringLiteral("TextBtn"));
    TextBtn_->setGeometry(13, 34, 225, 17);

    RadioGroup2_ = new RadioGroup(QString(), 2, GroupBox2_);
    RadioGroup2_->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup2_->setGeometry(27, 57, 206, 82);
    RadioGroup2_->SetItems(TeamNameList()); // item i is Teams[i]
    RadioGroup2_->SetItemIndex(0);
    // Matches the checked GrafBtn_. The signals are connected further down, so no handler has set
    // this state yet.
    RadioGroup2_->setEnabled(false);

    GroupBox1_ = new QGroupBox(QString(), this);
    GroupBox1_->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1_->setGeometry(0, 145, 567, 46);

    PrnBtn_ = new QPushButton(QStringLiteral("&Nu Afdrukken"), GroupBox1_);
    PrnBtn_->setObjectName(QStringLiteral("PrnBtn"));
    PrnBtn_->setGeometry(353, 13, 106, 27);
    PrnBtn_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    PrnBtn_->setDefault(true);
    PrnBtn_->setAutoDefault(true);

    // Overlaps the bottom group box; raised so the box does not cover it.
    CancelBtn_ = new QPushButton(QStringLiteral("Annuleren"), this);
    CancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn_->setGeometry(471, 158, 90, 27);
    CancelBtn_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // With auto-default on, the button would take over as the default when it gets the focus.
    CancelBtn_->setAutoDefault(false);
    CancelBtn_->raise();

    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    // Tab order: the choices, the bottom buttons, then the print mode.
    setTabOrder(RadioGroup1_, PrnBtn_);
    setTabOrder(PrnBtn_, CancelBtn_);
    setTabOrder(CancelBtn_, GrafBtn_);
    setTabOrder(GrafBtn_, TextBtn_);

    connect(PrnBtn_, &QPushButton::clicked, this, &TPrnDlg::PrnBtnClick);
    connect(CancelBtn_, &QPushButton::clicked, this, &TPrnDlg::CancelBtnClick);
    // toggled is emitted for the button switched off as well, so only the one switched on calls
    // its handler.
    connect(TextBtn_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TextBtnClick();
    });
    connect(GrafBtn_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            GrafBtnClick();
    });
}

// Defined here because deleting the QPrinter held by printer_ needs its complete type.
TPrnDlg::~TPrnDlg() = default;

int TPrnDlg::ShowModal()
{
    setResult(mrCancel);
    // Escape and the close box end exec() with another code; it is mapped to mrCancel, so the
    // caller meets just two values.
    return exec() == mrYes ? mrYes : mrCancel;
}

// The setup receives this same object, so what the user chose there is still on it when the caller
// prints.
QPrinter& TPrnDlg::Printer()
{
    // Made on first use: looking up the printers can take a moment.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

DisplayChoice TPrnDlg::Choice() const
{
    DisplayChoice d;
    d.OneTeam = TextBtn_->isChecked();
    const int team = RadioGroup2_->ItemIndex();
    // The team is filled in even when OneTeam is false. With no valid selection it is the first
    // team, so the index stays within Teams.
    d.ChosenTeam = Teams[std::size_t(team >= 0 && team < int(Teams.size()) ? team : 0)].colour;
    return d;
}

bool TPrnDlg::RunSystemPrinterSetup(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    LimitPrinterSetup(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void TPrnDlg::LimitPrinterSetup(QPrintDialog& dialog)
{
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Qt's own dialog on Linux still shows its print range group with the option off ("Pagina's
    // vanaf 1 tot 1", "Pagina's"), and refuses a range typed there. Its group is moved into a
    // hidden holder, where Qt showing it again when the dialog opens cannot bring it into view.
    if (QWidget* range = dialog.findChild<QWidget*>(QStringLiteral("gbPrintRange"))) {
        // The holder belongs to the dialog, so the group is still destroyed with it. A dialog
        // without a group of that name is left as it is.
        auto* holder = new QWidget(&dialog);
        holder->hide();
        range->setParent(holder);
    }
}

// Runs at every showing, including the one in PrnBtnClick after the setup, so the choices are then
// rebuilt and the first one is selected again.
void TPrnDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TPrnDlg::FormShow()
{
    if (const QWidget* main = parentWidget()) {
        // Starts from the dialog's own font, so only the size follows the main window, not the
        // face.
        QFont f = font();
        f.setPointSize(main->font().pointSize());
        setFont(f);
    }
    RadioGroup1_->SetItems(PrintChoiceTexts(state_.view.ViewYear, state_.view.ViewMonth, monthNames_));
    RadioGroup1_->SetItemIndex(0);
}

void TPrnDlg::PrnBtnClick()
{
    // Hiding a modal dialog makes its exec() loop end once this handler returns. Both paths below
    // therefore call done(), which sets the result that exec() hands back.
    hide();
    // Must be read before show(), which resets the selection through FormShow. The third choice
    // has index 2 and gives 3. The value stays set when the setup is cancelled.
    state_.sheet.SheetMode = std::uint8_t(RadioGroup1_->ItemIndex() + 1);
    // The main window is the parent, since this dialog is hidden at that moment.
    const bool confirmed = setup_(Printer(), parentWidget());
    show();
    if (confirmed)
        done(mrYes);
    else
        CancelBtnClick();
}

void TPrnDlg::CancelBtnClick()
{
    done(mrCancel);
}

void TPrnDlg::TextBtnClick()
{
    if (TextBtn_->isChecked()) {
        // The team box borrows the caption of the page choices while it can be used; GrafBtnClick
        // clears it again.
        RadioGroup2_->SetCaption(RadioGroup1_->Caption());
        RadioGroup2_->setEnabled(true);
    }
}

void TPrnDlg::GrafBtnClick()
{
    if (!TextBtn_->isChecked()) {
        RadioGroup2_->SetCaption(QString());
        // Disabling keeps the checked team, so it is still selected when the user switches back.
        RadioGroup2_->setEnabled(false);
    }
}

} // namespace wd
