#pragma once
// The day window of the user's own diary: the date, the day's shifts with their teams, the
// label, the user's own shift and the day's entries, with buttons to add, change and delete.
#include "diary/diary_store.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace wd {

// Edits one entry. Save is asked on OK; when it gives a reason the dialog stays open with
// everything typed in it and shows the reason.
class EntryDialog : public QDialog {
    Q_OBJECT
public:
    using Save = std::function<std::optional<std::string>(DiaryEntry&)>;
    EntryDialog(const DiaryEntry& entry, Save save, QWidget* parent = nullptr);

    DiaryEntry entry() const;
    QComboBox* kindBox() const { return kind_; }
    QComboBox* shiftBox() const { return shift_; }
    QLineEdit* hoursEdit() const { return hours_; }
    QPlainTextEdit* textEdit() const { return text_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* countLabel() const { return count_; }

    void accept() override;

private:
    void KindChanged();
    void TextChanged();
    // Why the input cannot be kept as it stands (hours, text); nullopt when it can.
    std::optional<std::string> Problem() const;
    void CheckAgain();

    DiaryEntry base_;
    Save save_;
    QComboBox* kind_;
    QComboBox* shift_;
    QLineEdit* hours_;
    QPlainTextEdit* text_;
    QLabel* count_;
    QLabel* error_;
};

class DayWindow : public QDialog {
    Q_OBJECT
public:
    DayWindow(diary::DiaryStore& store, Date date, QWidget* parent = nullptr);

    Date date() const { return date_; }
    void ShowDate(Date date);
    QTreeWidget* entryList() const { return list_; }
    QComboBox* teamBox() const { return team_; }
    QLineEdit* allowanceField() const { return allowance_; }
    QLabel* ownShiftLabel() const { return own_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* overviewButton() const { return overview_; }

    // The editor for a new entry or the selected one; shown, not yet accepted (for tests and
    // the buttons alike).
    EntryDialog* AddEntry();
    EntryDialog* ChangeEntry();
    // Deletes the selected entry after asking; ask = false skips the question.
    void DeleteEntry(bool ask = true);

    // Reads the day again from the diary (changed by this window or another program),
    // keeping the selected entry selected.
    void Reload();

signals:
    // An entry or the team was saved: the sheet's marks may have changed.
    void DiaryChanged();
    // "Jaaroverzicht": the worker's own year of the date shown.
    void OverviewRequested();

private:
    void TeamChosen(int index);
    void AllowanceEdited();
    void UpdateButtons();

    diary::DiaryStore& store_;
    Date date_;
    std::vector<DiaryEntry> entries_;
    QLabel* shifts_;
    QLabel* label_;
    QComboBox* team_;
    QLineEdit* allowance_; // hours of leave per year
    QLabel* own_;
    QTreeWidget* list_;
    QLabel* problem_;
    QPushButton* add_;
    QPushButton* change_;
    QPushButton* delete_;
    QPushButton* overview_;
};

} // namespace wd
