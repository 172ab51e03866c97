/*
 * Repeats a step while ApplyStep accepts it: StartTimer steps once directly and then starts the
 * timer, and a tick whose step is refused stops the timer and resets count and pace.
 */
#include "step_engine.h"

#include "window_rules/app_state.h"
#include "window_rules/kal_logic.h"

#include <QTimer>

namespace wd {

namespace {

constexpr int kSlowInterval = 200;
constexpr int kFastInterval = 75;
constexpr int kStepsBeforeFast = 5;

} // namespace

StepEngine::StepEngine(AppState& state, QObject* parent) : QObject(parent), state_(state), timer_(new QTimer(this))
{
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(kSlowInterval);
    connect(timer_, &QTimer::timeout, this, &StepEngine::Timer1Timer);
}

void StepEngine::Timer1Timer()
{
    // A print job owns the view; the timer keeps its state.
    if (state_.PrintJobInProgress)
        return;
    if (ApplyStep(state_.view, state_.flags)) {
        // The count rises only after the step, so it reads 5 at the sixth; the seventh then comes
        // 75 ms later.
        if (repeatCount_ == kStepsBeforeFast)
            timer_->setInterval(kFastInterval); // restarts the period from now
        emit stepped();
        ++repeatCount_;
    } else {
        ReStartTimer();
    }
}

void StepEngine::StartTimer()
{
    Timer1Timer();
    timer_->start();
}

void StepEngine::ReStartTimer()
{
    timer_->stop();
    repeatCount_ = 0;
    timer_->setInterval(kSlowInterval);
}

} // namespace wd
