/*
 * Lets the user read and edit a personal diary one day at a time: DayWindow shows a day with its
 * rota, and EntryDialog edits a single entry. Edits go to the DiaryStore first; Reload() then
 * reads the day back into entries_ and the widgets, and DiaryChanged tells the rest of the
 * program. EntryDialog knows no store: it hands its entry to a save function that the window
 * passes in, and closes only when that function returns no reason against it. Rows of the list and
 * entries_ are tied by the entry id kept in each row's user data.
 */
#include "day_window.h"

#include "qt_text/qt_text.h"
#include "rules/calendar.h"
#include "rules/hours_text.h"
#include "rules/roster.h"
#include "sheet/sheet.h"
#include "sheet_qt/qt_canvas.h"
#include "window_rules/day_details.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace wd {

namespace {

QString HoursText(double h)
{
    return QString::fromStdString(PeopleHours(h));
}

// A square in the colour of the kind's mark on the sheet.
QIcon MarkIcon(DiaryKind kind)
{
    QPixmap square(10, 10);
    square.fill(ToQColor(DiaryMarkColour(kind)));
    return QIcon(square);
}

// Indexed by Shift. The words are read with fromLatin1(), one byte per character, so they must
// stay plain ASCII.
constexpr PerShift<const char*> kShiftWords{"O (ochtend)", "M (middag)", "N (nacht)"};

} // namespace

// Fills the widgets from the entry first and connects their change signals afterwards, so filling
// sets off no checks. An id of 0 marks an entry that is not in the diary yet. base_ keeps the
// whole entry, including what has no field here, such as the id and the date.
EntryDialog::EntryDialog(const DiaryEntry& entry, Save save, QWidget* parent)
    : QDialog(parent), base_(entry), save_(std::move(save))
{
    // "Notitie" is one of the kinds; an entry of any kind is a line of the diary.
    setWindowTitle(entry.id ? QStringLiteral("Dagboekregel wijzigen") : QStringLiteral("Dagboekregel toevoegen"));
    kind_ = new QComboBox(this);
    // The enum value travels as item data, so the selection is found by kind and does not depend
    // on the order of the items.
    for (DiaryKind k : DiaryKinds)
        kind_->addItem(ToQString(DiaryKindName(k)), int(k));
    kind_->setCurrentIndex(kind_->findData(int(entry.kind)));
    shift_ = new QComboBox(this);
    shift_->addItem(QStringLiteral("geen")); // no data: no shift
    for (Shift s : Shifts)
        shift_->addItem(QString::fromLatin1(kShiftWords[s]), int(ShiftIndex(s)));
    // Without a shift the box stays on its first item, "geen".
    if (entry.shift)
        shift_->setCurrentIndex(shift_->findData(int(ShiftIndex(*entry.shift))));
    hours_ = new QLineEdit(entry.hours ? HoursText(*entry.hours) : QString(), this);
    hours_->setPlaceholderText(QStringLiteral("bijv. 8 of 7,5"));
    text_ = new QPlainTextEdit(this);
    // Tab leaves the field instead of typing a tab, so the keyboard user can reach the buttons.
    text_->setTabChangesFocus(true);
    text_->setPlainText(QString::fromStdString(entry.text));
    count_ = new QLabel(this);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00000"));
    // Hidden is also a state: CheckAgain() stays silent as long as this label is hidden.
    error_->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Soort:"), kind_);
    form->addRow(QStringLiteral("&Dienst:"), shift_);
    form->addRow(QStringLiteral("&Uren:"), hours_);
    form->addRow(QStringLiteral("&Tekst:"), text_);
    form->addRow(QString(), count_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Bewaren"));
    buttons->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Ctrl+Enter"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuleren"));
    connect(buttons, &QDialogButtonBox::accepted, this, &EntryDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &EntryDialog::reject);
    // Enter in the text starts a new line; Ctrl+Enter saves from anywhere in the dialog.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so
        // each needs its own shortcut.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &EntryDialog::accept);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(DutchLongDate(entry.date), this));
    layout->addLayout(form);
    layout->addWidget(error_);
    layout->addWidget(buttons);

    connect(kind_, &QComboBox::currentIndexChanged, this, &EntryDialog::KindChanged);
    connect(text_, &QPlainTextEdit::textChanged, this, &EntryDialog::TextChanged);
    // A reason shown goes as soon as the input is right again, or says what is wrong now.
    connect(kind_, &QComboBox::currentIndexChanged, this, &EntryDialog::CheckAgain);
    connect(shift_, &QComboBox::currentIndexChanged, this, &EntryDialog::CheckAgain);
    connect(hours_, &QLineEdit::textChanged, this, &EntryDialog::CheckAgain);
    connect(text_, &QPlainTextEdit::textChanged, this, &EntryDialog::CheckAgain);
    // The signals were connected after the fields were filled, so the shift box's enabled state
    // and the character count are set here once by hand.
    KindChanged();
    TextChanged();
}

