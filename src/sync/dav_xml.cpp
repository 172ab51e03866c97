/*
 * Writes the XML bodies of the WebDAV and CalDAV requests and reads a multistatus answer into a
 * list of DavResponse. The reading goes in one pass: ParseMultistatus walks the responses,
 * ReadPropstat the groups of properties in each, and ReadProp the properties themselves. They
 * share one reader, and each helper starts on an element's start tag and must leave the reader on
 * its end tag, or the caller's loop loses its place. The request functions differ only in what
 * they write inside Body.
 */
#include "dav_xml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <utility>
#include <vector>

namespace wd::sync {

namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

// Compares the namespace, not the prefix: servers write d:href, D:href or a plain href under a
// default namespace, and all three match.
bool Is(const QXmlStreamReader& r, const QString& ns, QLatin1StringView name)
{
    return r.namespaceUri() == ns && r.name() == name;
}

// The status code of "HTTP/1.1 200 OK"; 0 when the line has none.
int StatusCode(const QString& line)
{
    // simplified() first folds line breaks and double blanks, so the code is the second word:
    // "HTTP/1.1 404 Not Found" gives 404.
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int code = parts[1].toInt(&ok);
    return ok ? code : 0;
}

// The text of the first <href> inside the current element; the reader ends on its end tag.
QString InnerHref(QXmlStreamReader& r)
{
    QString href;
    while (r.readNextStartElement()) {
        // A first href that is empty does not count: the next one is then taken.
        if (href.isEmpty() && Is(r, kDav, QLatin1StringView("href")))
            href = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        else
            r.skipCurrentElement();
    }
    return href;
}

// The properties of one <prop>.
void ReadProp(QXmlStreamReader& r, DavResponse& out)
{
    // Each branch must read its element to the end tag; otherwise the loop would take its children
    // for properties.
    while (r.readNextStartElement()) {
        if (Is(r, kDav, QLatin1StringView("getetag"))) {
            out.etag = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toUtf8();
        } else if (Is(r, kDav, QLatin1StringView("resourcetype"))) {
            while (r.readNextStartElement()) {
                if (Is(r, kDav, QLatin1StringView("collection")))
                    out.collection = true;
                else if (Is(r, kCalDav, QLatin1StringView("calendar")))
                    out.calendar = true;
                r.skipCurrentElement();
            }
        } else if (Is(r, kDav, QLatin1StringView("displayname"))) {
            out.displayName = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (Is(r, kCalDav, QLatin1StringView("supported-calendar-component-set"))) {
            while (r.readNextStartElement()) {
                if (Is(r, kCalDav, QLatin1StringView("comp")))
                    out.components << r.attributes().value(QStringLiteral("name")).toString().toUpper();
                r.skipCurrentElement();
            }
        } else if (Is(r, kDav, QLatin1StringView("current-user-principal"))) {
            out.principal = InnerHref(r);
        } else if (Is(r, kCalDav, QLatin1StringView("calendar-home-set"))) {
            out.calendarHome = InnerHref(r);
        } else if (Is(r, kCalDav, QLatin1StringView("calendar-data"))) {
            out.calendarData = r.readElementText(QXmlStreamReader::SkipChildElements).toUtf8();
        } else {
            r.skipCurrentElement();
        }
    }
}

void ReadPropstat(QXmlStreamReader& r, DavResponse& out)
{
    // The status may follow the prop, so the properties wait in found until it is known. A server
    // that has an etag but no display name sends two propstats, one with 200 and one with 404;
    // only the first reaches out.
    DavResponse found;
    int status = 0;
    while (r.readNextStartElement()) {
        if (Is(r, kDav, QLatin1StringView("prop")))
            ReadProp(r, found);
        else if (Is(r, kDav, QLatin1StringView("status")))
            status = StatusCode(r.readElementText(QXmlStreamReader::SkipChildElements));
        else
            r.skipCurrentElement();
    }
    // A propstat without a readable status has 0 and is dropped as well.
    if (status < 200 || status > 299)
        return;
    // An empty value never replaces one that an earlier propstat gave.
    if (!found.etag.isEmpty())
        out.etag = found.etag;
    out.collection = out.collection || found.collection;
    out.calendar = out.calendar || found.calendar;
    if (!found.displayName.isEmpty())
        out.displayName = found.displayName;
    out.components << found.components;
    if (!found.principal.isEmpty())
        out.principal = found.principal;
    if (!found.calendarHome.isEmpty())
        out.calendarHome = found.calendarHome;
    if (!found.calendarData.isEmpty())
        out.calendarData = found.calendarData;
}

using Names = std::vector<std::pair<QString, QString>>; // namespace and local name

// A request body: the XML declaration, the DAV ("d") and CalDAV ("c") prefixes declared on the
// root element, and inside it what `content` writes.
QByteArray Body(const QString& ns, const QString& root, const std::function<void(QXmlStreamWriter&)>& content)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Declared before the root is opened, these go on the root's tag, and the elements inside use
    // the prefixes without declaring them again.
    w.writeNamespace(kDav, QStringLiteral("d"));
    w.writeNamespace(kCalDav, QStringLiteral("c"));
    w.writeStartElement(ns, root);
    content(w);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// The properties asked for: a <prop> of empty elements.
void WriteProp(QXmlStreamWriter& w, const Names& props)
{
    w.writeStartElement(kDav, QStringLiteral("prop"));
    for (const auto& [ns, name] : props)
        w.writeEmptyElement(ns, name);
    w.writeEndElement();
}

QByteArray Propfind(const Names& props)
{
    return Body(kDav, QStringLiteral("propfind"), [&](QXmlStreamWriter& w) { WriteProp(w, props); });
}

} // namespace

// All or nothing: broken XML, another root or one response without an href gives nullopt, with the
// reason in why unless that is null.
std::optional<Multistatus> ParseMultistatus(const QByteArray& xml, QString* why)
{
    QXmlStreamReader r(xml);
    Multistatus out;
    const auto fail = [&](const QString& text) -> std::optional<Multistatus> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (!r.readNextStartElement() || !Is(r, kDav, QLatin1StringView("multistatus")))
        return fail(r.hasError() ? r.errorString() : QStringLiteral("geen multistatus"));
    while (r.readNextStartElement()) {
        if (!Is(r, kDav, QLatin1StringView("response"))) {
            r.skipCurrentElement();
            continue;
        }
        DavResponse response;
        // A response has propstats, or a status of its own, such as 404 for a multiget href that
        // no longer exists.
        while (r.readNextStartElement()) {
            if (Is(r, kDav, QLatin1StringView("href")))
                response.href = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else if (Is(r, kDav, QLatin1StringView("propstat")))
                ReadPropstat(r, response);
            else if (Is(r, kDav, QLatin1StringView("status")))
                response.status = StatusCode(r.readElementText(QXmlStreamReader::SkipChildElements));
            else
                r.skipCurrentElement();
        }
        if (response.href.isEmpty())
            return fail(QStringLiteral("een antwoord zonder href"));
        out.responses.push_back(std::move(response));
    }
    // Nothing may follow the root but comments and blanks.
    while (!r.atEnd() && !r.hasError())
        r.readNext();
    // The loops above end quietly when the XML breaks, as readNextStartElement then returns false.
    // This check catches that, so a body cut off halfway is not taken for a shorter list.
    if (r.hasError())
        return fail(r.errorString());
    return out;
}

QByteArray PropfindEtags()
{
    return Propfind({{kDav, QStringLiteral("getetag")}, {kDav, QStringLiteral("resourcetype")}});
}

// The first step in finding the calendars: the principal's address is then asked with
// PropfindHome, and the home with PropfindCalendars.
QByteArray PropfindPrincipal()
{
    return Propfind({{kDav, QStringLiteral("current-user-principal")}});
}

QByteArray PropfindHome()
{
    return Propfind({{kCalDav, QStringLiteral("calendar-home-set")}});
}

QByteArray PropfindCalendars()
{
    return Propfind({{kDav, QStringLiteral("resourcetype")},
                     {kDav, QStringLiteral("displayname")},
                     {kCalDav, QStringLiteral("supported-calendar-component-set")}});
}

QByteArray Multiget(const QStringList& hrefs)
{
    // Asks for the etag and data of all hrefs in one request; writeTextElement escapes what XML
    // reserves, such as an ampersand.
    return Body(kCalDav, QStringLiteral("calendar-multiget"), [&](QXmlStreamWriter& w) {
        WriteProp(w, {{kDav, QStringLiteral("getetag")}, {kCalDav, QStringLiteral("calendar-data")}});
        for (const QString& href : hrefs)
            w.writeTextElement(kDav, QStringLiteral("href"), href);
    });
}

QByteArray MakeCalendarBody(const QString& displayName)
{
    return Body(kCalDav, QStringLiteral("mkcalendar"), [&](QXmlStreamWriter& w) {
        w.writeStartElement(kDav, QStringLiteral("set"));
        w.writeStartElement(kDav, QStringLiteral("prop"));
        w.writeTextElement(kDav, QStringLiteral("displayname"), displayName);
        w.writeStartElement(kCalDav, QStringLiteral("supported-calendar-component-set"));
        w.writeEmptyElement(kCalDav, QStringLiteral("comp"));
        // writeEmptyElement leaves the tag open for attributes, so the name must follow before
        // anything else is written.
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("VEVENT"));
        // These three close the component set, the prop and the set; Body closes mkcalendar.
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
}

} // namespace wd::sync
