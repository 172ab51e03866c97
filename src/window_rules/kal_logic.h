#pragma once
// The main window's rules that need no window: the view's range, a step, the proportion
// while sizing, the year answer of "Ga naar jaar?", the key codes and the fixed texts.
#include "app_state.h"
#include "sheet/canvas.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace wd {

inline constexpr const char* ApplicationTitle = "Wendeldag Tolvar Brakmonde";

// Keeps the view within February 0001 .. November 9999, which the month sheet needs.
// The corrected month is stored back so the next step starts from it.
void ClampView(ViewState& view);

// Whether the view shows the month of the day.
bool IsMonthShown(const ViewState& view, Date day);
// Points the view at the month of the day (the start, "vandaag", a new date); false when it
// showed that month already.
bool ShowMonthOf(ViewState& view, Date day);

// One step of the step engine: applies the four flags to the view, without a range check
// (the refresh that follows clamps). Returns whether any flag was set.
bool ApplyStep(ViewState& view, const StepFlags& flags);

// The edge or corner the user drags (the values of the WMSZ_* codes).
enum class SizingEdge : int {
    Left = 1,
    Right = 2,
    Top = 3,
    TopLeft = 4,
    TopRight = 5,
    Bottom = 6,
    BottomLeft = 7,
    BottomRight = 8,
};

// The proportion keeper: changes one side of the proposed outer rectangle so that the part
// below the caption and the menu bar (together `a` pixels high) stays close to 4 : 3.
// An unknown edge value leaves the rectangle as it is.
Rect KeepProportion(Rect proposed, int edge, int a);

// Where the window system reports only the size a drag left (X11): the edge to keep the
// proportion for, from the old and the new outer rectangle and, when the mouse held the frame,
// where it is on the new one (a drag keeps the held edge under the mouse). A corner, or an
// edge seen together with the other dimension, lets the height follow the width; the top or
// bottom edge alone lets the width follow. 0 when the size did not change.
struct ScreenPoint {
    int X = 0;
    int Y = 0;
};
int DraggedEdge(const Rect& before, const Rect& after, const std::optional<ScreenPoint>& mouse);

// Where the compositor sizes the window and tells neither that a drag is on nor which edge it
// holds (Wayland): the answer to each size it offers, in outer sizes. A drag offers the size it
// started from with the held sides moved, whatever the window answered in between; as it ends
// it offers its last size once more, and so may the next drag as it starts.
struct WindowSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const WindowSize&) const = default;
};
class CompositorSizing {
public:
    // `pauseMs`: the same size offered this long after the answer to it is asked anew; sooner,
    // the compositor insists, and gets two answers in a row, not a tug of war.
    explicit CompositorSizing(int pauseMs) : pauseMs_(pauseMs) { }
    // The window's size before the offer, the size offered, `a` as for KeepProportion, and the
    // milliseconds since the last answer. Returns the size to take instead, if any.
    std::optional<WindowSize> Answer(WindowSize own, WindowSize offered, int a, std::int64_t sinceAnswerMs);

private:
    int pauseMs_;
    WindowSize base_;     // the size the drag started from
    WindowSize offered_;  // the last size offered
    WindowSize answered_; // the last size answered
    int edge_ = 0;        // the edge the last size offered was taken for
    int sameAnswers_ = 0; // answers in a row to that size
};

// The year answer as a signed 32-bit number; 0 when it does not convert. Leading blanks are
// skipped, then an optional sign, then decimal digits or `$`, `x` or `0x` (either case) and
// hexadecimal digits; nothing may follow. Only ASCII digits count, whatever the locale.
std::int32_t ParseYearAnswer(QStringView answer);

struct YearAnswer {
    enum Kind { Empty, Invalid, Valid } kind = Empty;
    std::uint16_t year = 0; // when Valid: 1 .. 9999
};

// What "Ga naar jaar?" does with the answer: nothing, the error, or the year.
YearAnswer EvaluateYearAnswer(const QString& answer);

// " is een ongeldig jaartal" after the answer as typed.
QString InvalidYearText(const QString& answer);

QString HelpText();

// The lines of the About box: ten, less the maker's lines that are empty.
QString AboutText(const QString& version, const QString& company, const QString& legal, const QString& department,
                  const QString& phone, const QString& email);

// Windows key codes the key handlers work with.
namespace vk {
inline constexpr std::uint16_t None = 0;
inline constexpr std::uint16_t Return = 13; // Enter on the main keys and the keypad: the day window
inline constexpr std::uint16_t Escape = 27;
inline constexpr std::uint16_t Home = 36;
inline constexpr std::uint16_t Left = 37;
inline constexpr std::uint16_t Up = 38;
inline constexpr std::uint16_t Right = 39;
inline constexpr std::uint16_t Down = 40;
inline constexpr std::uint16_t Apps = 93; // the context-menu key
} // namespace vk

// The key code of a Qt key the handlers read; every other key gives vk::None.
std::uint16_t VirtualKeyOf(int qtKey);

// The four flags as a key press assigns them: only an arrow key sets one.
StepFlags FlagsForKey(std::uint16_t key);

// The flags of one wheel step: towards the user (delta below 0) a month forward.
StepFlags FlagsForWheel(int delta);

// A wheel step is a standard notch: 120 units of angle. A high-resolution wheel or a touchpad
// sends parts of a notch, which add up here to whole steps, so one notch moves one month
// however finely the device reports it.
class WheelSteps {
public:
    static constexpr int kNotch = 120;
    // Pixels a device that reports only pixels must move for one step: a notch scrolls three
    // lines of 20 pixels in a list.
    static constexpr int kPixelsPerNotch = 60;

    // One wheel event: its angle, or, when that is 0, its pixels (both in Qt's sign: above 0
    // away from the user). `begin`: a touchpad gesture starts. Returns the steps completed,
    // signed like the input; turning back starts a new notch.
    int Add(int angle, int pixels, bool begin = false);

private:
    int rest_ = 0; // units of angle towards the next step
};

} // namespace wd
