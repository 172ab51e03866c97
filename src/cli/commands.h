#pragma once
// Subcommands of wendeldag-cli. Each takes its own arguments (the subcommand's name first)
// and returns the exit status: 0 done, 2 bad input or output that could not be written.
#include <QStringList>

namespace wd::cli {

int Days(const QStringList& args);
int Render(const QStringList& args);
int Print(const QStringList& args);
int Ics(const QStringList& args);

// Writes "wendeldag-cli: <message>" as one line to standard error and returns 2.
int Fail(const QString& message);

} // namespace wd::cli
