#pragma once
// The subcommands of wendeldag-cli. Each takes its own arguments (after the subcommand's name)
// and returns the exit status (see command_line.h).
#include <QStringList>

namespace wd::cli {

int Days(const QStringList& args);
int Render(const QStringList& args);
int Print(const QStringList& args);
int Ics(const QStringList& args);
int Stats(const QStringList& args);
// diary list | export | import; exit status 1 when the diary cannot be read or written.
int Diary(const QStringList& args);
// sync [setup | calendars | status | forget]: the CalDAV calendar kept equal to the shifts.
int Sync(const QStringList& args);

} // namespace wd::cli
