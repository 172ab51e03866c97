// The diary in the main window: no file, no change; marks, tooltip, day window, keyboard.
#include "diary/diary_csv.h"
#include "sheet_qt/qt_canvas.h"
#include "support/run_cli.h"
#include "ui/day_window.h"
#include "ui/diary_part.h"
#include "window_fixture.h"
#include "window_rules/day_details.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeWidget>
#include <fstream>
#include <iterator>
#include <set>

namespace wd::test {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DiaryWindowTest : public WindowTest {
protected:
    QTemporaryDir dir;
    fs::path file() const { return fs::path(dir.path().toStdString()) / "wendeldag" / "dagboek.sqlite"; }

    // The client point in the middle of a date's cell on the shown sheet.
    QPoint CellPoint(Date date)
    {
        QWidget* v = scherm->sheetView();
        for (int y = 0; y < v->height(); y += 3)
            for (int x = 0; x < v->width(); x += 3)
                if (const auto hit = DayCellAt(x, y, v->width(), v->height(), Year(), Month());
                    hit && hit->date == date)
                    return QPoint((hit->area.Left + hit->area.Right) / 2, (hit->area.Top + hit->area.Bottom) / 2);
        return {};
    }

    // The diary of the file joins the window, as at start-up.
    DiaryPart& Join(const fs::path& path)
    {
        auto* part = new DiaryPart(path, scherm.get());
        scherm->SetDiary(part);
        return *part;
    }

    void Repaint()
    {
        scherm->Refresh();
        QCoreApplication::processEvents();
    }
};

const Date kToday = MakeDate(2026, 12, 15);

} // namespace

