#pragma once
// Subcommands of wendeldag-cli. Each takes its own arguments (the subcommand's name first)
// and returns the exit status: 0 done, 2 bad input or output that could not be written.
#include <QStringList>
#include <optional>

class QCommandLineParser;
class QCommandLineOption;

namespace wd {
struct ViewState;
}

namespace wd::cli {

int Days(const QStringList& args);
int Render(const QStringList& args);
int Print(const QStringList& args);
int Ics(const QStringList& args);
// diary list | export | import; exit status 1 when the diary cannot be read or written.
int Diary(const QStringList& args);

// Writes "wendeldag-cli: <message>" as one line to standard error and returns 2.
int Fail(const QString& message);

// Parses the options of a subcommand that takes no positional arguments. Returns the exit
// status when the command is already done: help shown (0) or bad arguments (2).
std::optional<int> ParseOptions(QCommandLineParser& parser, const QStringList& args);

// Sets the view from a --month option (the current month when it is not given). A sheet can
// show February 0001 to November 9999 only; returns the exit status for a bad month.
std::optional<int> TakeMonth(const QCommandLineParser& parser, const QCommandLineOption& month, ViewState& view);

} // namespace wd::cli
