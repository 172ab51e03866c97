// The calendar sync: its own CPU on canned server answers (reading the collection back and
// planning), over calendars of one to ten years of a team; and whole syncs of 13 months of the
// worker's own shifts against a loopback Radicale, first and without a change, with the requests
// they send.
#include "../tests/sync/radicale.h"
#include "ical/shift_events.h"
#include "sync/dav_xml.h"
#include "sync/plan.h"
#include "sync/resource.h"
#include "sync/syncer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono;
using namespace wd;

// Every input is a constant, the stamp passed at the end included, so the timed work depends on
// the number of years and not on the day of the run.
std::vector<sync::WantedResource> TeamYears(int years)
{
    const Date from = MakeDate(2025, 1, 1);
    // Steps whole calendar years and then one day back: 1 year ends on 31 December 2025, 10 years
    // on 31 December 2034, leap days included.
    const Date to = sys_days{year_month_day{from} + std::chrono::years{years}} - std::chrono::days{1};
    sync::WantedOptions o;
    o.zone = "Europe/Amsterdam";
    o.calendarName = "Wendeldag ploeg groen";
    o.prodid = "-//bench//NL";
    return sync::WantedResources(ical::TeamEvents(*TeamOfName("groen"), from, to, DefaultShiftTimes()), o,
                                 sys_seconds{seconds{1700000000}});
}

