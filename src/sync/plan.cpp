/*
 * Turns the wanted and the server's resources into steps, matching by name first and comparing
 * canons second. A matching name that is not ours is blocked, an equal canon counts as unchanged,
 * and what is ours but no longer wanted is removed.
 */
#include "plan.h"

#include <QUrl>
#include <unordered_map>

namespace wd::sync {

QString LastSegment(const QString& href)
{
    const QString path = QUrl(href).path(QUrl::FullyDecoded);
    if (path.endsWith(QLatin1Char('/')))
        return {};
    return path.section(QLatin1Char('/'), -1);
}

Plan MakePlan(const std::vector<WantedResource>& wanted, const std::vector<ServerResource>& server)
{
    Plan plan;
    std::unordered_map<QString, const ServerResource*> byName;
    byName.reserve(server.size());
    for (const ServerResource& s : server)
        byName.emplace(s.name, &s);
    std::unordered_map<QString, bool> wantedNames;
    wantedNames.reserve(wanted.size());
    std::vector<Step> removals;
    for (const WantedResource& w : wanted) {
        wantedNames.emplace(w.name, true);
        const auto it = byName.find(w.name);
        if (it == byName.end()) {
            // The step keeps a pointer into wanted, so that vector has to outlive the plan and
            // must not reallocate meanwhile.
            plan.steps.push_back({StepKind::Create, QString(), QByteArray(), &w, w.label});
            continue;
        }
        const ServerResource& s = *it->second;
        if (!s.facts.ours) {
            plan.blocked.push_back(w.label);
            continue;
        }
        if (s.facts.canon == w.canon)
            ++plan.unchanged;
        else
            plan.steps.push_back({StepKind::Change, s.href, s.etag, &w, w.label});
    }
    // With an empty wanted list every resource of ours becomes a removal, so a failure to work out
    // the wishes must never arrive here as an empty list.
    for (const ServerResource& s : server)
        if (s.facts.ours && !wantedNames.contains(s.name))
            removals.push_back({StepKind::Remove, s.href, s.etag, nullptr, s.facts.label});
    plan.steps.insert(plan.steps.begin(), removals.begin(), removals.end());
    return plan;
}

} // namespace wd::sync
