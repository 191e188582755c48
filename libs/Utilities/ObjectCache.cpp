#include "Utilities/ObjectCache.h"

#include <boost/date_time/posix_time/time_formatters.hpp>

#include "Utilities/DateTimeOrder.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

namespace {

using boost::posix_time::ptime;
typedef std::pair<bool, ObjectCache::ObjectPtr> State;

bool sameInstant(const ptime& a, const ptime& b) { return !earlierByCount(a, b) && !earlierByCount(b, a); }

// What is in force just after the entry's instant.
State stateAfter(const ObjectCache::Entry& entry) {
    if (entry.endsValidity) return entry.resumes ? State(true, entry.resumedObject) : State(false, nullptr);
    return State(true, entry.object);
}

// What is in force just after `t` in the history.
State stateAfter(const ObjectCache::History& history, const ptime& t) {
    const auto at = history.lower_bound(t);  // latest change point not after t
    return at == history.end() ? State(false, nullptr) : stateAfter(at->second);
}

}  // namespace

bool ObjectCache::LaterFirst::operator()(const ptime& a, const ptime& b) const { return earlierByCount(b, a); }

std::pair<bool, ObjectCache::ObjectPtr> ObjectCache::get(const std::string& id, const ptime& date) const {
    const auto found = cache_.find(id);
    if (found == cache_.end()) return State(false, nullptr);
    const History& history = found->second;
    const auto n = history.lower_bound(date);
    if (n == history.end()) return State(false, nullptr);
    if (!sameInstant(n->first, date)) return stateAfter(n->second);
    // On a change point: what starts there wins; at an end mark the period
    // before it is still in force (its end is inclusive).
    if (n->second.startsObject) return State(true, n->second.object);
    const auto p = std::next(n);
    return p == history.end() ? State(false, nullptr) : stateAfter(p->second);
}

void ObjectCache::add(const ObjectPtr& obj, const ptime& from, const ptime& until) {
    if (!obj) return;
    addPeriod(obj->getObjectId(), obj, from, until);
}

void ObjectCache::addNull(const std::string& id, const ptime& from, const ptime& until) {
    addPeriod(id, nullptr, from, until);
}

void ObjectCache::addPeriod(const std::string& id, const ObjectPtr& obj, const ptime& from, const ptime& until) {
    if (earlierByCount(until, from))
        ZUR_THROW("Validity period of object " << id << " ends before it starts: validUntil "
                                               << boost::posix_time::to_iso_string(until) << " lies before objDate "
                                               << boost::posix_time::to_iso_string(from));
    History& history = cache_[id];
    // What held after the period before it was added holds there again.
    const State after = stateAfter(history, until);

    Entry& start = history[from];
    start.startsObject = true;
    start.endsValidity = false;
    start.object = obj;
    start.resumes = false;
    start.resumedObject.reset();

    const bool point = sameInstant(from, until);
    auto end = point ? history.find(from) : history.find(until);
    if (end == history.end()) {
        end = history.emplace(until, Entry()).first;
    } else if (!point && end->second.startsObject) {
        end = history.end();  // an object or absence starting at `until` keeps that instant
    }
    if (end != history.end()) {
        end->second.endsValidity = true;
        end->second.resumes = after.first;
        end->second.resumedObject = after.second;
    }

    if (!point) history.erase(history.upper_bound(until), history.lower_bound(from));
}

void ObjectCache::setUniqueObject(const ObjectPtr& obj) {
    if (!obj) return;
    setUnique(obj->getObjectId(), obj);
}

void ObjectCache::setUniqueNullObject(const std::string& id) { setUnique(id, nullptr); }

void ObjectCache::setUnique(const std::string& id, const ObjectPtr& obj) {
    Entry entry;
    entry.startsObject = true;
    entry.object = obj;
    History history;
    history.emplace(ptime(boost::gregorian::date(1400, 1, 1)), entry);
    cache_[id].swap(history);
}

bool ObjectCache::hasEntry(const std::string& id) const { return cache_.find(id) != cache_.end(); }

}  // namespace Utilities
}  // namespace Zureduzad