// The multiget answer a server gives for every resource of the calendar.
QByteArray Answer(const std::vector<sync::WantedResource>& resources)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Both namespaces are declared before the first element, so the declarations land on the root
    // and every element below uses the short prefixes. Left out, the writer would make up prefixes
    // of its own.
    w.writeNamespace(QStringLiteral("DAV:"), QStringLiteral("d"));
    w.writeNamespace(QStringLiteral("urn:ietf:params:xml:ns:caldav"), QStringLiteral("c"));
    w.writeStartElement(QStringLiteral("DAV:"), QStringLiteral("multistatus"));
    int n = 0;
    for (const auto& r : resources) {
        w.writeStartElement(QStringLiteral("DAV:"), QStringLiteral("response"));
        w.writeTextElement(QStringLiteral("DAV:"), QStringLiteral("href"), QStringLiteral("/anna/cal/") + r.name);
        w.writeStartElement(QStringLiteral("DAV:"), QStringLiteral("propstat"));
        w.writeStartElement(QStringLiteral("DAV:"), QStringLiteral("prop"));
        // The etag carries its own double quotes, as HTTP has it, and the counter makes each one
        // different: "1" for the first resource, "2" for the next.
        w.writeTextElement(QStringLiteral("DAV:"), QStringLiteral("getetag"), QStringLiteral("\"%1\"").arg(++n));
        w.writeTextElement(QStringLiteral("urn:ietf:params:xml:ns:caldav"), QStringLiteral("calendar-data"),
                           QString::fromStdString(r.body));
        w.writeEndElement();
        w.writeTextElement(QStringLiteral("DAV:"), QStringLiteral("status"), QStringLiteral("HTTP/1.1 200 OK"));
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Reading the server's answer and planning a sync that has nothing to do: the sync's own work.
void BM_ReadBackAndPlan(benchmark::State& state)
{
    // Both sides come from the same vector: the answer is written from the wanted resources, so
    // the plan compares each one with its own copy. Building them stays outside the timed loop.
    const auto wanted = TeamYears(int(state.range(0)));
    const QByteArray answer = Answer(wanted);
    for (auto _ : state) {
        const auto ms = sync::ParseMultistatus(answer);
        std::vector<sync::ServerResource> server;
        server.reserve(ms->responses.size());
        for (const auto& r : ms->responses)
            server.push_back(
                {r.href, sync::LastSegment(r.href), r.etag,
                 sync::ReadResource(std::string_view(r.calendarData.constData(), std::size_t(r.calendarData.size())))});
        const sync::Plan plan = sync::MakePlan(wanted, server);
        // Keeps the compiler from dropping a plan whose result is otherwise unread.
        benchmark::DoNotOptimize(plan.unchanged);
    }
    state.counters["events"] = double(wanted.size());
    // The fit runs over the number of resources, not over the years argument, as the work is done
    // per resource.
    state.SetComplexityN(std::int64_t(wanted.size()));
}

// Building the wanted resources: the events, their VCALENDARs and canons.
void BM_Wanted(benchmark::State& state)
{
    // Declared outside the loop so that the count of the last pass is there for the counters.
    std::size_t n = 0;
    for (auto _ : state)
        n = TeamYears(int(state.range(0))).size();
    state.counters["events"] = double(n);
    state.SetComplexityN(std::int64_t(n));
}

// Borrowed from the unique_ptr in main and null when the Radicale package is not found. The sync
// benchmarks test it before they use it.
Radicale* gServer = nullptr;
// Numbers the collections, so that every NewCalendar() call gets a URL not used before in this
// run.
int gCalendar = 0;

std::vector<sync::WantedResource> Mine13Months()
{
    std::vector<DiaryEntry> entries;
    // Gives 21 entries, from day 3 (4 January) to day 343 (10 December). The step is odd, so the
    // parity of d flips each time and Leave and Note alternate.
    for (int d = 3; d < 360; d += 17) {
        DiaryEntry e;
        e.id = d;
        e.date = MakeDate(2025, 1, 1) + std::chrono::days{d};
        e.kind = d % 2 ? DiaryKind::Leave : DiaryKind::Note;
        e.text = "notitie";
        entries.push_back(e);
    }
    sync::WantedOptions o;
    o.zone = "Europe/Amsterdam";
    o.calendarName = "Wendeldag mijn diensten";
    o.prodid = "-//bench//NL";
    return sync::WantedResources(
        ical::MyEvents(*TeamOfName("groen"), entries, MakeDate(2025, 1, 1), MakeDate(2026, 1, 31), DefaultShiftTimes()),
        o, sys_seconds{seconds{1700000000}});
}

// Runs one sync to its end in a local event loop. The wanted resources are taken by value because
// the syncer consumes them; the caller keeps its own for the next pass, and that copy is part of
// the measured time.
sync::SyncResult Run(const QString& collection, std::vector<sync::WantedResource> wanted)
{
    sync::Syncer syncer({QUrl(collection), "anna", gServer->Password(), {}, 60000}, std::move(wanted), false);
    QEventLoop loop;
    QObject::connect(&syncer, &sync::Syncer::Finished, &loop, &QEventLoop::quit);
    syncer.Start();
    // A sync that has already ended within Start() must not enter the loop: its quit() came before
    // exec() and would have no effect, so exec() would wait forever.
    if (syncer.Running())
        loop.exec();
    return syncer.Result();
}

QString NewCalendar()
{
    const QString url = gServer->Url() + QStringLiteral("anna/bench-%1/").arg(++gCalendar);
    sync::DavClient client({QUrl(url), "anna", gServer->Password(), {}, 60000});
    QEventLoop loop;
    // The client and the loop are locals captured by the callback, so the function stays in exec()
    // until the answer has come.
    client.Send("MKCALENDAR", QUrl(url), sync::MakeCalendarBody("bench"), {},
                [&](const sync::Answer&) { loop.quit(); });
    loop.exec();
    return url;
}

void BM_FirstSyncMine13Months(benchmark::State& state)
{
    if (!gServer || !gServer->Up())
        return state.SkipWithError("radicale is not installed");
    const auto wanted = Mine13Months();
    sync::SyncResult r;
    for (auto _ : state) {
        // A first sync needs a new collection on every pass; syncing into the previous one would
        // measure the case without changes. Creating it is kept out of the time.
        state.PauseTiming();
        const QString url = NewCalendar();
        state.ResumeTiming();
        r = Run(url, wanted);
    }
    // The request and write counters describe the last pass only, since r is overwritten each
    // time.
    state.counters["events"] = double(wanted.size());
    state.counters["requests"] = r.requests;
    state.counters["writes"] = r.created + r.changed + r.removed;
    if (!r.done)
        state.SkipWithError(r.error.toStdString().c_str());
}

void BM_NoChangeSyncMine13Months(benchmark::State& state)
{
    if (!gServer || !gServer->Up())
        return state.SkipWithError("radicale is not installed");
    const auto wanted = Mine13Months();
    const QString url = NewCalendar();
    // An untimed sync fills the collection first, so the timed ones compare against what it wrote.
    Run(url, wanted);
    sync::SyncResult r;
    for (auto _ : state)
        r = Run(url, wanted);
    state.counters["events"] = double(wanted.size());
    state.counters["requests"] = r.requests;
    state.counters["writes"] = r.created + r.changed + r.removed;
    if (!r.done)
        state.SkipWithError(r.error.toStdString().c_str());
}

} // namespace

// The linear fit uses the N that the benchmark sets with SetComplexityN, over all four calendar
// lengths.
BENCHMARK(BM_ReadBackAndPlan)
    ->ArgName("years")
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Wanted)
    ->ArgName("years")
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// Wall time, because much of a sync is waiting for the server, which this process's CPU time would
// not show. The iteration count is fixed, so the library does not choose it from the timings.
BENCHMARK(BM_FirstSyncMine13Months)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_NoChangeSyncMine13Months)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

int main(int argc, char** argv)
{
    // Has to exist before any benchmark runs an event loop.
    QCoreApplication app(argc, argv);
    // Points the session bus at a path that does not exist, before the server and the benchmarks
    // start, so the run does not depend on the desktop's bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    std::unique_ptr<Radicale> server;
    // Without the package gServer stays null: the two sync benchmarks are skipped with an error
    // and the CPU ones still run. The server is declared after app and lives until main returns,
    // so it outlasts every benchmark.
    if (QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/radicale"))) {
        server = std::make_unique<Radicale>();
        gServer = server.get();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
