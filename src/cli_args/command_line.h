#pragma once
// What every subcommand of wendeldag-cli shares: the option parser with its Dutch help and
// errors, the messages and exit statuses, the options several subcommands take (--month,
// --team, --output) and the writing of the output.
//
// A subcommand runs parse -> check -> run -> write:
//   CommandLine cl("render", "[opties]", "Tekent ...");
//   AddMonth(cl, "..."); AddOutput(cl, "het PNG-bestand");
//   if (const auto done = cl.Parse(args)) return *done;        // help, or bad arguments
//   const auto month = TakeMonth(cl); if (!month) return kExitBadArguments;
//   ... make the bytes ...
//   return WriteOutput(path, bytes);                             // 0, or 1 with the message
#include "args.h"
#include "rules/roster.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace wd::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;      // something failed while running (writing, printing)
inline constexpr int kExitBadArguments = 2; // the command line asks for something impossible

// The program's name in messages and help.
inline constexpr const char* kProgram = "wendeldag-cli";

// "'text'" with control characters shown escaped, for echoing what the user typed.
QString Quoted(const QString& text);

// One line "wendeldag-cli: <message>" on standard error; returns kExitBadArguments.
int BadArguments(const QString& message);
// The same for a failure while running; returns kExitFailure.
int Failed(const QString& message);
// "wendeldag-cli: waarschuwing: <message>" on standard error.
void Warn(const QString& message);

struct Option {
    QString name;        // long name, without "--"
    QString valueName;   // shown in the help; empty for a switch without a value
    QString description; // Dutch, one sentence or a few
    QChar shortName = {};
};

// The options and operands of one subcommand. Knows --help (-h) itself. Options take their
// value as "--name VALUE" or "--name=VALUE" ("-o VALUE" or "-oVALUE" for a short name); "--"
// ends the options. An option given twice takes its last value.
class CommandLine {
public:
    // operands as the help's usage line shows them: "[opties]" or "VAN TOT".
    CommandLine(QString command, QString operands, QString description);

    void Add(Option option);
    // An operand for the help's list (the count is checked by the subcommand).
    void AddOperand(QString name, QString description);
    // The whole help text in Dutch, from "Gebruik: wendeldag-cli <command> ..." on.
    QString Help() const;

    // nullopt: go on. Otherwise the exit status: 0 after printing the help, 2 after the
    // message for a bad argument.
    std::optional<int> Parse(const QStringList& args);

    const QString& Command() const { return command_; }
    bool IsSet(const QString& name) const;
    QString Value(const QString& name) const; // empty when not given
    const QStringList& Operands() const { return operands_; }

private:
    const Option* Find(QStringView name, bool shortName) const;

    QString command_;
    QString operandsUsage_;
    QString description_;
    std::vector<Option> options_;
    std::vector<std::pair<QString, QString>> operandHelp_;
    std::vector<std::pair<QString, QString>> given_; // option name, value
    QStringList operands_;
};

// The checks of a call that the subcommands share. nullopt: go on. Otherwise the message is out
// and the result is kExitBadArguments.
// "<command> verwacht geen losse argumenten: '<the first>'" for a call with operands.
std::optional<int> NoOperands(const CommandLine& cl);
// "<command> mist --<name> (zie wendeldag-cli <command> --help)" for the first option of `names`
// the call leaves out.
std::optional<int> MissingOption(const CommandLine& cl, std::initializer_list<const char*> names);

// --- Options several subcommands share. Each Take* prints the message for a bad value and
// returns nullopt; the subcommand then returns kExitBadArguments.

void AddMonth(CommandLine& cl, const QString& what);
// --month JJJJ-MM: a month a sheet can show (February 0001 to November 9999); the current
// month when the option is not given.
std::optional<YearMonth> TakeMonth(const CommandLine& cl);

// What an option that may be left out gave: refused (its value was bad: the message is out and
// the command ends with status 2), else its value, or none when it was left out.
template <typename T> struct OptionResult {
    bool refused = false;
    std::optional<T> value;
    static OptionResult Refused() { return {true, std::nullopt}; }
};

void AddTeam(CommandLine& cl, const QString& what);
// --team PLOEG; no value when not given.
OptionResult<Team> TakeTeam(const CommandLine& cl);
// The team names in the menus' order: "rood, wit, geel, groen, blauw".
QString TeamNames(const QString& lastJoin = QStringLiteral(", "));

// --name N: a whole number in [min, max], written as plain decimal digits (no sign, blank or
// leading zero); `fallback` when not given.
std::optional<int> TakeInteger(const CommandLine& cl, const QString& name, int min, int max, int fallback);

// --NAME JJJJ-MM-DD: a date from 0001-01-01 to 9999-12-31; `fallback` when not given (a
// subcommand whose date is required checks IsSet first).
std::optional<Date> TakeDate(const CommandLine& cl, const QString& name, std::optional<Date> fallback = std::nullopt);

// --from VAN and --to TOT, a period's first and last date (read with TakeDate); what they mean
// is the subcommand's.
void AddPeriod(CommandLine& cl, const QString& fromWhat, const QString& toWhat);

// --alarm MINUTEN, a reminder before each shift.
void AddAlarm(CommandLine& cl);
// --alarm: 0 to ical::kMaxAlarmMinutes; none when not given.
OptionResult<std::chrono::minutes> TakeAlarm(const CommandLine& cl);

void AddOutput(CommandLine& cl, const QString& what);
// -o/--output BESTAND, required; "-" is standard output.
std::optional<QString> TakeOutput(const CommandLine& cl);

// Writes the bytes to the output as the safe writer does; kExitOk, or kExitFailure after the
// one-line message.
int WriteOutput(const QString& path, std::string_view bytes);

} // namespace wd::cli
