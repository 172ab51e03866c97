// Placeholder until the print job is built: the command does nothing yet.
#include "PrintCommand.h"

namespace wd {

void RunPrintCommand(TScherm&) {}

} // namespace wd
