/*
 * Titles the print dialog and keeps a reference to the state.
 */
#include "Afdr.h"

namespace wd {

TPrnDlg::TPrnDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setWindowTitle(QStringLiteral("Kalender Afdrukken"));
}

} // namespace wd
