#pragma once
// Today's date and the current time, injectable so midnight and blinking can be tested. Not
// to be confused with the main window's `Clock`, its 700 ms timer.
#include "window_rules/today.h"

#include <QDateTime>

namespace wd {

class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual QDateTime Now() const = 0;
    Date Today() const { return DateOf(Now().date()); }
};

class SystemTimeSource final : public TimeSource {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// A time the tests set by hand.
class ManualTimeSource final : public TimeSource {
public:
    explicit ManualTimeSource(QDateTime now) : now_(std::move(now)) { }
    QDateTime Now() const override { return now_; }
    void Set(QDateTime now) { now_ = std::move(now); }

private:
    QDateTime now_;
};

} // namespace wd
