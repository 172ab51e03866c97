// Wendeldag: the calendar program. Names the application, then creates the main window and the
// navigator, in that order, and runs until the main window closes; the print dialog is made
// when printing is first asked for.
#include "sheet_qt/locale_texts.h"
#include "ui/dialogs.h"
#include "ui/diary_part.h"
#include "ui/kal.h"
#include "ui/nav.h"
#include "ui/time_source.h"
#include "window_rules/app_state.h"
#include "window_rules/kal_logic.h"

#include "single_instance/single_instance.h"

#include "buildinfo.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

// While Qt looks for a screen: its notes about platform plugins are for developers, and its
// fatal "no Qt platform plugin could be initialized" would abort with a core dump. The user
// reads one line that says what is wrong and the program ends with status 1.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtFatalMsg)
        return;
    std::fputs("wendeldag: de kalender kan geen venster openen: er is geen bruikbaar beeldscherm "
               "(DISPLAY of WAYLAND_DISPLAY ontbreekt of werkt niet)\n",
               stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv)
{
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

    instance.setActivationHandler([&scherm] { return wd::BringForward(&scherm); });
    scherm.show();
    return app.exec();
}
