#pragma once
// The print dialog "Kalender Afdrukken" (filled in with the print job).
#include "AppState.h"

#include <QDialog>

namespace wd {

class TPrnDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPrnDlg(AppState& state, QWidget* parent = nullptr);

private:
    AppState& state_;
};

} // namespace wd