// No diary file: the same sheet to the pixel, no folder or file made, no message.
TEST_F(DiaryWindowTest, WithoutADiaryFileNothingChanges)
{
    for (auto [y, m] : {std::pair{2026, 12u}, std::pair{2000, 1u}}) {
        SetView(y, m);
        Repaint();
        const QImage before = scherm->sheetImage().copy();
        auto view = std::make_unique<DiaryPart>(file());
        scherm->SetDiary(view.get());
        Repaint();
        EXPECT_TRUE(scherm->sheetImage() == before);
        EXPECT_EQ(scherm->WordsOfDay(kToday).Text(), DayDetailsText(kToday));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

// A double click on a day opens its window; an entry saved there marks the day on the sheet and
// in its tooltip, and the text comes back exactly, markup and all.
TEST_F(DiaryWindowTest, DoubleClickDayWindowAddEntryAndMark)
{
    SetView(2026, 12);
    Repaint();
    DiaryPart& view = Join(file());
    Repaint();
    const QImage unmarked = scherm->sheetImage().copy();

    const Date day = MakeDate(2026, 12, 24);
    QTest::mouseDClick(scherm->sheetView(), Qt::LeftButton, {}, CellPoint(day));
    DayWindow* w = scherm->dayWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->date(), day);
    EXPECT_EQ(w->windowTitle(), "donderdag 24 december 2026");
    EXPECT_FALSE(fs::exists(file().parent_path()));

    // Mijn ploeg: chosen here, kept with the first entry.
    w->teamBox()->setCurrentIndex(w->teamBox()->findText("groen"));
    emit w->teamBox()->activated(w->teamBox()->currentIndex());
    const DayRoster r = RosterForDate(day);
    const char* own = r.Morning == clGreen ? "O (ochtend)"
        : r.Afternoon == clGreen           ? "M (middag)"
        : r.Night == clGreen               ? "N (nacht)"
                                           : "vrij";
    EXPECT_TRUE(w->ownShiftLabel()->text().contains(own)) << w->ownShiftLabel()->text().toStdString();

    const std::string hostile = "<b>vet</b> '; DROP TABLE entry; -- \"x\"\ttab";
    EntryDialog* d = w->AddEntry();
    d->kindBox()->setCurrentIndex(d->kindBox()->findText("Ruil"));
    d->shiftBox()->setCurrentIndex(3); // N
    d->hoursEdit()->setText("7,5");
    d->textEdit()->setPlainText(QString::fromStdString(hostile));
    d->accept();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fs::exists(file()));
    ASSERT_EQ(w->entryList()->topLevelItemCount(), 1);
    EXPECT_EQ(w->entryList()->topLevelItem(0)->text(0), "Ruil");
    EXPECT_EQ(w->entryList()->topLevelItem(0)->text(1), "N");
    EXPECT_EQ(w->entryList()->topLevelItem(0)->text(2), "7,5");
    EXPECT_EQ(w->entryList()->topLevelItem(0)->text(3).toStdString(), hostile);
    EXPECT_TRUE(w->ownShiftLabel()->text().contains("ruil naar N"));
    const auto stored = view.store().Entries(day, day);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, hostile);
    EXPECT_EQ(stored[0].hours, 7.5);
    EXPECT_EQ(view.store().MyTeam()->name, "groen");

    // The sheet now differs, and only in the cell of that day.
    QCoreApplication::processEvents();
    const QImage marked = scherm->sheetImage();
    ASSERT_FALSE(marked == unmarked);
    const auto hit = DayCellAt(CellPoint(day).x(), CellPoint(day).y(), marked.width(), marked.height(), 2026, 12);
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) != unmarked.pixel(x, y)) {
                ASSERT_TRUE(x >= hit->area.Left && x < hit->area.Right && y >= hit->area.Top && y < hit->area.Bottom)
                    << x << "," << y;
                EXPECT_EQ(marked.pixel(x, y), ToQColor(DiaryMarkColour(DiaryKind::Swap)).rgb());
            }
    const DayWords words = scherm->WordsOfDay(day);
    ASSERT_EQ(words.entries.size(), 1u);
    EXPECT_EQ(words.entries[0].first, DiaryKind::Swap);
    EXPECT_TRUE(words.entries[0].second.startsWith("Ruil, dienst N, 7,5 uur: <b>vet</b>"));
    EXPECT_EQ(words.Text(), DayDetailsText(day) + "\n" + words.entries[0].second);
    // The tooltip: the same words, the entry after a square in its mark's colour, its markup
    // shown as typed.
    const QPoint at = CellPoint(day);
    QHelpEvent help(QEvent::ToolTip, at, scherm->sheetView()->mapToGlobal(at));
    QApplication::sendEvent(scherm->sheetView(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    const QString tip = QToolTip::text();
    EXPECT_TRUE(tip.contains(ToQColor(DiaryMarkColour(DiaryKind::Swap)).name() + "'>&#x25A0;")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("&lt;b&gt;vet&lt;/b&gt;")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("donderdag 24 december 2026<br>")) << tip.toStdString();

    // Change, then delete: the mark goes again.
    w->entryList()->setCurrentItem(w->entryList()->topLevelItem(0));
    d = w->ChangeEntry();
    ASSERT_TRUE(d);
    d->kindBox()->setCurrentIndex(d->kindBox()->findText("Notitie"));
    d->accept();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.store().Entries(day, day).at(0).kind, DiaryKind::Note);
    EXPECT_FALSE(view.store().Entries(day, day).at(0).shift); // a note names no shift
    w->DeleteEntry(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.store().Entries(day, day).empty());
    EXPECT_TRUE(scherm->sheetImage() == unmarked);
    w->close();
}

// A save that fails keeps the dialog open with everything typed in it, and says why.
TEST_F(DiaryWindowTest, FailedSaveKeepsTheEntryInTheDialog)
{
    std::ofstream(dir.filePath("wendeldag").toStdString()) << "een bestand waar de map moet komen";
    Join(file());
    DayWindow* w = scherm->OpenDayWindow(kToday);
    EntryDialog* d = w->AddEntry();
    d->textEdit()->setPlainText("tandarts om 9 uur");
    d->hoursEdit()->setText("2");
    d->accept();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->errorLabel()->isVisible());
    EXPECT_TRUE(d->errorLabel()->text().contains("kan niet worden gemaakt")) << d->errorLabel()->text().toStdString();
    EXPECT_EQ(d->textEdit()->toPlainText(), "tandarts om 9 uur");
    EXPECT_EQ(d->hoursEdit()->text(), "2");
    // A bad number of hours is refused before anything is saved.
    d->hoursEdit()->setText("25");
    d->accept();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->errorLabel()->text().contains("0 tot 24"));
    d->reject();
    w->close();
}

