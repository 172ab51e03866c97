// The print command from the main window: dialog, PDF printer, restored window, deferred midnight.
#include "window_fixture.h"
#include "ui/afdr.h"
#include "ui/kal.h"
#include "print/print_job.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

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
            dlg->RadioGroup1->SetItemIndex(layout - 1);
            dlg->PrnBtn->click();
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

TEST_F(PrintCommandTest, CancelPrintsNothing)
{
    QTimer::singleShot(0, dlg, [this] { dlg->CancelBtn->click(); });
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

TEST_F(PrintCommandTest, MidnightDuringTheJobMovesTheViewAfterIt)
{
    SetView(2026, 12);
    // The date turns during the job, before the window's clock has ticked.
    QTimer::singleShot(0, dlg, [this] {
        clock.Set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5)));
        dlg->RadioGroup1->SetItemIndex(0);
        dlg->PrnBtn->click();
    });
    scherm->miAfdrukkenClick();
    // The job put December back, then let the clock make its held-back move to January at once.
    EXPECT_EQ(Year(), 2027);
    EXPECT_EQ(Month(), 1u);
}

} // namespace
} // namespace wd
