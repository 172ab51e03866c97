#pragma once
// Runs the built wendeldag-cli and collects its output.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct CliResult {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

inline QString CliPath()
{
    return QStringLiteral(WD_BIN_DIR "/wendeldag-cli");
}

// Runs a program in the given environment; status -1 when it crashed or did not end in time.
inline CliResult RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                            int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    CliResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline CliResult RunCli(const QStringList& args, int timeoutMs = 120000)
{
    return RunProgram(CliPath(), args, QProcessEnvironment::systemEnvironment(), timeoutMs);
}
