#pragma once
// The worker's diary as the main window asks it: the marks of a range of dates, a day's
// entries, the one message about a bad file, and a signal whenever the diary changed, through
// this program or another one (wendeldag-cli diary import while the calendar runs).
// Without a diary file it gives no marks and no entries, so the window looks and acts exactly
// as without it.
#include "diary/diary_store.h"
#include "sheet/sheet.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class QTimer;

namespace wd {

class DiaryPart : public QObject {
    Q_OBJECT
public:
    // Looks for the file without opening it when there is none.
    explicit DiaryPart(std::filesystem::path path, QObject* parent = nullptr);
    ~DiaryPart() override;

    diary::DiaryStore& store() { return *store_; }

    // The marks of the dates from..to; null while there is no usable diary file. Read from
    // the file once per change of range or of the diary.
    const DayMarks* MarksFor(Date from, Date to);
    // The day's entries; none without a usable file.
    std::vector<DiaryEntry> EntriesOf(Date date);
    // What is wrong with the diary file, in Dutch; empty when nothing is.
    QString Problem() const;

    // This program has changed the diary.
    void Saved();
    // Looks whether another program has changed the diary (made the file, committed to it);
    // the window's timer asks twice a second. Emits changed() when it has.
    void Look();
    static constexpr int kLookInterval = 500; // ms

signals:
    // Marks, entries or the team may differ from what was read before.
    void changed();

private:
    bool Usable() const;

    std::unique_ptr<diary::DiaryStore> store_;
    QTimer* look_ = nullptr;
    std::uint64_t seenStamp_ = 0; // the store's change stamp of the last changed()
    bool checked_ = false;        // the first look has checked the file's pages

    DayMarks marks_;
    Date marksFrom_{}, marksTo_{};
    std::uint64_t marksStamp_ = 0;
    bool marksValid_ = false;
};

} // namespace wd