// A kind without a shift only disables the box; its choice stays in place and counts again when
// the user goes back to a kind that takes one. Meanwhile entry() leaves the shift out.
void EntryDialog::KindChanged()
{
    const bool takes = DiaryKindTakesShift(DiaryKind(kind_->currentData().toInt()));
    shift_->setEnabled(takes);
}

void EntryDialog::TextChanged()
{
    // Counts on the UTF-8 form, which is also what entry() hands over, and not with QString's
    // size, which counts some characters, such as most emoji, as two. A text that gives no count
    // is shown as 0.
    const auto n = Utf8CharCount(text_->toPlainText().toStdString()).value_or(0);
    count_->setText(QStringLiteral("%1 van %2 tekens").arg(n).arg(kDiaryMaxTextChars));
    // Over the limit the count says so in the error's colour, before a save is tried.
    const bool over = n > kDiaryMaxTextChars;
    // A text of exactly the maximum length is not over. The empty style sheet brings back the
    // normal look once the text is short enough.
    count_->setStyleSheet(over ? QStringLiteral("color: #b00000; font-weight: bold") : QString());
    // A screen reader does not convey the colour, so the same warning is given in words.
    count_->setAccessibleDescription(over ? QStringLiteral("te lang") : QString());
}

// Looks at the hours first, because entry() throws away the reason ParseHours() gives; an
// unreadable text would otherwise pass unnoticed as an entry. The remaining rules are those of
// ValidateDiaryEntry().
std::optional<std::string> EntryDialog::Problem() const
{
    std::string why;
    // Only the reason matters here, so the parsed value is dropped.
    ParseHours(hours_->text().toStdString(), &why);
    if (!why.empty())
        return why;
    return ValidateDiaryEntry(entry());
}

// Does nothing until accept() has shown a reason, so a half-typed entry is not reported as wrong.
// It does not ask the save function again: a reason that came from there disappears at the next
// change if the input itself is in order.
void EntryDialog::CheckAgain()
{
    if (error_->isHidden())
        return;
    if (const auto why = Problem())
        error_->setText(QString::fromStdString(*why));
    else
        error_->hide();
}

// Builds the entry from the widgets on top of base_, so the id, the date and anything else without
// a field pass through unchanged.
DiaryEntry EntryDialog::entry() const
{
    DiaryEntry e = base_;
    e.kind = DiaryKind(kind_->currentData().toInt());
    // Cleared first, so that the old shift does not linger when "geen" is chosen or the new kind
    // takes no shift.
    e.shift.reset();
    // The item data is the shift's index, set in the constructor, and "geen" has none, which makes
    // the variant invalid.
    if (const QVariant chosen = shift_->currentData(); DiaryKindTakesShift(e.kind) && chosen.isValid())
        e.shift = Shifts[std::size_t(chosen.toInt())];
    // Filled but not used here; Problem() parses the same text and reports the reason.
    std::string why;
    // The field shows hours rounded for people; left as shown, the exact hours stay.
    if (!(base_.hours && hours_->text() == HoursText(*base_.hours)))
        e.hours = ParseHours(hours_->text().toStdString(), &why);
    e.text = text_->toPlainText().toStdString();
    return e;
}

