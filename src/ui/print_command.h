#pragma once
// The print command of the main window ("Afdrukken" in both menus, Ctrl+P).
namespace wd {

class TScherm;

void RunPrintCommand(TScherm& scherm);

} // namespace wd
