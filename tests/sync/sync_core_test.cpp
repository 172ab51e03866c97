// The sync's parts on canned server answers: the multistatus reader, the resource reader that
// decides "unchanged", the resource names and the plan.
#include "ical/shift_events.h"
#include "sync/dav_xml.h"
#include "sync/plan.h"
#include "sync/resource.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace wd::sync;
using namespace std::chrono;

// Three responses: the calendar itself, an event with one found and one missing property, and an
// event that is gone. The carriage returns are written as &#13; because an XML parser turns a
// plain CR LF into LF, and the test wants to see them arrive in the calendar data.
const QByteArray kAnswer = R"(<?xml version="1.0" encoding="utf-8"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
  <response><href>/anna/cal/</href>
    <propstat><prop><resourcetype><collection/><C:calendar/></resourcetype><getetag/></prop>
      <status>HTTP/1.1 200 OK</status></propstat></response>
  <response><href>/anna/cal/wendeldag-20250101-O-groen.ics</href>
    <propstat><prop><getetag>"e1"</getetag><C:calendar-data>BEGIN:VCALENDAR&#13;
END:VCALENDAR&#13;
</C:calendar-data></prop><status>HTTP/1.1 200 OK</status></propstat>
    <propstat><prop><displayname>verloren</displayname></prop><status>HTTP/1.1 404 Not Found</status></propstat>
  </response>
  <response><href>/anna/cal/weg.ics</href><status>HTTP/1.1 404 Not Found</status></response>
</multistatus>)";