// Both the OK button and Ctrl+Enter end up here. The input's own checks come first, and the save
// function is asked only when they find nothing, so it does not receive input already known to be
// wrong.
void EntryDialog::accept()
{
    // Not const: the save function takes the entry by reference and may fill in or change fields.
    DiaryEntry e = entry();
    std::optional<std::string> reason = Problem();
    if (!reason)
        reason = save_(e);
    if (reason) {
        // Nothing typed is lost: the dialog stays open and says why.
        error_->setText(QString::fromStdString(*reason));
        error_->show();
        // Returning before QDialog::accept() means the accepted signal is not sent, so the window
        // that opened the dialog does not reload.
        return;
    }
    // Must come before QDialog::accept(), which sends accepted: a receiver that calls entry() then
    // builds on the entry as the save function left it.
    base_ = e;
    QDialog::accept();
}

// Keeps a reference to the store, which must outlive the window. ShowDate() comes last because it
// leads to Reload(), which touches nearly every widget created here.
DayWindow::DayWindow(diary::DiaryStore& store, Date date, QWidget* parent) : QDialog(parent), store_(store), date_(date)
{
    shifts_ = new QLabel(this);
    label_ = new QLabel(this);
    team_ = new QComboBox(this);
    own_ = new QLabel(this);
    list_ = new QTreeWidget(this);
    list_->setColumnCount(4);
    list_->setHeaderLabels(
        {QStringLiteral("Soort"), QStringLiteral("Dienst"), QStringLiteral("Uren"), QStringLiteral("Tekst")});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(true);
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));

    add_ = new QPushButton(QStringLiteral("&Toevoegen…"), this);
    change_ = new QPushButton(QStringLiteral("&Wijzigen…"), this);
    delete_ = new QPushButton(QStringLiteral("&Verwijderen"), this);
    overview_ = new QPushButton(QStringLiteral("&Jaaroverzicht"), this);
    overview_->setToolTip(QStringLiteral("de eigen diensten en uren van het jaar"));
    auto* prev = new QPushButton(QStringLiteral("< Vo&rige dag"), this);
    auto* next = new QPushButton(QStringLiteral("Volgende &dag >"), this);
    auto* close = new QPushButton(QStringLiteral("&Sluiten"), this);
    // Push buttons in a QDialog are auto-default, so without this Enter in the leave field would
    // also press one of them.
    for (auto* b : {add_, change_, delete_, overview_, prev, next, close})
        b->setAutoDefault(false);

    auto* teamRow = new QHBoxLayout;
    auto* teamLabel = new QLabel(QStringLiteral("Mijn &ploeg:"), this);
    teamLabel->setBuddy(team_);
    teamRow->addWidget(teamLabel);
    teamRow->addWidget(team_);
    teamRow->addStretch(1);
    // The texts wrap, so a busy day makes the window taller, never wider than the screen.
    for (QLabel* l : {shifts_, label_, own_})
        l->setWordWrap(true);
    allowance_ = new QLineEdit(this);
    allowance_->setPlaceholderText(QStringLiteral("bijv. 216"));
    allowance_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000,00")) + 16);
    allowance_->setToolTip(QStringLiteral("de uren verlof per kalenderjaar; het jaaroverzicht toont wat er over is"));
    auto* allowanceRow = new QHBoxLayout;
    auto* allowanceLabel = new QLabel(QStringLiteral("Ver&lof per jaar:"), this);
    allowanceLabel->setBuddy(allowance_);
    allowanceRow->addWidget(allowanceLabel);
    allowanceRow->addWidget(allowance_);
    allowanceRow->addWidget(new QLabel(QStringLiteral("uur"), this));
    allowanceRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(change_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(overview_);
    auto* steps = new QHBoxLayout;
    steps->addWidget(prev);
    steps->addWidget(next);
    steps->addStretch(1);
    steps->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(shifts_);
    layout->addWidget(label_);
    layout->addLayout(teamRow);
    layout->addWidget(own_);
    layout->addLayout(allowanceRow);
    // The list has the only stretch factor, so it takes the extra height when the window grows.
    layout->addWidget(list_, 1);
    layout->addWidget(problem_);
    layout->addLayout(buttons);
    layout->addLayout(steps);

    // The prompt takes index 0, so every team sits one place further than in Teams; Reload() and
    // TeamChosen() count on this.
    team_->addItem(QStringLiteral("kies…"));
    const QStringList names = TeamNameList(); // item i + 1 is Teams[i]
    for (std::size_t i = 0; i < Teams.size(); ++i)
        team_->addItem(names[qsizetype(i)], QVariant::fromValue(quint32(Teams[i].colour)));
    // activated is sent only when the user picks an item. With currentIndexChanged, Reload()
    // setting the box would write the team to the store again and start another Reload().
    connect(team_, &QComboBox::activated, this, &DayWindow::TeamChosen);
    // Sent on Enter and on loss of focus, even when nothing was typed; AllowanceEdited() sorts
    // that out with the modified flag.
    connect(allowance_, &QLineEdit::editingFinished, this, &DayWindow::AllowanceEdited);
    connect(add_, &QPushButton::clicked, this, [this] { AddEntry(); });
    connect(change_, &QPushButton::clicked, this, [this] { ChangeEntry(); });
    // The lambda drops the signal's checked argument. Connected directly, its false would arrive
    // as ask and the entry would go without a question.
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteEntry(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeEntry(); });
    connect(list_, &QTreeWidget::currentItemChanged, this, &DayWindow::UpdateButtons);
    // Stepping past the first or last date needs no check here, as ShowDate() clamps.
    connect(prev, &QPushButton::clicked, this, [this] { ShowDate(date_ - std::chrono::days{1}); });
    connect(next, &QPushButton::clicked, this, [this] { ShowDate(date_ + std::chrono::days{1}); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(overview_, &QPushButton::clicked, this, &DayWindow::OverviewRequested);
    auto* del = new QShortcut(QKeySequence::Delete, list_);
    connect(del, &QShortcut::activated, this, [this] { DeleteEntry(); });
    resize(520, 380);
    ShowDate(date);
}

// The one way to change the day shown. A date outside the range becomes the nearest end of it, so
// "previous day" on kFirstDate simply shows kFirstDate again.
void DayWindow::ShowDate(Date date)
{
    date_ = std::clamp(date, kFirstDate, kLastDate);
    setWindowTitle(DutchLongDate(date_));
    const QStringList details = DayDetailsText(date_).split(QLatin1Char('\n'));
    shifts_->setText(QStringLiteral("Diensten: ") + details.value(1));
    label_->setText(details.value(2));
    label_->setVisible(details.size() > 2);
    Reload();
}

// Changes nothing in the store and sends no DiaryChanged; callers that saved something send it
// themselves afterwards.
void DayWindow::Reload()
{
    const auto mine = store_.MyTeam();
    // A name that is not in the box gives -1, which leaves the box without a selection.
    team_->setCurrentIndex(mine ? team_->findText(ToQString(mine->name)) : 0);
    if (!allowance_->isModified()) { // what is being typed stays
        const auto allowance = store_.LeaveAllowance();
        // setText() also clears the modified flag, so a value put here by the program does not
        // count as typed.
        allowance_->setText(allowance ? QString::fromStdString(PeopleHours(*allowance)) : QString());
    }

    // The user's own shift: the team's shift of the rota, then what the diary says.
    QString own;
    if (mine) {
        // No shift for the team on this date means a day off.
        const auto shift = TeamShiftOn(mine->colour, date_);
        own = shift ? QString::fromLatin1(kShiftWords[*shift]) : QStringLiteral("vrij");
    }
    // Kept as a member because ChangeEntry() and DeleteEntry() look up the selected row's entry in
    // it by id.
    entries_ = store_.Entries(date_, date_);
    // What the entries do to the shift, each once with how often: "ruil naar N (12×)".
    std::vector<std::pair<QString, int>> notes;
    for (const auto& e : entries_) {
        QString note;
        if (e.kind == DiaryKind::Swap)
            note = e.shift ? QStringLiteral("ruil naar ") + ToQString(ShiftLetter(*e.shift)) : QStringLiteral("ruil");
        else if (e.kind == DiaryKind::ExtraShift)
            note = e.shift ? QStringLiteral("extra dienst ") + ToQString(ShiftLetter(*e.shift))
                           : QStringLiteral("extra dienst");
        else if (e.kind == DiaryKind::Leave)
            note = QStringLiteral("verlof");
        else if (e.kind == DiaryKind::Sick)
            note = QStringLiteral("ziek");
        // The other kinds say nothing about the shift and are left out of the summary.
        if (note.isEmpty())
            continue;
        // Searching the list keeps the notes in the order they first appear. A swap to N, a leave
        // and another swap to N give "ruil naar N (2×), verlof".
        const auto seen = std::ranges::find(notes, note, &std::pair<QString, int>::first);
        if (seen != notes.end())
            ++seen->second;
        else
            notes.emplace_back(note, 1);
    }
    QStringList said;
    for (const auto& [note, times] : notes)
        said << (times > 1 ? QStringLiteral("%1 (%2×)").arg(note).arg(times) : note);
    const QString noted = said.join(QStringLiteral(", "));
    if (mine)
        own_->setText(QStringLiteral("Mijn dienst: ") + own
                      + (noted.isEmpty() ? QString() : QStringLiteral("; ") + noted));
    else if (!noted.isEmpty())
        // Without a team the rota's shift is unknown; what the entries say is not.
        own_->setText(QStringLiteral("Kies uw ploeg om uw eigen dienst te zien. Deze dag: ") + noted);
    else
        own_->setText(QStringLiteral("Kies uw ploeg om uw eigen dienst te zien."));

    // The id is taken before clear(), which deletes the items and leaves this pointer dangling.
    // Without a selection it is 0, the id of an entry not yet saved.
    const QTreeWidgetItem* was = list_->currentItem();
    const qint64 selected = was ? was->data(0, Qt::UserRole).toLongLong() : 0;
    list_->clear();
    for (const auto& e : entries_) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, ToQString(DiaryKindName(e.kind)));
        item->setIcon(0, MarkIcon(e.kind)); // the legend of the sheet's marks
        item->setText(1, e.shift ? ToQString(ShiftLetter(*e.shift)) : QString());
        item->setText(2, e.hours ? HoursText(*e.hours) : QString());
        item->setText(3, QString::fromStdString(e.text));
        item->setToolTip(3, QString::fromStdString(e.text));
        item->setData(0, Qt::UserRole, QVariant::fromValue(qint64(e.id)));
    }
    // Stops as soon as a row is current, so the loop does not move a selection once made.
    for (int i = 0; i < list_->topLevelItemCount() && !list_->currentItem(); ++i)
        if (list_->topLevelItem(i)->data(0, Qt::UserRole).toLongLong() == selected)
            list_->setCurrentItem(list_->topLevelItem(i));
    // When the selected entry is gone, for example just deleted, the first row takes over so that
    // the change and delete buttons keep a target.
    if (!list_->currentItem() && list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    problem_->setText(QString::fromStdString(store_.Problem()));
    problem_->setVisible(!store_.Problem().empty());
    // Called directly because the store's state may have changed without the current row changing.
    UpdateButtons();
}

