// The print command from the main window: dialog, PDF printer, restored window, deferred midnight.
#include "print/print_job.h"
#include "ui/afdr.h"
#include "ui/kal.h"
#include "window_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <iostream>
#include <sys/mount.h>
#include <unistd.h>

namespace wd {
namespace {

class PrintCommandTest : public test::WindowTest {
protected:
    QTemporaryDir dir;
    QString target;
    TPrnDlg* dlg = nullptr;

    void SetUp() override
    {
        WindowTest::SetUp();
        target = dir.filePath("uit.pdf");
        // The printer-setup dialog, answered at once: print to a PDF file.
        dlg = new TPrnDlg(state, scherm.get(), [this](QPrinter& p, QWidget*) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(target);
            return true;
        });
        scherm->setPrintDialog(dlg);
    }

    void PrintLayout(int layout)
    {
        QTimer::singleShot(0, dlg, [this, layout] {
            dlg->RadioGroup1()->SetItemIndex(layout - 1);
            dlg->PrnBtn()->click();
        });
        scherm->miAfdrukkenClick();
    }
};

TEST_F(PrintCommandTest, PrintsAndRestoresTheWindow)
{
    SetView(2026, 12);
    const Qt::CursorShape cursor = scherm->cursor().shape();
    PrintLayout(4);
    EXPECT_GT(QFileInfo(target).size(), 0);
    EXPECT_EQ(Year(), 2026);
    EXPECT_EQ(Month(), 12u);
    EXPECT_EQ(scherm->windowTitle(), TScherm::applicationTitle());
    EXPECT_EQ(scherm->cursor().shape(), cursor);
    EXPECT_FALSE(state.PrintJobInProgress);
    EXPECT_FALSE(state.sheet.CreditLine || state.sheet.SeparatorLine || state.sheet.MonoCodes);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(state.sheet.SheetMode, 4);
}

// A team picked in the dialog by its name is the team on paper: the page's footer, read back
// from the PDF, names it.
TEST_F(PrintCommandTest, TheTeamChosenByNameIsTheTeamPrinted)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    SetView(2026, 12);
    for (const Team& team : Teams) {
        const QString name = QString::fromUtf8(team.name.data(), qsizetype(team.name.size()));
        SCOPED_TRACE(name.toStdString());
        QFile::remove(target);
        QTimer::singleShot(0, dlg, [this, name] {
            dlg->TextBtn()->setChecked(true);
            dlg->RadioGroup2()->SetItemIndex(int(dlg->RadioGroup2()->Items().indexOf(name)));
            dlg->RadioGroup1()->SetItemIndex(0);
            dlg->PrnBtn()->click();
        });
        scherm->miAfdrukkenClick();
        QProcess text;
        text.start("pdftotext", {target, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(printed.contains("Rooster voor " + name)) << printed.toStdString();
        for (const Team& other : Teams) {
            if (other.name != team.name) {
                EXPECT_FALSE(printed.contains("Rooster voor "
                                              + QString::fromUtf8(other.name.data(), qsizetype(other.name.size()))));
            }
        }
    }
}

TEST_F(PrintCommandTest, CancelPrintsNothing)
{
    QTimer::singleShot(0, dlg, [this] { dlg->CancelBtn()->click(); });
    scherm->miAfdrukkenClick();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PrintCommandTest, UnwritableTargetIsReported)
{
    target = dir.filePath("geen/map/uit.pdf");
    SetView(2026, 12);
    PrintLayout(1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Fout");
    EXPECT_EQ(Month(), 12u);
    EXPECT_FALSE(state.PrintJobInProgress);
    EXPECT_EQ(scherm->windowTitle(), TScherm::applicationTitle());
}

// Print to file where the file cannot be written: the error box names the file and the reason,
// an existing PDF stays as it was and nothing is left beside it.
TEST_F(PrintCommandTest, FileThatCannotBeWrittenGivesTheErrorBoxAndKeepsTheOldFile)
{
    struct Case {
        const char* what;
        QString folder;
        const char* reason;
        bool needsPrivateMounts;
    };
    // The tiny and the read-only file systems are mounted by the test itself, which ctest runs
    // in a private mount namespace when it runs as root.
    const bool privateMounts = qEnvironmentVariableIsSet("WD_PRIVATE_MOUNTS") && ::geteuid() == 0;
    const Case cases[] = {
        {"missing folder", dir.filePath("geen/map"), "de map bestaat niet", false},
        {"full disk", dir.filePath("klein"), "de schijf is vol", true},
        {"read-only file system", dir.filePath("ro"), "het bestandssysteem is alleen-lezen", true},
    };
    if (privateMounts) {
        for (const char* sub : {"klein", "ro"})
            ASSERT_TRUE(QDir(dir.path()).mkdir(sub));
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(dir.filePath("klein")).constData(), "tmpfs", 0, "size=8k"), 0);
        QFile old(dir.filePath("klein/uit.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("%PDF- de vorige afdruk");
        old.close();
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(dir.filePath("ro")).constData(), "tmpfs", MS_RDONLY, ""), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsPrivateMounts && !privateMounts) {
            std::cout << "[  SKIPPED ] " << c.what << ": needs root in a private mount namespace\n";
            continue;
        }
        dialogs.shown.clear();
        target = c.folder + "/uit.pdf";
        const QStringList before = QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        SetView(2026, 12);
        PrintLayout(7);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, "Fout");
        EXPECT_EQ(dialogs.shown[0].text,
                  QStringLiteral("De afdruk kon niet naar printer %1 worden gestuurd.\n"
                                 "(het bestand %1 kan niet worden geschreven: %2)")
                      .arg(target, QString::fromUtf8(c.reason)));
        EXPECT_EQ(QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        if (QFileInfo::exists(target)) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "%PDF- de vorige afdruk");
        }
        EXPECT_FALSE(state.PrintJobInProgress);
        EXPECT_EQ(scherm->windowTitle(), TScherm::applicationTitle());
        // The printer keeps the file the user chose for the next job.
        EXPECT_EQ(dlg->Printer().outputFileName(), target);
    }
}

TEST_F(PrintCommandTest, MidnightDuringTheJobMovesTheViewAfterIt)
{
    SetView(2026, 12);
    // The date turns during the job, before the window's clock has ticked.
    QTimer::singleShot(0, dlg, [this] {
        clock.Set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5)));
        dlg->RadioGroup1()->SetItemIndex(0);
        dlg->PrnBtn()->click();
    });
    scherm->miAfdrukkenClick();
    // The job put December back, then let the clock make its held-back move to January at once.
    EXPECT_EQ(Year(), 2027);
    EXPECT_EQ(Month(), 1u);
}

} // namespace
} // namespace wd
