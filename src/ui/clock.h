#pragma once
// Today's date and the current time, injectable so midnight and blinking can be tested.
#include "rules/date.h"

#include <QDateTime>

namespace wd {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    Date Today() const
    {
        const QDate d = Now().date();
        return MakeDate(d.year(), unsigned(d.month()), unsigned(d.day()));
    }
};

class SystemClock final : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// A clock the tests set by hand.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }
    void Set(QDateTime now) { now_ = std::move(now); }

private:
    QDateTime now_;
};

} // namespace wd