// "Verlof per jaar" in the day window: saved when typed, refused with a message (the text kept)
// when it is no number of hours, kept exact when left as shown, taken away when emptied.
TEST_F(DiaryWindowTest, LeaveAllowanceIsADiarySetting)
{
    DiaryPart& part = Join(file());
    DayWindow* w = scherm->OpenDayWindow(kToday);
    QLineEdit* field = w->allowanceField();
    const auto type = [&](const QString& text) {
        field->setText(text);
        field->setModified(true);
        emit field->editingFinished();
    };
    type("9000");
    EXPECT_EQ(part.store().LeaveAllowance(), std::nullopt);
    EXPECT_EQ(field->text(), "9000");
    EXPECT_TRUE(w->findChildren<QLabel*>().size() > 0);
    bool said = false;
    for (QLabel* l : w->findChildren<QLabel*>())
        said = said || (l->isVisibleTo(w) && l->text().contains("0 tot 8784"));
    EXPECT_TRUE(said);
    // Written with the first entry, like the team.
    type("187,123456789");
    DiaryEntry e{0, kToday, DiaryKind::Note, {}, {}, "eerst"};
    ASSERT_FALSE(part.store().Add(e));
    EXPECT_EQ(diary::DiaryStore(file()).LeaveAllowance(), 187.123456789);
    w->Reload();
    EXPECT_EQ(field->text(), "187,12");
    type("187,12");
    EXPECT_EQ(diary::DiaryStore(file()).LeaveAllowance(), 187.123456789) << "left as shown, the exact hours stay";
    type("");
    EXPECT_EQ(diary::DiaryStore(file()).LeaveAllowance(), std::nullopt);
    w->close();
}

