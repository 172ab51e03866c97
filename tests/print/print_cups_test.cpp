// The real print path: QPrinter onto queues of a private CUPS daemon, one colour and one
// black-and-white, each writing its jobs to a file in the test's own folder.
#include "print/print_device.h"
#include "print/print_job.h"
#include "print_fakes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace wd {
namespace {

// Returns a minimal A4 printer description. The colour flag changes only ColorDevice and
// DefaultColorSpace, so the two queues differ in nothing else but their names. The cupsFilter2
// line names "-" as its program, which tells CUPS to pass the PDF on unfiltered, so the queue's
// output can be read by the PDF tools below.
QString Ppd(const QString& model, bool colour)
{
    // One arg call fills the three placeholders in a single pass, so a model name containing a
    // percent sign and a digit would not be filled in again.
    return QStringLiteral(R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "WDTEST.PPD"
*Manufacturer: "Wendeldag"
*Product: "(Test)"
*ModelName: "%1"
*ShortNickName: "%1"
*NickName: "%1"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: %2
*DefaultColorSpace: %3
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 12 583 830"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD")
        .arg(model, colour ? "True" : "False", colour ? "RGB" : "Gray");
}

// Compares byte counts of the UTF-8 text, not QString lengths, because one character may take
// several bytes.
bool WriteFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// Runs a program to its end, waiting at most a minute. Error output is merged into the returned
// text, so a failing lpadmin explains itself in the skip message.
QString RunTool(const QString& program, const QStringList& args, int* status = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    // A crashed program has no meaningful exit code; -1 makes it count as a failure for callers
    // that test against 0.
    if (status)
        *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// A CUPS daemon of the test's own: socket, spool, logs and output in a temporary folder.
class PrivateCups {
public:
    QString error; // why it could not start; empty when it runs

    // Goes from checks to folders, configuration, daemon, socket and finally queues, since each
    // step needs the one before. The first failure stores its reason in error and returns false;
    // the destructor stops a daemon that was already started.
    bool Start()
    {
        if (geteuid() != 0)
            return Fail("the private CUPS daemon must run as root");
        // The sbin folders are often not in PATH, and findExecutable searches only the folders
        // passed to it.
        const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin"});
        lpadmin_ = QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"});
        if (cupsd.isEmpty() || lpadmin_.isEmpty())
            return Fail("cupsd or lpadmin is not installed (cups-daemon, cups-client)");
        if (!dir_.isValid())
            return Fail("no temporary folder");
        const QString t = dir_.path();
        QDir d(t);
        for (const char* sub : {"spool/tmp", "cache", "state", "log", "out", "bin"})
            d.mkpath(sub);
        // QTemporaryDir opens its folder to the owner alone. CUPS runs helper processes under
        // another user, and these need read and search rights (0755) to reach the paths below it.
        QFile::setPermissions(t,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
        // The system's filters, with everything else of the daemon's own.
        for (const char* sub : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver", "backend"})
            if (QFileInfo::exists(QStringLiteral("/usr/lib/cups/") + sub))
                QFile::link(QStringLiteral("/usr/lib/cups/") + sub, t + "/bin/" + sub);
        // The Listen line, the readiness check, CUPS_SERVER and lpadmin's -h all use this one path
        // and must agree.
        socket_ = t + "/cups.sock";
        // Listens on the socket only, with no network port, and lets every operation through
        // without a password so that lpadmin can add queues unattended.
        const QString conf
            = QStringLiteral(
                  "Listen %1\nLogLevel info\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
                  .arg(socket_);
        const QString files
            = QStringLiteral(
                  "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                  "ServerBin %1/bin\nDataDir /usr/share/cups\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                  "PageLog %1/log/page_log\nFileDevice Yes\nSandboxing Relaxed\nSystemGroup root\n")
                  .arg(t);
        if (!WriteFile(t + "/cupsd.conf", conf) || !WriteFile(t + "/cups-files.conf", files)
            || !WriteFile(t + "/colour.ppd", Ppd("Wendeldag Test Colour", true))
            || !WriteFile(t + "/mono.ppd", Ppd("Wendeldag Test Mono", false)))
            return Fail("cannot write the daemon's configuration");

        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        // The -f option keeps cupsd in the foreground. Otherwise it would fork away, and the
        // process object could neither see its state nor stop it.
        daemon_.start(cupsd, {"-f", "-c", t + "/cupsd.conf", "-s", t + "/cups-files.conf"});
        if (!daemon_.waitForStarted(10000))
            return Fail("cupsd did not start: " + daemon_.errorString());
        // The daemon is ready once its socket answers.
        QElapsedTimer clock;
        clock.start();
        // waitForFinished serves as a 100 ms pause that ends early if the daemon dies. The loop
        // stops at the socket, after 15 seconds or at the daemon's exit, and the check below tells
        // which it was.
        while (!QFileInfo::exists(socket_) && clock.elapsed() < 15000 && daemon_.state() == QProcess::Running)
            daemon_.waitForFinished(100);
        if (!QFileInfo::exists(socket_))
            return Fail("cupsd did not open its socket: " + QString::fromUtf8(daemon_.readAll()).left(400));
        // Qt's print support reaches CUPS through its client library, which reads this variable,
        // so it has to be set before a test touches QPrinter or QPrinterInfo.
        qputenv("CUPS_SERVER", socket_.toLocal8Bit());
        // The queue name is also the name of its output file: wdcolour writes out/wdcolour.pdf,
        // the path OutputFile rebuilds. The -E must follow -p, where it enables the queue and lets
        // it accept jobs; ahead of -p it asks for encryption instead.
        for (auto [queue, ppd] : {std::pair{"wdcolour", "colour.ppd"}, std::pair{"wdmono", "mono.ppd"}}) {
            int status = 0;
            const QString out = RunTool(lpadmin_,
                                        {"-h", socket_, "-p", queue, "-E", "-v",
                                         QStringLiteral("file://%1/out/%2.pdf").arg(t, queue), "-P", t + "/" + ppd},
                                        &status);
            if (status != 0)
                return Fail("lpadmin failed: " + out.left(400));
        }
        return true;
    }

    // Asks the daemon to end and kills it only if it is still there after ten seconds.
    ~PrivateCups()
    {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate(); // our own child, by its id
            if (!daemon_.waitForFinished(10000))
                daemon_.kill();
        }
    }

    // Must match the device address given to lpadmin in Start. The file need not exist yet.
    QString OutputFile(const QString& queue) const { return dir_.path() + "/out/" + queue + ".pdf"; }
    QString Path() const { return dir_.path(); }

private:
    // Returns false every time, so a check in Start can record its reason and leave in one
    // statement.
    bool Fail(const QString& why)
    {
        error = why;
        return false;
    }
    // Declared before the daemon and so destroyed after it: the folder is removed only when the
    // process object is gone.
    QTemporaryDir dir_;
    QProcess daemon_;
    QString lpadmin_, socket_;
};

// Waits for the queue's file to hold a whole PDF; the daemon writes it when the job has run.
bool WaitForPdf(const QString& path, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QFile f(path);
        // The size test also keeps the seek below from going negative on an empty or very short
        // file.
        if (f.open(QIODevice::ReadOnly) && f.size() > 100) {
            // A finished PDF ends with this marker, so the last 16 bytes are enough: a file of
            // 5000 bytes is read from 4984. A half-written file lacks it there and is opened
            // afresh in the next round.
            f.seek(f.size() - 16);
            if (f.readAll().contains("%%EOF"))
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// Renders the first page at 30 dpi, about 248 by 351 pixels for A4, and counts clearly red ones.
// With -singlefile the name gets no page number, so the result is exactly page.png. If no image
// comes out, its size is zero and the answer is false.
bool HasRedPixels(const QString& pdf, const QString& folder)
{
    RunTool("pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, folder + "/page"});
    const QImage img(folder + "/page.png");
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The comparison adds 0 or 1: pure red (255, 0, 0) counts, while grey or black never
            // does because its channels are equal.
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return red > 20;
}

// One daemon serves the whole suite. If it cannot start, the suite does not fail: the reason is
// kept and SetUp skips each test with it.
class CupsPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cups_ = new PrivateCups;
        if (!cups_->Start())
            reason_ = cups_->error;
    }
    static void TearDownTestSuite()
    {
        delete cups_;
        cups_ = nullptr;
    }
    void SetUp() override
    {
        if (!reason_.isEmpty())
            GTEST_SKIP() << "private CUPS daemon not available: " << reason_.toStdString();
    }

    // Prints layout 1 of November 2015, full roster, through the real device; returns the sheets' flags.
    std::vector<test::DrawnSheet> PrintOn(const QString& queue, test::FakeHost& host, int& numColors)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        EXPECT_TRUE(printer.isValid()) << queue.toStdString();
        // In PDF format Qt would write a file itself and the daemon would never receive the job.
        EXPECT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
        QtPrintDevice device(printer);
        numColors = device.NumColors();
        host.state.view.ViewYear = 2015;
        host.state.view.ViewMonth = 11;
        host.state.texts = SheetTexts::Dutch();
        host.layout = 1;
        test::SheetRecorder rec;
        rec.state = &host.state;
        auto record = rec.Drawer();
        // Records the sheet's settings first and then draws the real month; with the recorder
        // alone the paper would stay blank.
        RunPrintJob(host, device, [&](Canvas& c, std::int32_t w, std::int32_t h, SheetContext& ctx) {
            record(c, w, h, ctx);
            DrawMonthSheet(c, w, h, ctx);
        });
        EXPECT_TRUE(host.errorText.isEmpty()) << host.errorText.toStdString();
        EXPECT_FALSE(device.Printing());
        return rec.sheets;
    }

    // Static because GoogleTest makes a new fixture object for each test, while the daemon has to
    // outlive them.
    static PrivateCups* cups_;
    static QString reason_;
};

PrivateCups* CupsPrint::cups_ = nullptr;
QString CupsPrint::reason_;

// Checks that the colour flag written into each PPD reaches Qt, which the two printing tests below
// build on.
TEST_F(CupsPrint, QueuesReportTheirColourModes)
{
    const QPrinterInfo colour = QPrinterInfo::printerInfo("wdcolour");
    const QPrinterInfo mono = QPrinterInfo::printerInfo("wdmono");
    ASSERT_FALSE(colour.isNull());
    ASSERT_FALSE(mono.isNull());
    EXPECT_TRUE(colour.supportedColorModes().contains(QPrinter::Color));
    EXPECT_FALSE(mono.supportedColorModes().contains(QPrinter::Color));
}

TEST_F(CupsPrint, ColourQueuePrintsColourBars)
{
    test::FakeHost host;
    int colours = 0;
    const auto sheets = PrintOn("wdcolour", host, colours);
    // Two colours is the value that brings up the warning, so any other number will do here.
    EXPECT_NE(colours, 2);
    EXPECT_TRUE(host.warningText.isEmpty());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_FALSE(sheets[0].mono);
    const QString out = cups_->OutputFile("wdcolour");
    ASSERT_TRUE(WaitForPdf(out, 60000)) << "no page came out of the colour queue";
    // The newline in the pattern makes the count exactly 1; without it 10 or 12 pages would match
    // too.
    EXPECT_TRUE(RunTool("pdfinfo", {out}).contains(QRegularExpression("Pages:\\s+1\\n")));
    const QString text = RunTool("pdftotext", {out, "-"});
    EXPECT_TRUE(text.contains("NOVEMBER"));
    // The word boundaries keep these letter pairs from matching inside longer words; only a team
    // code standing alone counts.
    EXPECT_FALSE(text.contains(QRegularExpression("\\b(rd|wt|gl|gr|bl)\\b")));
    EXPECT_TRUE(HasRedPixels(out, cups_->Path()));
}

// The counterpart of the colour test: the same month on the other queue must warn, set the mono
// flag and put at least one team code on paper.
TEST_F(CupsPrint, MonochromeQueueTakesTheTeamCodes)
{
    test::FakeHost host;
    host.answerYes = true;
    int colours = 0;
    const auto sheets = PrintOn("wdmono", host, colours);
    EXPECT_EQ(colours, 2);
    EXPECT_EQ(host.warningCaption, "geen kleurenprinter");
    // The name after the colon has to be that of the real queue, as reported by the device.
    EXPECT_TRUE(host.warningText.startsWith("Met de geselecteerde printer :wdmono\n"));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_TRUE(sheets[0].mono);
    const QString out = cups_->OutputFile("wdmono");
    ASSERT_TRUE(WaitForPdf(out, 60000)) << "no page came out of the black-and-white queue";
    EXPECT_TRUE(RunTool("pdfinfo", {out}).contains(QRegularExpression("Pages:\\s+1\\n")));
    EXPECT_TRUE(RunTool("pdftotext", {out, "-"}).contains(QRegularExpression("\\b(rd|wt|gl|gr|bl)\\b")));
}

} // namespace
} // namespace wd
