// Test helper: saves entries the way the user does, through the day window's editor and its OK,
// in a loop over the days of a year, and prints "0 text" for each save the window took (the
// editor closed), so a test can kill it at any moment and check that every one is stored.
#include "ui/day_window.h"
#include "ui/diary_part.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    wd::DiaryPart diary(argv[1]);
    const std::string tag = argv[2];
    const int count = argc > 3 ? std::stoi(argv[3]) : 1000000;
    const wd::Date first = wd::MakeDate(2026, 1, 1);
    wd::DayWindow day(diary.store(), first);
    day.show();
    for (int i = 0; i < count; ++i) {
        day.ShowDate(first + std::chrono::days{i % 365});
        wd::EntryDialog* editor = day.AddEntry();
        const std::string text = tag + "-" + std::to_string(i);
        editor->textEdit()->setPlainText(QString::fromStdString(text));
        editor->accept();
        if (editor->result() != QDialog::Accepted) {
            std::fprintf(stderr, "%s\n", editor->errorLabel()->text().toUtf8().constData());
            return 1;
        }
        const std::string line = "0 " + text + "\n";
        if (::write(1, line.data(), line.size()) != ssize_t(line.size()))
            return 1;
        QCoreApplication::processEvents();
    }
    return 0;
}
