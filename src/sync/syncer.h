#pragma once
// One sync: make the collection hold exactly the wanted resources. It learns the collection
// with one PROPFIND (names and ETags) and reads back only the resources with this program's
// names (calendar-multiget), then writes what differs: PUT with If-None-Match: * for a new one,
// PUT and DELETE with If-Match for a changed or removed one. A name always follows from the UID,
// so a sync cut short anywhere leaves nothing the next one cannot finish, and never a double.
// When the server says a resource changed meanwhile (412), it is read again and written once
// more if it is still this program's: the rota's event wins over an edit on a phone.
#include "dav_client.h"
#include "plan.h"
#include "resource.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

namespace wd::sync {

struct SyncResult {
    bool done = false; // every step of the plan went through
    bool cancelled = false;
    int created = 0, changed = 0, removed = 0, unchanged = 0;
    int failed = 0;   // steps that did not go through
    int blocked = 0;  // wanted names taken by a resource that is not this program's
    int steps = 0;    // the plan's steps
    QString error;    // the first failure, in Dutch; empty when done
    int requests = 0; // HTTP requests sent
};

// "2 nieuw, 1 gewijzigd, 0 verwijderd, 240 ongewijzigd", and what failed.
QString Summary(const SyncResult& result);

class Syncer : public QObject {
    Q_OBJECT
public:
    // dryRun: learn and plan, write nothing.
    Syncer(Account account, std::vector<WantedResource> wanted, bool dryRun, QObject* parent = nullptr);
    ~Syncer() override;

    void Start();
    // Ends the requests under way; what went through stays, and Finished follows.
    void Cancel();

    const SyncResult& Result() const { return result_; }
    const Plan& ThePlan() const { return plan_; }
    bool Running() const { return running_; }

signals:
    // done of total steps; total is 0 while the collection is being read.
    void Progress(int done, int total);
    void Finished();

private:
    void Learned(const Answer& answer);
    void ReadBack(const QStringList& hrefs, std::vector<ServerResource> resources);
    void Planned(const std::vector<ServerResource>& resources);
    void Run(std::size_t index);
    void Answered(std::size_t index, const Answer& answer, bool again);
    void Recover(std::size_t index, bool again);
    void StepDone(std::size_t index, bool ok, const QString& problem = {}, bool fatal = false);
    void Fail(const QString& error);
    void Finish();
    QUrl Collection() const;
    QUrl UrlOf(const Step& step) const;

    DavClient* client_;
    std::vector<WantedResource> wanted_;
    bool dryRun_;
    Plan plan_;
    SyncResult result_;
    std::size_t next_ = 0;
    int busy_ = 0;
    int finishedSteps_ = 0;
    bool stopping_ = false; // no new steps: cancelled, or a failure that ends every step
    bool running_ = false;
    bool over_ = false;
};

} // namespace wd::sync
