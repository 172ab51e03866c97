#pragma once
// "Synchroniseren…": sets the calendar sync up (server, user, password, which calendar and what
// it holds), runs a sync with a progress dialog that can be cancelled, and shows how the last one
// ended. Everything goes over the network without waiting in the event loop, so the calendar
// stays usable, whatever the server does. Nothing is written before the user saves a set-up.
#include "sync/dav_client.h"
#include "sync/discovery.h"
#include "sync/settings.h"
#include "sync/syncer.h"

#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <filesystem>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimer;

namespace wd {

class SyncWindow : public QDialog {
    Q_OBJECT
public:
    SyncWindow(std::filesystem::path diary, QWidget* parent = nullptr);
    ~SyncWindow() override;

    // Shows the set-up when there is none yet, else the last result.
    void Open();
    // Runs a sync of the saved set-up now.
    void SyncNow();
    // After a saved diary change: a sync in a few seconds, without a dialog and without asking
    // for the password (only when the secret store or this session knows it). Changes that come
    // while one runs are taken by one more run.
    void SyncSoon();
    bool Syncing() const { return syncer_ != nullptr; }

    // For the tests.
    QLineEdit* serverEdit() const { return server_; }
    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passwordEdit() const { return password_; }
    QComboBox* calendarBox() const { return calendars_; }
    QPushButton* findButton() const { return find_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* syncButton() const { return syncNow_; }
    QLabel* resultLabel() const { return result_; }
    QProgressDialog* progress() const { return progress_; }

signals:
    void Finished();

private:
    void ShowSetup();
    void ShowSummary();
    void Find();
    void Found();
    void Save();
    void Saved();
    void Ran();
    sync::Account AccountFromForm() const;
    std::optional<QString> PasswordFor(const sync::SyncSettings& s, bool ask = true);
    void Run(const QString& password, bool quiet);

    std::filesystem::path diary_;
    std::filesystem::path settingsPath_;
    sync::SyncSettings settings_;
    bool setUp_ = false;

    QStackedWidget* pages_;
    // Set-up.
    QLineEdit* server_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* find_;
    QComboBox* calendars_;
    QRadioButton* mine_;
    QRadioButton* team_;
    QComboBox* teamBox_;
    QSpinBox* back_;
    QSpinBox* ahead_;
    QCheckBox* pin_;
    QLabel* setupMessage_;
    QPushButton* save_;
    // Summary.
    QLabel* where_;
    QLabel* result_;
    QPushButton* syncNow_;
    QPushButton* change_;

    QPointer<sync::Discovery> discovery_;
    QPointer<sync::Syncer> syncer_;
    QPointer<QProgressDialog> progress_;
    QByteArray offeredPin_;
    QString sessionPassword_; // asked this session where there is no secret store
    QTimer* soon_;
    bool again_ = false; // a diary change came during a run
};

} // namespace wd
