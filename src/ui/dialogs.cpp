#include "dialogs.h"

#include "wayland_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace wd {

namespace {

// Qt's labels put tab stops 80 pixels apart, too far for the help text's two columns. Lines
// with tabs become table rows, so the text after a tab lines up as it is meant to.
QString TabsAsTable(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    int columns = 1;
    std::vector<QStringList> rows;
    for (const QString& line : lines) {
        QStringList cells = line.split(u'\t', Qt::SkipEmptyParts);
        if (cells.isEmpty())
            cells << QString();
        columns = std::max(columns, int(cells.size()));
        rows.push_back(cells);
    }
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
    for (const QStringList& cells : rows) {
        html += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const bool last = i + 1 == cells.size();
            const int span = last ? columns - int(i) : 1;
            html += QStringLiteral("<td colspan=\"%1\" style=\"white-space:pre; padding-right:6px\">%2</td>")
                        .arg(span)
                        .arg(cells[i].isEmpty() ? QStringLiteral("&nbsp;") : cells[i].toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// The width a window needs on Wayland for its whole caption in the title bar Qt draws itself
// there (weston, GNOME): the caption, 14 pixels high, is centred on the bar and clipped where the
// three buttons at the right begin, about 70 pixels from the right edge (seen on weston), and
// as far from the left: 80 on each side leaves room.
int CaptionWidth(const QString& caption)
{
    QFont font = QApplication::font();
    font.setPixelSize(14);
    return QFontMetrics(font).horizontalAdvance(caption) + 2 * 80;
}

} // namespace

QString QtDialogs::InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText)
{
    if (wayland::Available()) {
        QInputDialog box(parent);
        box.setWindowTitle(caption);
        box.setLabelText(prompt);
        box.setTextValue(defaultText);
        // The line edit sets the box's width: its layout keeps to what its parts need.
        if (auto* edit = box.findChild<QLineEdit*>())
            edit->setMinimumWidth(CaptionWidth(caption)
                                  - box.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &box)
                                  - box.style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &box));
        return box.exec() == QDialog::Accepted ? box.textValue() : defaultText;
    }
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? answer : defaultText;
}

void QtDialogs::MessageBox(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon)
{
    const bool tabs = text.contains(u'\t');
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::Information, caption,
                    tabs ? TabsAsTable(text) : text, QMessageBox::Ok, parent);
    // The texts are plain; never read an answer the user typed as markup.
    box.setTextFormat(tabs ? Qt::RichText : Qt::PlainText);
    box.exec();
}

void QtDialogs::Beep()
{
    QApplication::beep();
}

} // namespace wd
