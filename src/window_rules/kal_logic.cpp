#include "kal_logic.h"

#include "qt_text/qt_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QStringList>
#include <Qt>

#include <limits>

namespace wd {

bool IsMonthShown(const ViewState& view, Date day)
{
    const std::chrono::year_month_day ymd{day};
    return view.ViewYear == int(ymd.year()) && view.ViewMonth == unsigned(ymd.month());
}

bool ShowMonthOf(ViewState& view, Date day)
{
    if (IsMonthShown(view, day))
        return false;
    const std::chrono::year_month_day ymd{day};
    view.ViewYear = std::uint16_t(int(ymd.year()));
    view.ViewMonth = std::uint16_t(unsigned(ymd.month()));
    return true;
}

void ClampView(ViewState& view)
{
    if (view.ViewYear == 0)
        view.ViewYear = 1;
    else if (view.ViewYear > 9999)
        view.ViewYear = 9999;
    // The steps keep the month within 1 .. 12; this only guards against a stray value.
    if (view.ViewMonth == 0)
        view.ViewMonth = 1;
    else if (view.ViewMonth > 12)
        view.ViewMonth = 12;
    if (view.ViewYear == 1 && view.ViewMonth == 1)
        view.ViewMonth = 2;
    else if (view.ViewYear == 9999 && view.ViewMonth == 12)
        view.ViewMonth = 11;
}

bool ApplyStep(ViewState& view, const StepFlags& flags)
{
    if (flags.MonthForward) {
        if (view.ViewMonth == 12) {
            view.ViewMonth = 1;
            ++view.ViewYear;
        } else {
            ++view.ViewMonth;
        }
    }
    if (flags.MonthBack) {
        if (view.ViewMonth == 1) {
            --view.ViewYear;
            view.ViewMonth = 12;
        } else {
            --view.ViewMonth;
        }
    }
    if (flags.YearForward)
        ++view.ViewYear;
    if (flags.YearBack)
        --view.ViewYear;
    return flags.MonthForward || flags.MonthBack || flags.YearForward || flags.YearBack;
}

Rect KeepProportion(Rect r, int edge, int a)
{
    const int w = r.Right - r.Left;
    const int h = r.Bottom - r.Top;
    switch (static_cast<SizingEdge>(edge)) {
    case SizingEdge::Left:
    case SizingEdge::TopRight: r.Top = r.Bottom - (w * 3 / 4) - a; break;
    case SizingEdge::Right:
    case SizingEdge::BottomLeft: r.Bottom = r.Top + (w * 3 / 4) + a; break;
    case SizingEdge::Top:
    case SizingEdge::TopLeft: r.Left = r.Right - (h * 4 / 3) + a; break;
    case SizingEdge::Bottom:
    case SizingEdge::BottomRight: r.Right = r.Left + (h * 4 / 3) - a; break;
    }
    return r;
}

int DraggedEdge(const Rect& before, const Rect& after, const std::optional<ScreenPoint>& mouse)
{
    const bool wider = (after.Right - after.Left) != (before.Right - before.Left);
    const bool taller = (after.Bottom - after.Top) != (before.Bottom - before.Top);
    if (!wider && !taller)
        return 0;
    bool left = false, right = false, top = false, bottom = false;
    if (mouse) {
        // Within a few pixels of the edge: the frame's grip is that wide.
        constexpr int grip = 8;
        left = std::abs(mouse->X - after.Left) <= grip;
        right = !left && std::abs(mouse->X - after.Right) <= grip;
        top = std::abs(mouse->Y - after.Top) <= grip;
        bottom = !top && std::abs(mouse->Y - after.Bottom) <= grip;
    }
    if (!left && !right && !top && !bottom) {
        // No mouse on the frame (the keyboard, a script): the sides that moved.
        left = wider && after.Left != before.Left && after.Right == before.Right;
        right = wider && !left;
        top = taller && after.Top != before.Top && after.Bottom == before.Bottom;
        bottom = taller && !top;
    }
    const bool horizontal = left || right;
    const bool vertical = top || bottom;
    if (horizontal && vertical)
        return int(top ? SizingEdge::TopRight : SizingEdge::BottomLeft);
    if (horizontal)
        return int(left ? SizingEdge::Left : SizingEdge::Right);
    return int(top ? SizingEdge::Top : SizingEdge::Bottom);
}

std::optional<WindowSize> CompositorSizing::Answer(WindowSize own, WindowSize offered, int a,
                                                   std::int64_t sinceAnswerMs)
{
    // A side moved by a pixel or two is the compositor's rounding (mutter keeps the height about
    // its middle), not the pointer.
    const auto moved = [](int from, int to) { return std::abs(to - from) > 2; };
    // A size that keeps one side of the drag's start belongs to the same drag, and the side that
    // changed leads; any other starts a drag from the window's own size. A size offered again, or
    // one with no side moved, keeps the edge it had, not the step back from the answer.
    const bool repeated = offered == offered_;
    offered_ = offered;
    if (base_ == WindowSize{} || (moved(base_.Width, offered.Width) && moved(base_.Height, offered.Height)))
        base_ = own;
    if (offered != answered_ || sinceAnswerMs >= pauseMs_)
        sameAnswers_ = 0;
    if (sameAnswers_ >= 2)
        return std::nullopt;
    const bool wider = moved(base_.Width, offered.Width);
    const bool taller = moved(base_.Height, offered.Height);
    if (!repeated && (wider || taller))
        edge_ = int(wider && taller ? SizingEdge::BottomLeft : wider ? SizingEdge::Right : SizingEdge::Bottom);
    const Rect kept = KeepProportion(Rect{0, 0, offered.Width, offered.Height}, edge_, a);
    const WindowSize keptSize{kept.Right - kept.Left, kept.Bottom - kept.Top};
    if (keptSize == offered)
        return std::nullopt;
    answered_ = offered;
    ++sameAnswers_;
    return keptSize;
}

namespace {

int DigitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (hex && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (hex && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::int32_t ParseYearAnswer(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return 0; // no digits at all
    // A hexadecimal literal may use all 32 bits (above 7FFFFFFF it reads as negative);
    // a decimal one must fit the signed range.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : 0x80000000ull;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const int d = DigitValue(s[i], hex);
        if (d < 0)
            return 0;
        value = value * (hex ? 16 : 10) + std::uint64_t(d);
        if (value > limit)
            return 0;
    }
    std::int64_t result = hex ? std::int64_t(std::int32_t(std::uint32_t(value))) : std::int64_t(value);
    if (negative)
        result = -result;
    if (result < std::numeric_limits<std::int32_t>::min() || result > std::numeric_limits<std::int32_t>::max())
        return 0;
    return std::int32_t(result);
}

YearAnswer EvaluateYearAnswer(const QString& answer)
{
    if (answer.isEmpty())
        return {};
    const std::int32_t value = ParseYearAnswer(answer);
    // Characters as the user sees them, not UTF-16 units.
    if (answer.toUcs4().size() > 4 || value < 1)
        return {YearAnswer::Invalid, 0};
    return {YearAnswer::Valid, std::uint16_t(value)};
}

QString InvalidYearText(const QString& answer)
{
    return answer + QStringLiteral(" is een ongeldig jaartal");
}

QString HelpText()
{
    return QStringLiteral("D.m.v. de cursortoetsen bladert\nu door de kalender.\n"
                          "____________________________\n"
                          "omhoog/omlaag\t: maanden\nlinks/rechts\t: jaren\nhome\t\t: huidige maand\n"
                          "enter\t\t: dagboek van vandaag\ndubbelklik\t: dagboek van die dag");
}

QString AboutText(const QString& version, const QString& company, const QString& legal, const QString& department,
                  const QString& phone, const QString& email)
{
    const QString versionPart = version.isEmpty() ? QString() : QStringLiteral("versie: ") + version;
    QStringList lines{QStringLiteral(" Ontworpen en uitgevoerd door:"), QString(), QString(6, u' ') + company,
                      QString()};
    // The maker's lines are settings of the build; one left empty is left out, not shown blank.
    for (const QString& line : {department, phone, email})
        if (!line.isEmpty())
            lines << line;
    lines << QString() << QString(13, u' ') + versionPart << QString(7, u' ') + legal;
    return lines.join(u'\n');
}

std::uint16_t VirtualKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Menu: return vk::Apps;
    default: break;
    }
    // The handlers read no other key; any other key clears the flags.
    return vk::None;
}

StepFlags FlagsForKey(std::uint16_t key)
{
    StepFlags f;
    f.MonthBack = key == vk::Down;
    f.MonthForward = key == vk::Up;
    f.YearBack = key == vk::Left;
    f.YearForward = key == vk::Right;
    return f;
}

StepFlags FlagsForWheel(int delta)
{
    StepFlags f;
    f.MonthForward = delta < 0;
    f.MonthBack = delta > 0;
    return f;
}

int WheelSteps::Add(int angle, int pixels, bool begin)
{
    if (begin)
        rest_ = 0;
    // 64 bits: no delta a device sends can overflow the sum.
    const long long units = angle != 0 ? angle : static_cast<long long>(pixels) * (kNotch / kPixelsPerNotch);
    if (units == 0)
        return 0;
    if (rest_ != 0 && (units > 0) != (rest_ > 0))
        rest_ = 0;
    const long long sum = rest_ + units;
    // Several notches can come in one event when the program was busy; more than a year's
    // worth is a device's glitch and must not keep the window stepping for minutes.
    constexpr long long kMaxSteps = 12;
    if (sum >= kMaxSteps * kNotch || sum <= -kMaxSteps * kNotch) {
        rest_ = 0;
        return sum > 0 ? int(kMaxSteps) : -int(kMaxSteps);
    }
    const long long steps = sum / kNotch; // towards 0: the rest keeps the sign of the turn
    rest_ = static_cast<int>(sum - steps * kNotch);
    return static_cast<int>(steps);
}

} // namespace wd