TEST(SyncXml, ReadsOnlyTheFoundPropertiesOfEachResponse)
{
    QString why;
    const auto ms = ParseMultistatus(kAnswer, &why);
    ASSERT_TRUE(ms) << why.toStdString();
    // Has to stop the test when it fails, since the lines below index the three responses.
    ASSERT_EQ(ms->responses.size(), 3u);
    EXPECT_TRUE(ms->responses[0].collection && ms->responses[0].calendar);
    EXPECT_EQ(ms->responses[1].etag, "\"e1\"");
    EXPECT_EQ(ms->responses[1].calendarData, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    EXPECT_TRUE(ms->responses[1].displayName.isEmpty()) << "a property of a 404 propstat is not there";
    EXPECT_EQ(ms->responses[2].status, 404);
    EXPECT_EQ(LastSegment(ms->responses[1].href), "wendeldag-20250101-O-groen.ics");
    EXPECT_EQ(LastSegment(QStringLiteral("https://h/a%20b/x%40y.ics")), "x@y.ics");
}

TEST(SyncXml, RefusesWhatIsNotAWellFormedMultistatus)
{
    // An HTML error page, plain text, nothing at all, an answer cut off halfway, a response
    // without an href, and a second root element after a complete answer. Each must give a reason
    // as well as a refusal. A cut-off list taken for a whole one would make events look absent
    // that are there.
    for (const QByteArray& bad : {QByteArray("<html>502 Bad Gateway</html>"), QByteArray("garbage"), QByteArray(),
                                  kAnswer.left(kAnswer.size() / 2),
                                  QByteArray("<multistatus xmlns='DAV:'><response><status>HTTP/1.1 200 OK</status>"
                                             "</response></multistatus>"),
                                  kAnswer + "<extra/>"}) {
        QString why;
        EXPECT_FALSE(ParseMultistatus(bad, &why)) << bad.toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
}

// The start date and the time stamp are fixed, so each run builds the same resources. The end date
// counts as a day of its own: 15 days run from 25 March to 8 April 2025. The team must be a known
// one, as the lookup is dereferenced unchecked.
std::vector<WantedResource> Wanted(const char* team, int days, const std::string& zone = "Europe/Amsterdam")
{
    const wd::Date from = wd::MakeDate(2025, 3, 25);
    const auto events = wd::ical::TeamEvents(*wd::TeamOfName(team), from, from + std::chrono::days{days - 1},
                                             wd::DefaultShiftTimes());
    WantedOptions o;
    o.zone = zone;
    o.calendarName = std::string("Wendeldag ploeg ") + team;
    o.prodid = "-//test//NL";
    return WantedResources(events, o, sys_seconds{seconds{1700000000}});
}

// A body as another server might give it back: LF line ends, folded at 20 octets, properties
// in another order, a parameter quoted, DTSTAMP and a property of its own added.
std::string Rewritten(const std::string& body)
{
    std::string unfolded;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // CR LF and a space is a fold inside one long line. Two characters are skipped here and
        // the third by the loop's own step, which joins the parts again.
        if (body.compare(i, 3, "\r\n ") == 0) {
            i += 2;
            continue;
        }
        unfolded += body[i];
    }
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // Needs each line of the body, the last one included, to end in CR LF, because the position
    // moves on by the two characters of that ending.
    while (pos < unfolded.size()) {
        const std::size_t end = unfolded.find("\r\n", pos);
        lines.push_back(unfolded.substr(pos, end - pos));
        pos = end + 2;
    }
    std::string out;
    for (std::string line : lines) {
        if (line.starts_with("DTSTAMP"))
            line = "DTSTAMP:20300101T000000Z";
        // "DTSTART;TZID=" is 13 characters long, so the zone runs from there to the colon.
        // DTSTART;TZID=Europe/Amsterdam:20250325T060000 becomes
        // DTSTART;VALUE=DATE-TIME;TZID="Europe/Amsterdam":20250325T060000. Date-time is the
        // default type of the property, so the meaning stays the same.
        if (line.starts_with("DTSTART;TZID="))
            line = "DTSTART;VALUE=DATE-TIME;TZID=\"" + line.substr(13, line.find(':') - 13) + "\""
                + line.substr(line.find(':'));
        if (line == "END:VEVENT")
            out += "LAST-MODIFIED:20300101T000000Z\n";
        // A line of 45 octets becomes pieces of 20, 20 and 5, the later ones each after a space.
        // The cut goes by octets and may fall inside a UTF-8 character, which is whole again only
        // after unfolding.
        for (std::size_t i = 0; i < line.size(); i += 20) {
            if (i)
                out += ' ';
            out.append(line, i, 20);
            out += '\n';
        }
    }
    // SUMMARY before UID.
    const std::size_t summary = out.find("SUMMARY:");
    // The start of the DESCRIPTION line, so the folded continuation lines of SUMMARY move along
    // with it. This relies on DESCRIPTION coming straight after SUMMARY in the body.
    const std::size_t summaryEnd = out.find("\nDESCRIPTION", summary) + 1;
    const std::string moved = out.substr(summary, summaryEnd - summary);
    const std::string rest = out.substr(0, summary) + out.substr(summaryEnd);
    const std::size_t uid = rest.find("UID:");
    out = rest.substr(0, uid) + moved + rest.substr(uid);
    return out;
}

TEST(SyncResource, TheSameEventReadsTheSameHoweverTheServerWritesIt)
{
    // Fifteen days from 25 March cross 30 March 2025, when Europe/Amsterdam goes to summer time,
    // so times on both sides of the change are compared.
    for (const WantedResource& w : Wanted("groen", 15)) {
        const ResourceFacts own = ReadResource(w.body);
        ASSERT_TRUE(own.valid && own.ours) << w.body;
        // The canon made with the resource must be the one read back from its body, or a sync
        // would see a difference in each event it had just written.
        EXPECT_EQ(own.canon, w.canon);
        EXPECT_EQ(own.uid, w.uid);
        const ResourceFacts back = ReadResource(Rewritten(w.body));
        ASSERT_TRUE(back.ours) << Rewritten(w.body);
        EXPECT_EQ(back.canon, w.canon) << Rewritten(w.body);
    }
}

TEST(SyncResource, ADifferentEventOrAForeignOneIsTold)
{
    // Needs groen to have an event on 25 March 2025, because front() of an empty list is
    // undefined.
    const WantedResource w = Wanted("groen", 1).front();
    // One copy of the body with one piece of text replaced, so each check below differs from the
    // original in a single respect.
    const auto with = [&](std::string from, std::string to) {
        std::string body = w.body;
        // Text that also occurs ahead of the event, such as a zone name, is looked up again from
        // BEGIN:VEVENT on, so the change lands in the event. The VCALENDAR lines are meant where
        // they stand. Text that is not found makes replace() throw, so a check cannot pass on an
        // unaltered body.
        const std::size_t at
            = body.find(from) < body.find("BEGIN:VEVENT") && from.find("VCALENDAR") == std::string::npos
            ? body.find(from, body.find("BEGIN:VEVENT"))
            : body.find(from);
        body.replace(at, from.size(), to);
        return body;
    };
    EXPECT_NE(ReadResource(with("SUMMARY:", "SUMMARY:x")).canon, w.canon);
    const std::size_t start = w.body.find("\r\nDTSTART", w.body.find("BEGIN:VEVENT"));
    // The search starts behind the colon because DTSTART and TZID hold a T of their own. The three
    // characters from there are the T and the hour.
    const std::size_t time = w.body.find('T', w.body.find(':', start));
    EXPECT_NE(ReadResource(with(w.body.substr(time, 3), "T23")).canon, w.canon);
    EXPECT_NE(ReadResource(with("Europe/Amsterdam", "Europe/Brussels")).canon, w.canon);
    EXPECT_FALSE(ReadResource(with("X-WENDELDAG-SYNC", "X-ANDERS")).ours) << "no marker: not ours";
    EXPECT_FALSE(ReadResource(with("@wendeldag", "@example.org")).ours) << "a foreign UID: not ours";
    EXPECT_FALSE(ReadResource(with("END:VEVENT", "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:b@wendeldag\r\nEND:VEVENT")).valid);
    EXPECT_FALSE(ReadResource(with("BEGIN:VCALENDAR", "BEGIN:VKAPUT")).valid);
    // Nothing, plain text, a calendar that is not closed, a property outside a calendar, and an
    // end without a begin.
    for (const char* garbage : {"", "garbage", "BEGIN:VCALENDAR\r\n", "UID:x\r\n", "BEGIN:VCALENDAR\r\nEND:VEVENT\r\n"})
        EXPECT_FALSE(ReadResource(garbage).valid) << garbage;
}

TEST(SyncResource, NamesFollowFromTheUidOneToOneAndNeedNoEncoding)
{
    // Pairs that a careless naming would give one name. The suffix @wendeldag is dropped from a
    // name, so the same UID without it needs a different one. If the underscore of a_b is escaped
    // by its hex code 5F, the one already in a_5Fb must be escaped too, or the two meet.
    const char* uids[]
        = {"20250101-O-mijn@wendeldag", "20250101-O-mijn",      "a_b@wendeldag", "a_5Fb@wendeldag", "a b@wendeldag",
           "ä/..\\%@wendeldag",         "x@wendeldag@wendeldag"};
    std::set<QString> names;
    for (const char* uid : uids) {
        const QString name = ResourceName(uid);
        EXPECT_TRUE(IsOwnName(name)) << name.toStdString();
        EXPECT_TRUE(names.insert(name).second) << "two UIDs, one name: " << name.toStdString();
        // Percent-encoding leaves the name as it is, so it can be put behind the calendar's
        // address unchanged.
        EXPECT_EQ(QString::fromLatin1(QUrl::toPercentEncoding(name, "._-")), name) << name.toStdString();
    }
    EXPECT_EQ(ResourceName("20250101-O-mijn@wendeldag"), "wendeldag-20250101-O-mijn.ics");
    // Near misses: no prefix, nothing between prefix and ending, an ending in capitals, and a name
    // with no likeness at all.
    for (const char* foreign : {"20250101-O-mijn.ics", "wendeldag-.ics", "wendeldag-x.ICS", "tandarts.ics"})
        EXPECT_FALSE(IsOwnName(foreign)) << foreign;
}

TEST(SyncPlan, WritesOnlyWhatDiffersAndTouchesOnlyItsOwn)
{
    const std::vector<WantedResource> wanted = Wanted("groen", 30); // 18 shifts
    ASSERT_GE(wanted.size(), 6u);
    // Puts a body on the imagined server under the wanted resource's own name, with its facts read
    // from that body as given.
    const auto server = [&](const WantedResource& w, std::string body, QByteArray etag) {
        return ServerResource{QStringLiteral("/cal/") + w.name, w.name, etag, ReadResource(body)};
    };
    std::vector<ServerResource> on;
    on.push_back(server(wanted[0], Rewritten(wanted[0].body), "a")); // unchanged
    std::string changed = wanted[1].body;
    changed.replace(changed.find("SUMMARY:"), 8, "SUMMARY:op de telefoon ");
    on.push_back(server(wanted[1], changed, "b")); // changed on a phone
    std::string foreign = wanted[2].body;
    foreign.replace(foreign.find("X-WENDELDAG-SYNC"), 16, "X-IEMAND-ANDERS");
    on.push_back(server(wanted[2], foreign, "c")); // someone else's at our name
    // Needs rood to have at least two shifts in these three days, since the first two are used
    // below.
    const std::vector<WantedResource> old = Wanted("rood", 3);
    on.push_back(server(old[0], old[0].body, "d")); // ours, no longer wanted
    std::string oldForeign = old[1].body;
    oldForeign.replace(oldForeign.find("X-WENDELDAG-SYNC"), 16, "X-IEMAND-ANDERS");
    on.push_back(server(old[1], oldForeign, "e")); // not ours, not wanted: left alone
    // Named like one of ours but unreadable and not wanted. The counts below leave no room for a
    // step or a block for it, so it stays where it is.
    on.push_back({"/cal/wendeldag-kapot.ics", "wendeldag-kapot.ics", "f", ReadResource("garbage")});

    const Plan plan = MakePlan(wanted, on);
    EXPECT_EQ(plan.unchanged, 1);
    EXPECT_EQ(plan.blocked.size(), 1u);
    // One removal, one change, and a creation for each wanted event except the first three, which
    // have something at their name already. With 18 shifts that is 1 + 1 + 15 = 17 steps.
    ASSERT_EQ(plan.steps.size(), 1 + 1 + (wanted.size() - 3));
    EXPECT_EQ(plan.steps[0].kind, StepKind::Remove) << "removals first";
    EXPECT_EQ(plan.steps[0].href, "/cal/" + old[0].name);
    EXPECT_EQ(plan.steps[0].etag, "d");
    int creates = 0, changes = 0;
    for (const Step& s : plan.steps) {
        if (s.kind == StepKind::Change) {
            ++changes;
            EXPECT_EQ(s.etag, "b");
            // A step points into the list of wanted resources instead of holding a copy, so that
            // list must outlive the plan and stay unaltered while the plan is used.
            EXPECT_EQ(s.wanted, &wanted[1]);
        }
        // Nothing is on the server yet, so there is no href to give; the address has to follow
        // from the wanted name.
        if (s.kind == StepKind::Create) {
            ++creates;
            EXPECT_TRUE(s.href.isEmpty());
        }
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(creates, int(wanted.size()) - 3);

    // After those steps: nothing more to do.
    std::vector<ServerResource> after;
    for (const WantedResource& w : wanted)
        after.push_back(server(w, w.body, "z"));
    const Plan again = MakePlan(wanted, after);
    EXPECT_TRUE(again.steps.empty());
    EXPECT_EQ(again.unchanged, int(wanted.size()));
}

} // namespace
