/*
 * Runs one sync as a chain of asynchronous requests in which an answer starts the next stage.
 * Start asks for the listing, Learned keeps the entries with own names, ReadBack fetches their
 * contents in batches, and Planned compares them with the wanted resources. Run then sends the
 * plan's writes, several at a time; a write is settled in StepDone, directly or by way of Recover,
 * and StepDone starts the next. The stages share plan_, result_ and the counters next_ and busy_.
 * Finish sets over_, after which late answers are dropped, so Finished is emitted once.
 */
#include "syncer.h"

#include "dav_xml.h"

#include <QHash>

namespace wd::sync {

namespace {

// Hrefs per calendar-multiget: one request for a year of shifts, a few for a decade.
constexpr qsizetype kMultigetBatch = 1000;

const DavClient::Headers kXml = {{"Content-Type", "application/xml; charset=utf-8"}};

bool Ok(const Answer& a)
{
    return a.status >= 200 && a.status <= 299;
}

// A failure that every further request would meet as well.
bool EndsAll(const Answer& a)
{
    // A 404 or 410 ends everything only after a PUT: Answered takes them as success for a DELETE,
    // and Recover deals with them before it gets to this test.
    return a.status == 0 || a.status == 401 || a.status == 403 || a.status == 404 || a.status == 410;
}

} // namespace

QString Summary(const SyncResult& r)
{
    QString out = QStringLiteral("%1 nieuw, %2 gewijzigd, %3 verwijderd, %4 ongewijzigd")
                      .arg(r.created)
                      .arg(r.changed)
                      .arg(r.removed)
                      .arg(r.unchanged);
    if (r.blocked > 0)
        out += QStringLiteral("; %1 overgeslagen: de plaats is bezet door een afspraak die niet van Wendeldag is")
                   .arg(r.blocked);
    // What is left is the plan's steps less those that went through, so failed steps and steps
    // never started count alike: 10 steps with 4 created, 3 changed and 1 removed leave 2.
    if (r.cancelled)
        out += QStringLiteral("; afgebroken, %1 van %2 wijzigingen niet gedaan")
                   .arg(r.steps - r.created - r.changed - r.removed)
                   .arg(r.steps);
    else if (!r.done && r.steps > 0)
        out += QStringLiteral("; %1 van %2 wijzigingen niet gedaan, de volgende synchronisatie doet ze alsnog")
                   .arg(r.steps - r.created - r.changed - r.removed)
                   .arg(r.steps);
    return out;
}

Syncer::Syncer(Account account, std::vector<WantedResource> wanted, bool dryRun, QObject* parent)
    : QObject(parent), client_(new DavClient(std::move(account), this)), wanted_(std::move(wanted)), dryRun_(dryRun)
{ }

Syncer::~Syncer()
{
    // Set before the abort, so that an answer delivered while aborting returns at its over_ check
    // and no Finished is emitted during destruction.
    over_ = true;
    client_->AbortAll();
}

QUrl Syncer::Collection() const
{
    // Resolving a relative name replaces whatever follows the last slash: against /cal/work, a.ics
    // becomes /cal/a.ics, against /cal/work/ it becomes /cal/work/a.ics. Without the added slash a
    // write would land beside the collection.
    QUrl url = client_->TheAccount().url;
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

QUrl Syncer::UrlOf(const Step& step) const
{
    // An href may be a full URL or a path; resolved() takes both. A step without one is placed in
    // the collection under its wanted name, so it must have wanted set.
    if (!step.href.isEmpty())
        return Collection().resolved(QUrl(step.href));
    return Collection().resolved(QUrl(step.wanted->name));
}

void Syncer::Start()
{
    // Only running_ and result_ are reset here. next_, busy_, finishedSteps_ and over_ keep their
    // values, so one Syncer serves one run.
    running_ = true;
    result_ = {};
    emit Progress(0, 0);
    client_->Send("PROPFIND", Collection(), PropfindEtags(), kXml + DavClient::Headers{{"Depth", "1"}},
                  [this](const Answer& a) { Learned(a); });
}

void Syncer::Cancel()
{
    if (!running_ || over_)
        return;
    // Both flags go up before the abort: an answer delivered during it may reach StepDone, which
    // must not start new steps and may itself call Finish. Hence the second look at over_ below.
    stopping_ = true;
    result_.cancelled = true;
    client_->AbortAll();
    if (!over_)
        Finish();
}

void Syncer::Fail(const QString& error)
{
    // The first error is the one kept. Other requests under way are not aborted; their answers
    // find over_ set and are dropped.
    if (result_.error.isEmpty())
        result_.error = error;
    Finish();
}

void Syncer::Finish()
{
    if (over_)
        return;
    over_ = true;
    running_ = false;
    result_.requests = client_->RequestsSent();
    // A dry run with nothing blocked is done too, even when its plan has steps. The signal goes
    // out last, so a slot sees the final result and Running() already false.
    result_.done = !result_.cancelled && result_.error.isEmpty() && result_.failed == 0 && result_.blocked == 0;
    emit Finished();
}

void Syncer::Learned(const Answer& a)
{
    if (over_)
        return;
    const Account& account = client_->TheAccount();
    // Only a 207 carries a multistatus body. Another 2xx means that the address answers but does
    // not speak WebDAV, which gets its own message.
    if (a.status != 207)
        return Fail(a.status == 0 || !Ok(a)
                        ? Explain(a, account)
                        : QStringLiteral("%1 is geen agenda (geen WebDAV-antwoord)").arg(account.url.toString()));
    QString why;
    const auto ms = ParseMultistatus(a.body, &why);
    if (!ms)
        return Fail(QStringLiteral("het antwoord van %1 is geen geldige WebDAV-XML (%2)").arg(account.url.host(), why));
    // Paths are compared decoded, so a server that writes %20 where the account has a blank still
    // matches. The collection's own entry may also come without its final slash.
    const QString collectionPath = Collection().path(QUrl::FullyDecoded);
    QStringList hrefs;
    std::vector<ServerResource> resources;
    for (const DavResponse& r : ms->responses) {
        const QUrl url = Collection().resolved(QUrl(r.href));
        if (url.path(QUrl::FullyDecoded) == collectionPath || url.path(QUrl::FullyDecoded) + '/' == collectionPath) {
            if (!r.calendar)
                return Fail(QStringLiteral("%1 is geen agenda").arg(account.url.toString()));
            continue;
        }
        if (r.collection)
            continue;
        const QString name = LastSegment(r.href);
        if (!IsOwnName(name))
            continue; // another program's: never read
        hrefs << r.href;
        // The facts stay empty until ReadBack has the contents.
        resources.push_back({r.href, name, r.etag, {}});
    }
    ReadBack(hrefs, std::move(resources));
}

void Syncer::ReadBack(const QStringList& hrefs, std::vector<ServerResource> resources)
{
    if (hrefs.isEmpty())
        return Planned(resources);
    // The answers arrive after this function has returned, in no fixed order, so the list and the
    // countdown live on the heap, shared by the callbacks.
    auto shared = std::make_shared<std::vector<ServerResource>>(std::move(resources));
    // Rounded up to whole batches: 2500 hrefs give (2500 + 999) / 1000 = 3 requests.
    auto pending = std::make_shared<int>(int((hrefs.size() + kMultigetBatch - 1) / kMultigetBatch));
    for (qsizetype i = 0; i < hrefs.size(); i += kMultigetBatch) {
        client_->Send("REPORT", Collection(), Multiget(hrefs.mid(i, kMultigetBatch)),
                      kXml + DavClient::Headers{{"Depth", "1"}}, [this, shared, pending](const Answer& a) {
                          if (over_)
                              return;
                          const Account& account = client_->TheAccount();
                          if (a.status != 207)
                              return Fail(Explain(a, account));
                          QString why;
                          const auto ms = ParseMultistatus(a.body, &why);
                          if (!ms)
                              return Fail(QStringLiteral("het antwoord van %1 is geen geldige WebDAV-XML (%2)")
                                              .arg(account.url.host(), why));
                          // Matched by name, since a server may spell the same href differently in
                          // two answers. The pointers lead into ms and hold only within this
                          // callback.
                          QHash<QString, const DavResponse*> byName;
                          for (const DavResponse& r : ms->responses)
                              byName.insert(LastSegment(r.href), &r);
                          for (ServerResource& s : *shared) {
                              const auto it = byName.constFind(s.name);
                              // Resources of the other batches are not in this answer and are
                              // passed over too.
                              if (it == byName.constEnd() || (*it)->calendarData.isEmpty())
                                  continue;
                              s.facts = ReadResource(std::string_view((*it)->calendarData.constData(),
                                                                      std::size_t((*it)->calendarData.size())));
                              // The ETag that came with these contents replaces the listing's, so
                              // that If-Match later guards the very version that was compared.
                              if (!(*it)->etag.isEmpty())
                                  s.etag = (*it)->etag;
                          }
                          // Planning waits for the last batch: a partly filled list would be
                          // compared as if the rest had no contents.
                          if (--*pending == 0)
                              Planned(*shared);
                      });
    }
}

void Syncer::Planned(const std::vector<ServerResource>& resources)
{
    plan_ = MakePlan(wanted_, resources);
    result_.unchanged = plan_.unchanged;
    result_.blocked = int(plan_.blocked.size());
    result_.steps = int(plan_.steps.size());
    // A blocked name does not stop the other steps, but the error set here keeps the run from
    // counting as done. Only the first name is given.
    if (!plan_.blocked.empty())
        result_.error = QStringLiteral("%1 niet geschreven: de plaats is bezet door een afspraak die niet van "
                                       "Wendeldag is")
                            .arg(QString::fromStdString(plan_.blocked.front()));
    if (dryRun_ || plan_.steps.empty())
        return Finish();
    emit Progress(0, result_.steps);
    // Fills the free slots; from here on StepDone refills them one by one.
    while (next_ < plan_.steps.size() && busy_ < kParallelRequests)
        Run(next_++);
}

void Syncer::Run(std::size_t index)
{
    const Step& step = plan_.steps[index];
    // A step holds its slot until StepDone, also while Recover reads and writes again. The
    // callback keeps the index, which stays valid because the plan is not changed after Planned.
    ++busy_;
    const auto finished = [this, index](const Answer& a) { Answered(index, a, false); };
    if (step.kind == StepKind::Remove) {
        client_->Send("DELETE", UrlOf(step), {}, {{"If-Match", step.etag}}, finished);
        return;
    }
    const QByteArray body = QByteArray::fromStdString(step.wanted->body);
    DavClient::Headers headers = {{"Content-Type", "text/calendar; charset=utf-8"}};
    if (step.kind == StepKind::Create)
        headers.append(std::pair<QByteArray, QByteArray>("If-None-Match", "*"));
    else
        headers.append(std::pair<QByteArray, QByteArray>("If-Match", step.etag));
    client_->Send("PUT", UrlOf(step), body, headers, finished);
}

// The server's answer to a step's write, the first time or once more after a 412. A time-out
// or a refused certificate on the first write ends the whole run.
void Syncer::Answered(std::size_t index, const Answer& a, bool again)
{
    if (over_)
        return;
    const Step& s = plan_.steps[index];
    // A resource that is already gone is what a removal wanted.
    if (Ok(a) || (s.kind == StepKind::Remove && (a.status == 404 || a.status == 410)))
        return StepDone(index, true);
    if (a.status == 412)
        return Recover(index, again);
    StepDone(index, false, Explain(a, client_->TheAccount()), EndsAll(a) || (!again && (a.timedOut || a.certificate)));
}

// After a 412: read the resource as it is now and do the step once more on that state.
void Syncer::Recover(std::size_t index, bool again)
{
    const QString changed = QStringLiteral("een afspraak veranderde tijdens het synchroniseren");
    // A second 412 fails the step, so a resource that keeps changing cannot cause an endless loop.
    if (again)
        return StepDone(index, false, changed);
    const QUrl url = UrlOf(plan_.steps[index]);
    client_->Send("GET", url, {}, {}, [this, index, url, changed](const Answer& got) {
        if (over_)
            return;
        Step& step = plan_.steps[index];
        const auto retry = [this, index](const Answer& a) { Answered(index, a, true); };
        // Gone meanwhile: a removal is finished, while a change now becomes a creation, again on
        // condition that the name is free.
        if (got.status == 404 || got.status == 410) {
            if (step.kind == StepKind::Remove)
                return StepDone(index, true);
            client_->Send("PUT", url, QByteArray::fromStdString(step.wanted->body),
                          {{"Content-Type", "text/calendar; charset=utf-8"}, {"If-None-Match", "*"}}, retry);
            return;
        }
        if (!Ok(got))
            return StepDone(index, false, Explain(got, client_->TheAccount()), EndsAll(got));
        const ResourceFacts facts = ReadResource(std::string_view(got.body.constData(), std::size_t(got.body.size())));
        // Without an ETag the second write could not be made conditional, so it is refused like a
        // foreign resource. Such a step counts as blocked and as failed.
        if (!facts.ours || got.etag.isEmpty()) {
            ++result_.blocked;
            return StepDone(index, false,
                            QStringLiteral("%1: de plaats is bezet door een afspraak die niet van "
                                           "Wendeldag is")
                                .arg(QString::fromStdString(step.label)));
        }
        if (step.kind == StepKind::Remove) {
            client_->Send("DELETE", url, {}, {{"If-Match", got.etag}}, retry);
            return;
        }
        // The server already holds the wanted contents, so there is nothing to write; the step
        // still counts as done.
        if (facts.canon == step.wanted->canon)
            return StepDone(index, true);
        client_->Send("PUT", url, QByteArray::fromStdString(step.wanted->body),
                      {{"Content-Type", "text/calendar; charset=utf-8"}, {"If-Match", got.etag}}, retry);
    });
}

void Syncer::StepDone(std::size_t index, bool ok, const QString& problem, bool fatal)
{
    --busy_;
    ++finishedSteps_;
    if (ok) {
        switch (plan_.steps[index].kind) {
        case StepKind::Create: ++result_.created; break;
        case StepKind::Change: ++result_.changed; break;
        case StepKind::Remove: ++result_.removed; break;
        }
    } else {
        ++result_.failed;
        if (result_.error.isEmpty())
            result_.error = problem;
        // Stops new steps only; writes under way still finish and are counted.
        if (fatal)
            stopping_ = true;
    }
    // A slot may call Cancel here. stopping_ then holds the loop back, and a second Finish returns
    // at once.
    emit Progress(finishedSteps_, result_.steps);
    while (!stopping_ && next_ < plan_.steps.size() && busy_ < kParallelRequests)
        Run(next_++);
    // After a fatal failure with two other writes busy, the run ends with the second of their
    // answers, not before.
    if (busy_ == 0 && (stopping_ || next_ == plan_.steps.size()))
        Finish();
}

} // namespace wd::sync
