// Wendeldag: the calendar program. Names the application, then creates the main window and the
// navigator, in that order, and runs until the main window closes; the print dialog is made
// when printing is first asked for.
#include "sheet_qt/locale_texts.h"
#include "ui/dialogs.h"
#include "ui/diary_part.h"
#include "ui/kal.h"
#include "ui/nav.h"
#include "ui/time_source.h"
#include "ui/wayland_window.h"
#include "window_rules/app_state.h"
#include "window_rules/kal_logic.h"

#include "single_instance/single_instance.h"

#include "buildinfo.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef WD_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

bool Set(const char* variable)
{
    return !qEnvironmentVariableIsEmpty(variable);
}

// Whether Qt's Wayland platform plugin is installed where Qt looks for its plugins.
bool WaylandPluginInstalled()
{
    QStringList folders = QCoreApplication::libraryPaths();
    for (const QString& extra : qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(QLatin1Char(':')))
        if (!extra.isEmpty())
            folders << extra + QStringLiteral("/..");
    for (const QString& folder : folders)
        if (!QDir(folder + QStringLiteral("/platforms"))
                 .entryList({QStringLiteral("libqwayland*")}, QDir::Files)
                 .isEmpty())
            return true;
    return false;
}

// On a Wayland session that also serves X programs (XWayland), the calendar runs as an X
// program unless the user chose a platform: only there can it stay on top, come forward when it
// is started again, put the navigator on the sheet's corner and keep its proportion while the
// user drags an edge; Wayland leaves all four to the compositor. Wayland is the fallback when
// the X server does not answer. Returns whether the choice was made here.
bool ChoosePlatform()
{
    if (Set("QT_QPA_PLATFORM") || !Set("DISPLAY"))
        return false;
    if (!Set("WAYLAND_DISPLAY") && qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland"))
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    return true;
}

// Whether Qt was to look for a Wayland display: asked for by name, or a Wayland session
// without an X server for X programs.
bool WaylandWanted()
{
    if (Set("QT_QPA_PLATFORM"))
        return qEnvironmentVariable("QT_QPA_PLATFORM").contains(QLatin1String("wayland"));
    return !Set("DISPLAY") && (Set("WAYLAND_DISPLAY") || qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland");
}

// While Qt looks for a screen: its notes about platform plugins are for developers, and its
// fatal "no Qt platform plugin could be initialized" would abort with a core dump. The user
// reads one line that says what is wrong and the program ends with status 1.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtFatalMsg)
        return;
    if (WaylandWanted() && !WaylandPluginInstalled())
        std::fputs("wendeldag: de kalender kan geen venster openen: het Wayland-platformplugin van Qt ontbreekt "
                   "(installeer het Debian-pakket qt6-wayland)\n",
                   stderr);
    else
        std::fputs("wendeldag: de kalender kan geen venster openen: er is geen bruikbaar beeldscherm "
                   "(DISPLAY of WAYLAND_DISPLAY ontbreekt of werkt niet)\n",
                   stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

// Reads the system's font configuration on a thread of its own. It is the slowest step before
// any text can be laid out (about 9 ms: fontconfig parses its XML files), and setting up the
// application needs no font, so the two run side by side. Fontconfig guards its own set-up: Qt's
// call finds the configuration made, or makes it itself if it comes first.
class FontConfigurationAlongside {
public:
    FontConfigurationAlongside()
#ifdef WD_HAVE_FONTCONFIG
        : reader_([] { FcInit(); })
#endif
    { }
    void Wait()
    {
        if (reader_.joinable())
            reader_.join();
    }

private:
    std::jthread reader_;
};

} // namespace

int main(int argc, char** argv)
{
    const bool chosen = ChoosePlatform();
    // After the platform choice: the configuration reads the environment.
    FontConfigurationAlongside fontConfiguration;
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    // The title (wd::ApplicationTitle) is set on the main window itself: as the application's
    // display name Qt would add it to the caption of every dialog ("Info", "Fout").
    QApplication::setApplicationName(QStringLiteral("wendeldag"));
    QApplication::setApplicationVersion(QString::fromUtf8(wd::build::Version));
    QApplication::setDesktopFileName(QStringLiteral("nl.wendeldag.Wendeldag")); // matches the menu entry

    // Qt's own buttons and texts ("Annuleren") in the user's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    // One calendar per user: a second start brings the running one forward and ends here,
    // before any window exists.
    wd::SingleInstance instance(QString::fromUtf8(wd::ApplicationTitle));
    instance.start();
    if (!instance.isPrimary())
        return 0;

    wd::AppState state;
    state.texts = wd::SheetTextsFromLocale(QLocale(), wd::build::CreditText);
    wd::SystemTimeSource clock;
    wd::QtDialogs dialogs;

    wd::TScherm scherm(state, clock, dialogs);
    scherm.setNavigator(new wd::TBladerTool(state, clock, &scherm)); // hidden until "Bladeren"
    // The user's own diary: looked for, not opened or made until there is something to keep.
    scherm.SetDiary(new wd::DiaryPart(wd::diary::DefaultDiaryPath(), &scherm));

    instance.setActivationHandler([&scherm](const QByteArray& token) {
        if (!wd::BringForward(&scherm))
            return false;
        // Wayland lets a window come forward only with a token from the compositor.
        wd::wayland::Activate(scherm.windowHandle(), token);
        return true;
    });
    scherm.show();
    // The choice was for this program, not for what it starts; changed only once the font
    // configuration, which reads the environment, is done (long since, by now).
    fontConfiguration.Wait();
    if (chosen)
        qunsetenv("QT_QPA_PLATFORM");
    return app.exec();
}
