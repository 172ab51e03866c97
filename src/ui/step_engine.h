#pragma once
// The step engine the navigator owns and the arrow keys and the wheel of the main window use
// as well: the step flags applied to the view, once at once and then on `Timer1`, first every
// 200 ms, from the sixth step every 75 ms.
#include <QObject>

#include <cstdint>

class QTimer;

namespace wd {

struct AppState;

class StepEngine final : public QObject {
    Q_OBJECT
public:
    explicit StepEngine(AppState& state, QObject* parent = nullptr);

    QTimer* Timer1() const { return timer_; }
    // Steps since the timer was last reset.
    std::int32_t RepeatCount() const { return repeatCount_; }

    // The step routine: applies the flags, has the main window repainted at once, counts.
    void Timer1Timer();
    // One step at once, then the timer at its current interval.
    void StartTimer();
    // Stops the repeat and resets its pace.
    void ReStartTimer();

signals:
    // The view moved: the main window repaints before the step returns (direct connection).
    void stepped();

private:
    AppState& state_;
    QTimer* timer_;
    std::int32_t repeatCount_ = 0;
};

} // namespace wd