// Enter opens today's day when the month shown holds today, else the 1st of that month; the
// window's own key handling still sees the key.
TEST_F(DiaryWindowTest, EnterOpensTheDayWindow)
{
    Join(file());
    SetView(2026, 12);
    state.flags.MonthForward = true;
    QTest::keyClick(scherm.get(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(scherm->dayWindow());
    EXPECT_EQ(scherm->dayWindow()->date(), kToday);
    EXPECT_FALSE(state.flags.MonthForward); // Enter clears the step flags like any other key
    scherm->dayWindow()->close();
    QCoreApplication::processEvents();

    SetView(2027, 3);
    QTest::keyClick(scherm.get(), Qt::Key_Enter);
    QCoreApplication::processEvents();
    ASSERT_TRUE(scherm->dayWindow());
    EXPECT_EQ(scherm->dayWindow()->date(), MakeDate(2027, 3, 1));
}

// Made ready out of sight, the day window makes no window; opened (also for another day than it
// was made for) it stands where, as large as, and shows to the pixel what one made then shows.
TEST_F(DiaryWindowTest, MadeReadyTheDayWindowOpensAsOneMadeThen)
{
    Join(file());
    SetView(2026, 12);
    const auto onScreen = [](DayWindow* w) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        return std::pair(w->geometry(), w->screen()->grabWindow(w->winId()).toImage());
    };
    for (const Date day : {kToday, MakeDate(2026, 12, 25)}) {
        SCOPED_TRACE(day.time_since_epoch().count());
        scherm->PrepareWindows();
        DayWindow* ready = scherm->dayWindow();
        ASSERT_TRUE(ready);
        EXPECT_FALSE(ready->isVisible());
        EXPECT_EQ(ready->windowHandle(), nullptr);
        ASSERT_EQ(scherm->OpenDayWindow(day), ready);
        const auto shown = onScreen(ready);
        ready->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(scherm->dayWindow());
        DayWindow* fresh = scherm->OpenDayWindow(day);
        const auto made = onScreen(fresh);
        EXPECT_EQ(shown.first, made.first);
        EXPECT_TRUE(shown.second == made.second);
        fresh->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A file the diary cannot use: one message, the file untouched, the window without marks.
TEST_F(DiaryWindowTest, BadFileOneMessageAndUntouched)
{
    fs::create_directories(file().parent_path());
    std::ofstream(file()) << std::string(4096, '\0');
    const std::string before = Bytes(file());
    SetView(2026, 12);
    Repaint();
    const QImage plain = scherm->sheetImage().copy();
    DiaryPart& view = Join(file());
    QCoreApplication::processEvents();
    view.Look(); // a second look says nothing new
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Dagboek");
    EXPECT_TRUE(dialogs.shown[0].text.contains(QString::fromStdString(file().string())));
    Repaint();
    EXPECT_TRUE(scherm->sheetImage() == plain);
    DayWindow* w = scherm->OpenDayWindow(kToday);
    EXPECT_FALSE(w->addButton()->isEnabled());
    EXPECT_EQ(Bytes(file()), before);
    w->close();
}

// A diary with a damaged page looks sound to the quick look before the first paint; the first
// look after it reads every page, says so once, and nothing is written or made beside the file.
TEST_F(DiaryWindowTest, DamagedPageIsSaidAfterTheFirstPaint)
{
    {
        diary::DiaryStore store(file());
        std::vector<DiaryEntry> many;
        for (int i = 0; i < 2000; ++i) {
            DiaryEntry e;
            e.date = kToday + std::chrono::days{i % 300};
            e.kind = DiaryKind::Note;
            e.text = "notitie " + std::to_string(i);
            many.push_back(e);
        }
        ASSERT_FALSE(store.Import(many).error);
    }
    std::string bytes = Bytes(file());
    for (std::size_t i = 4096 * 3; i < 4096 * 4 && i < bytes.size(); ++i)
        bytes[i] = char(0xA5);
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes;
    SetView(2026, 12);
    DiaryPart& view = Join(file());
    Repaint();
    EXPECT_TRUE(dialogs.shown.empty());
    view.Look();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("beschadigd")) << dialogs.shown[0].text.toStdString();
    view.Look();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    DayWindow* w = scherm->OpenDayWindow(kToday);
    EXPECT_FALSE(w->addButton()->isEnabled());
    w->close();
    EXPECT_EQ(Bytes(file()), bytes);
    std::vector<std::string> names;
    for (const auto& p : fs::directory_iterator(file().parent_path()))
        names.push_back(p.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"dagboek.sqlite"});
}

// The day window saving while wendeldag-cli diary import writes the same diary in another
// process: every save the window took (its editor closed) and every imported entry is there.
TEST_F(DiaryWindowTest, SavesWhileDiaryImportRunsLoseNothing)
{
    Join(file());
    DayWindow* w = scherm->OpenDayWindow(kToday);
    const auto save = [&](const std::string& text) {
        EntryDialog* editor = w->AddEntry();
        editor->textEdit()->setPlainText(QString::fromStdString(text));
        editor->accept();
        const bool taken = editor->result() == QDialog::Accepted;
        if (!taken)
            editor->close(); // busy past the wait: the user may try again
        return taken;
    };
    ASSERT_TRUE(save("eerst"));
    std::vector<DiaryEntry> imported;
    for (int i = 0; i < 20000; ++i) {
        DiaryEntry e;
        e.date = MakeDate(2020, 1, 1) + std::chrono::days{i % 1500};
        e.kind = DiaryKind::Note;
        e.text = "import " + std::to_string(i);
        imported.push_back(e);
    }
    const QString csv = dir.filePath("in.csv");
    {
        std::ofstream out(csv.toStdString(), std::ios::binary);
        out << diary::DiaryCsv(imported);
    }
    QProcess import;
    import.start(CliPath(), {"diary", "import", csv, "--diary", QString::fromStdString(file().string())});
    ASSERT_TRUE(import.waitForStarted());
    std::vector<std::string> taken;
    int whileImporting = 0;
    for (int i = 0; i < 100000 && (import.state() != QProcess::NotRunning || taken.size() < 50); ++i) {
        whileImporting += import.state() != QProcess::NotRunning;
        const std::string text = "venster " + std::to_string(i);
        if (save(text))
            taken.push_back(text);
        import.waitForFinished(1);
    }
    import.waitForFinished(60000);
    ASSERT_EQ(import.state(), QProcess::NotRunning);
    EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().constData();
    EXPECT_GT(whileImporting, 0);
    diary::DiaryStore check(file());
    std::set<std::string> stored;
    for (const auto& e : check.Entries(kFirstDate, kLastDate))
        stored.insert(e.text);
    EXPECT_EQ(stored.size(), imported.size() + 1 + taken.size());
    for (const auto& text : taken)
        EXPECT_TRUE(stored.count(text)) << text << " was taken by the window and lost";
    w->close();
}

// Another program changes the diary while the window runs (here a second connection, as
// wendeldag-cli diary import makes one): the file appears, an entry is added, and the sheet and
// the open day window show it without a step.
TEST_F(DiaryWindowTest, AChangeByAnotherProgramShowsWithoutAStep)
{
    SetView(2026, 12);
    Repaint();
    const QImage plain = scherm->sheetImage().copy();
    Join(file());
    DayWindow* w = scherm->OpenDayWindow(kToday);
    ASSERT_EQ(w->entryList()->topLevelItemCount(), 0);

    fs::create_directories(file().parent_path());
    diary::DiaryStore other(file());
    DiaryEntry e;
    e.date = kToday;
    e.kind = DiaryKind::Sick;
    ASSERT_FALSE(other.Add(e));
    // Polled for, with a cap far beyond the half second the window takes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->entryList()->topLevelItemCount() == 1; }, 10000));
    EXPECT_EQ(w->entryList()->topLevelItem(0)->text(0), "Ziek");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(scherm->sheetImage() == plain); }, 10000));

    // wendeldag-cli diary import into the file the window already reads.
    const QString csv = dir.filePath("in.csv");
    std::ofstream(csv.toStdString()) << "datum,soort,dienst,uren,tekst\n2026-12-16,Notitie,,,tandarts\n";
    const QImage one = scherm->sheetImage().copy();
    const CliResult r = RunCli({"diary", "import", "--diary", QString::fromStdString(file().string()), csv});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(scherm->sheetImage() == one); }, 10000));
    EXPECT_EQ(scherm->WordsOfDay(MakeDate(2026, 12, 16)).entries.size(), 1u);
    w->close();
}

