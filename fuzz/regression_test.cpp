// Runs every fuzz target over its seed inputs and over the inputs that once broke it
// (fuzz/corpus/<target>/ and fuzz/regressions/<target>/), in every build, compiler or not.
#include "check.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace wd::fuzz {
void Failure(const char* what, const char* file, int line)
{
    ADD_FAILURE_AT(file, line) << "property failed: " << what;
}
} // namespace wd::fuzz

namespace {

using Target = int (*)(const std::uint8_t*, std::size_t);

int RunAll(const char* name, Target target)
{
    int count = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(WD_SOURCE_DIR "/fuzz/%1/%2").arg(kind, name));
        for (const QString& file : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(file));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            const QByteArray bytes = f.readAll();
            SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(kind, name, file).toStdString());
            target(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
            ++count;
        }
    }
    return count;
}

} // namespace

TEST(FuzzRegression, YearAnswer)
{
    EXPECT_GT(RunAll("year_answer", wd::fuzz::YearAnswer), 0);
}
TEST(FuzzRegression, CliArgs)
{
    EXPECT_GT(RunAll("cli_args", wd::fuzz::CliArgs), 0);
}
TEST(FuzzRegression, Ical)
{
    EXPECT_GT(RunAll("ical", wd::fuzz::Ical), 0);
}
