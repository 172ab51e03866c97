#include "diary_part.h"

#include <QTimer>

namespace wd {

DiaryPart::DiaryPart(std::filesystem::path path, QObject* parent)
    : QObject(parent), store_(std::make_unique<diary::DiaryStore>(std::move(path)))
{
    seenStamp_ = store_->ChangeStamp();
    // A stat while there is no file, one PRAGMA data_version while there is: no file is read.
    look_ = new QTimer(this);
    look_->setInterval(kLookInterval);
    look_->setTimerType(Qt::CoarseTimer);
    connect(look_, &QTimer::timeout, this, &DiaryPart::Look);
    look_->start();
}

DiaryPart::~DiaryPart() = default;

bool DiaryPart::Usable() const
{
    return store_->State() != diary::DiaryState::Absent && store_->State() != diary::DiaryState::Unusable;
}

const DayMarks* DiaryPart::MarksFor(Date from, Date to)
{
    if (!Usable())
        return nullptr;
    const std::uint64_t stamp = store_->ChangeStamp();
    if (!marksValid_ || from != marksFrom_ || to != marksTo_ || stamp != marksStamp_) {
        marks_.clear();
        for (const auto& [date, kinds] : store_->Marks(from, to))
            marks_.push_back(DayMark{date, kinds});
        marksFrom_ = from;
        marksTo_ = to;
        marksStamp_ = stamp;
        marksValid_ = true;
    }
    return &marks_;
}

std::vector<DiaryEntry> DiaryPart::EntriesOf(Date date)
{
    if (!Usable())
        return {};
    return store_->Entries(date, date);
}

QString DiaryPart::Problem() const
{
    return QString::fromStdString(store_->Problem());
}

void DiaryPart::Saved()
{
    marksValid_ = false;
    seenStamp_ = store_->ChangeStamp();
    emit changed();
}

void DiaryPart::Look()
{
    if (!checked_) {
        // Every page read once, after the window is on screen rather than before it: a damaged
        // file is then said at once, not at the first save.
        checked_ = true;
        store_->Verify();
    }
    store_->Refresh(); // a diary another program has made since
    const std::uint64_t stamp = store_->ChangeStamp();
    if (stamp == seenStamp_)
        return;
    seenStamp_ = stamp;
    marksValid_ = false;
    emit changed();
}

} // namespace wd
