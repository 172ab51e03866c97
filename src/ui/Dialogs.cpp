#include "Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace wd {

QString QtDialogs::InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? answer : defaultText;
}

void QtDialogs::MessageBox(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::Information, caption, text,
                    QMessageBox::Ok, parent);
    // The texts are plain, with tabs and line feeds; never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtDialogs::Beep()
{
    QApplication::beep();
}

} // namespace wd