// A month without entries looks exactly as wendeldag-cli render draws it, however full the
// months around it are, at the window's opening size and a large one (the logo aside, which
// render leaves out).
TEST_F(DiaryWindowTest, AMonthWithoutEntriesIsTheSheetRenderDraws)
{
    fs::create_directories(file().parent_path());
    {
        diary::DiaryStore store(file());
        for (const Date d : {MakeDate(2026, 10, 31), MakeDate(2027, 1, 10)})
            for (DiaryKind k : DiaryKinds) {
                DiaryEntry e;
                e.date = d;
                e.kind = k;
                ASSERT_FALSE(store.Add(e));
            }
    }
    Join(file());
    SetView(2026, 12); // its grid runs from 29 November to 9 January
    for (const QSize size : {QSize(420, 315), QSize(1200, 811)}) {
        scherm->resize(size.width(), size.height() + scherm->menuWidget()->sizeHint().height());
        QCoreApplication::processEvents();
        ASSERT_EQ(scherm->sheetView()->size(), size);
        Repaint();
        const CliResult r = RunCli({"render", "--month", "2026-12", "--size",
                                    QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-o", "-"});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QImage cli = QImage::fromData(r.out, "PNG").convertToFormat(QImage::Format_RGB32);
        const QImage shown = scherm->sheetImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(cli.size(), shown.size());
        // The logo's bounds, as the sheet gives them to the window.
        QImage scratch(size, QImage::Format_RGB32);
        SheetState sheet;
        DisplayChoice display;
        const SheetTexts texts = SheetTexts::Dutch();
        SheetContext ctx{sheet, state.view, display, texts, kToday};
        QPainter painter(&scratch);
        QtCanvas canvas(painter);
        canvas.font = ToFont(scherm->font(), canvas.font.PixelsPerInch);
        const auto logo = DrawMonthSheet(canvas, size.width(), size.height(), ctx);
        ASSERT_TRUE(logo);
        const QRect logoRect(logo->Left, logo->Top, logo->Width, logo->Height);
        int differing = 0;
        for (int y = 0; y < cli.height(); ++y)
            for (int x = 0; x < cli.width(); ++x)
                if (!logoRect.contains(x, y) && cli.pixel(x, y) != shown.pixel(x, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << size.width();
    }
    // The months around it do carry marks.
    SetView(2027, 1);
    Repaint();
    EXPECT_EQ(scherm->WordsOfDay(MakeDate(2027, 1, 10)).entries.size(), 5u);
}

// The entry dialog as a user meets it: its title names a line of the diary, not one kind; a
// reason shown goes once the input is right; a text over the limit shows in its count before
// any save; Ctrl+Enter saves where Enter adds a line; "Bewaren" has its letter.
TEST_F(DiaryWindowTest, EntryDialogClearsItsReasonAndSavesOnCtrlEnter)
{
    Join(file());
    DayWindow* w = scherm->OpenDayWindow(kToday);
    EntryDialog* d = w->AddEntry();
    EXPECT_EQ(d->windowTitle(), "Dagboekregel toevoegen");
    const auto* save = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_EQ(save->text(), "&Bewaren");

    d->hoursEdit()->setText("25");
    d->accept();
    ASSERT_TRUE(d->errorLabel()->isVisible());
    d->hoursEdit()->setText("2");
    EXPECT_FALSE(d->errorLabel()->isVisible()) << "the reason stays after the hours were mended";

    const QString normal = d->countLabel()->styleSheet();
    d->textEdit()->setPlainText(QString(600, QLatin1Char('x')));
    EXPECT_EQ(d->countLabel()->text(), "600 van 500 tekens");
    EXPECT_NE(d->countLabel()->styleSheet(), normal);
    d->accept();
    ASSERT_TRUE(d->errorLabel()->isVisible());
    EXPECT_TRUE(d->errorLabel()->text().contains("500")) << d->errorLabel()->text().toStdString();
    d->textEdit()->setPlainText("tandarts\nom 9 uur");
    EXPECT_FALSE(d->errorLabel()->isVisible());
    EXPECT_EQ(d->countLabel()->styleSheet(), normal);

    // Ctrl+Enter is the dialog's own key (the real key under X: x11_window_test).
    QShortcut* ctrlEnter = nullptr;
    for (QShortcut* sc : d->findChildren<QShortcut*>())
        if (sc->key() == QKeySequence(Qt::CTRL | Qt::Key_Return))
            ctrlEnter = sc;
    ASSERT_TRUE(ctrlEnter);
    emit ctrlEnter->activated();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->entryList()->topLevelItemCount(), 1) << "Ctrl+Enter does not save";
    EXPECT_EQ(w->entryList()->topLevelItem(0)->text(2), "2");

    w->entryList()->setCurrentItem(w->entryList()->topLevelItem(0));
    EntryDialog* c = w->ChangeEntry();
    EXPECT_EQ(c->windowTitle(), "Dagboekregel wijzigen");
    c->reject();
    w->close();
}

// A busy day (12 swaps and 6 extra shifts) keeps the window as wide as a quiet one: the own
// shift's line wraps and says each change once with how often; without a team it says what
// to do instead of "?".
TEST_F(DiaryWindowTest, ABusyDayKeepsTheWindowNarrow)
{
    DiaryPart& diary = Join(file());
    const Date day = MakeDate(2026, 12, 24);
    DayWindow* w = scherm->OpenDayWindow(day);
    const int quietWidth = w->width();
    const int quietMinimum = w->minimumSizeHint().width();
    for (int i = 0; i < 18; ++i) {
        DiaryEntry e;
        e.date = day;
        e.kind = i < 12 ? DiaryKind::Swap : DiaryKind::ExtraShift;
        e.shift = i < 12 ? Shift::Night : Shift::Morning;
        e.text = "ruil met collega nummer " + std::to_string(i);
        ASSERT_FALSE(diary.store().Add(e));
    }
    diary.Saved();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->entryList()->topLevelItemCount(), 18);
    EXPECT_EQ(w->ownShiftLabel()->text(),
              "Kies uw ploeg om uw eigen dienst te zien. Deze dag: ruil naar N (12×), extra dienst O (6×)");
    ASSERT_FALSE(diary.store().SetMyTeam(*TeamOfName("groen")));
    w->Reload();
    EXPECT_TRUE(w->ownShiftLabel()->text().startsWith("Mijn dienst: ")) << w->ownShiftLabel()->text().toStdString();
    EXPECT_FALSE(w->ownShiftLabel()->text().contains("?"));
    EXPECT_TRUE(w->ownShiftLabel()->wordWrap());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->width(), quietWidth);
    EXPECT_LE(w->minimumSizeHint().width(), quietMinimum);
    EXPECT_LE(w->minimumSizeHint().width(), 520);
    // Every entry's kind carries its mark's colour: the sheet's legend.
    const QImage icon = w->entryList()->topLevelItem(0)->icon(0).pixmap(10, 10).toImage();
    EXPECT_EQ(icon.pixel(5, 5), ToQColor(DiaryMarkColour(DiaryKind::Swap)).rgb());
    w->close();
}

} // namespace wd::test