// An absent diary counts as writable, so a first entry can be added. Browsing, the year overview
// and closing stay available whatever the state.
void DayWindow::UpdateButtons()
{
    const bool writable = store_.State() == diary::DiaryState::Absent || store_.State() == diary::DiaryState::Writable;
    add_->setEnabled(writable);
    change_->setEnabled(writable && list_->currentItem());
    delete_->setEnabled(writable && list_->currentItem());
    team_->setEnabled(writable);
    allowance_->setEnabled(writable);
}

// Saves the leave hours once editing ends. The modified flag drives it: while set, Reload() leaves
// the text alone; it is cleared only when the text matches the store or has been saved.
void DayWindow::AllowanceEdited()
{
    if (!allowance_->isModified())
        return;
    const auto now = store_.LeaveAllowance();
    const QString typed = allowance_->text().trimmed();
    // Left as shown (rounded for people), the exact hours stay.
    if (now && typed == QString::fromStdString(PeopleHours(*now))) {
        // Typed back to the stored value: clearing the flag lets later reloads refresh the field
        // again.
        allowance_->setModified(false);
        return;
    }
    std::string why;
    // Success is judged by why and not by hours, so an input that yields no value and no reason is
    // passed on to the store as it is.
    const auto hours = ParseHours(typed.toStdString(), &why, kMaxLeaveAllowanceHours);
    if (!why.empty()) {
        // Nothing typed is lost: the text stays for the user to mend.
        problem_->setText(QStringLiteral("Verlof per jaar: ") + QString::fromStdString(why));
        problem_->show();
        return;
    }
    // On failure the flag stays set, so the text survives a reload and is tried again the next
    // time editing ends.
    if (auto failed = store_.SetLeaveAllowance(hours)) {
        problem_->setText(QString::fromStdString(*failed));
        problem_->show();
        return;
    }
    // Must come before Reload(), which would otherwise skip the field and not show the stored
    // value in its usual form.
    allowance_->setModified(false);
    Reload();
    emit DiaryChanged();
}

