#pragma once
// The modal boxes of the main window's commands and the beep, behind one interface so that
// the commands can be driven without a modal dialog blocking.
#include <QString>

class QWidget;

namespace wd {

enum class MessageIcon { Information, Warning };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A one-line input box; Cancel gives the default text.
    virtual QString InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText)
        = 0;
    // A message box with an OK button.
    virtual void MessageBox(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) = 0;
    // The system's default beep.
    virtual void Beep() = 0;
};

// The real boxes: QInputDialog, QMessageBox and QApplication::beep().
class QtDialogs final : public Dialogs {
public:
    QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                     const QString& defaultText) override;
    void MessageBox(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) override;
    void Beep() override;
};

} // namespace wd
