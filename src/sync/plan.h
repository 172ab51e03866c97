#pragma once
// What a sync does, decided from what is wanted and what the server holds: plain data, no
// network, so that it can be checked and timed on canned answers.
#include "resource.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace wd::sync {

// A resource of the collection whose name this program could have given, read back.
struct ServerResource {
    QString href; // as the server wrote it
    QString name; // its last path segment, decoded
    QByteArray etag;
    ResourceFacts facts;
};

enum class StepKind { Create, Change, Remove };

struct Step {
    StepKind kind = StepKind::Create;
    QString href;                           // Change, Remove: the server's href; Create: empty (the wanted name)
    QByteArray etag;                        // Change, Remove
    const WantedResource* wanted = nullptr; // Create, Change
    std::string label;
};

struct Plan {
    std::vector<Step> steps; // removals first (room on a full server), then creations and changes
    int unchanged = 0;
    // Wanted names taken by a resource that is not this program's: left alone, not written.
    std::vector<std::string> blocked;
};

// Only resources with facts.ours are changed or removed; every other one is never touched.
Plan MakePlan(const std::vector<WantedResource>& wanted, const std::vector<ServerResource>& server);

// The last segment of an href's path, percent-decoded; empty for a collection ("…/").
QString LastSegment(const QString& href);

} // namespace wd::sync