void DayWindow::TeamChosen(int index)
{
    // Index 0 is the prompt and stands for no team; index 1 is Teams[0], index 3 is Teams[2].
    if (index <= 0 || index > int(Teams.size()))
        return;
    if (auto why = store_.SetMyTeam(Teams[std::size_t(index - 1)]))
        problem_->setText(QString::fromStdString(*why)), problem_->show();
    Reload();
    emit DiaryChanged();
}

// open() returns at once, so the saving happens later through the callback. The dialog deletes
// itself on closing, and the returned pointer is valid only until then.
EntryDialog* DayWindow::AddEntry()
{
    DiaryEntry blank;
    blank.date = date_;
    blank.kind = DiaryKind::Leave;
    auto* dialog = new EntryDialog(
        blank, [this](DiaryEntry& e) { return store_.Add(e); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        Reload();
        // Reload() keeps the earlier selection; after an addition the last row is selected
        // instead.
        if (list_->topLevelItemCount() > 0)
            list_->setCurrentItem(list_->topLevelItem(list_->topLevelItemCount() - 1));
        emit DiaryChanged();
    });
    dialog->open();
    return dialog;
}

// Gives nullptr when no row is selected or its id is not in entries_.
EntryDialog* DayWindow::ChangeEntry()
{
    const auto* item = list_->currentItem();
    if (!item)
        return nullptr;
    const qint64 id = item->data(0, Qt::UserRole).toLongLong();
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const DiaryEntry& e) { return e.id == id; });
    if (it == entries_.end())
        return nullptr;
    // The dialog copies the entry, so a Reload() that replaces entries_ while it is open does no
    // harm.
    auto* dialog = new EntryDialog(
        *it, [this](DiaryEntry& e) { return store_.Update(e); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        Reload();
        emit DiaryChanged();
    });
    dialog->open();
    return dialog;
}

void DayWindow::DeleteEntry(bool ask)
{
    const auto* item = list_->currentItem();
    // The Delete key gets here without passing through the button, so the button's enabled state
    // is checked as well.
    if (!item || !delete_->isEnabled())
        return;
    // Copied out because the question below runs its own event loop, in which a reload could
    // replace both the row and entries_. After the question only this id is used.
    const qint64 id = item->data(0, Qt::UserRole).toLongLong();
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const DiaryEntry& e) { return e.id == id; });
    if (it == entries_.end())
        return;
    // "No" is the default button, so a stray Enter keeps the entry.
    if (ask
        && QMessageBox::question(this, QStringLiteral("Verwijderen"),
                                 QStringLiteral("Deze regel uit het dagboek verwijderen?\n\n") + DiaryEntryLine(*it),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    // When the store refuses, the list and selection stay as they are and DiaryChanged is not
    // sent.
    if (auto why = store_.Remove(id)) {
        problem_->setText(QString::fromStdString(*why));
        problem_->show();
        return;
    }
    Reload();
    emit DiaryChanged();
}

} // namespace wd
