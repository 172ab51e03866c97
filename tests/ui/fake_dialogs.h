#pragma once
// Dialogs that answer at once and record what was shown.
#include "ui/dialogs.h"

#include <QStringList>

#include <vector>

namespace wd::test {

class FakeDialogs final : public Dialogs {
public:
    struct Shown {
        QString caption;
        QString text;
        MessageIcon icon;
    };
    struct Asked {
        QString caption;
        QString prompt;
        QString defaultText;
    };

    QString answer; // what the input box returns (the empty default stands for Cancel)
    std::vector<Asked> asked;
    std::vector<Shown> shown;
    int beeps = 0;
    int beepsBeforeLastMessage = -1;

    QString InputBox(QWidget*, const QString& caption, const QString& prompt, const QString& defaultText) override
    {
        asked.push_back({caption, prompt, defaultText});
        return answer;
    }
    void MessageBox(QWidget*, const QString& caption, const QString& text, MessageIcon icon) override
    {
        beepsBeforeLastMessage = beeps;
        shown.push_back({caption, text, icon});
    }
    void Beep() override { ++beeps; }
};

} // namespace wd::test
