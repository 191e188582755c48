#include "Utilities/SharedReferenceCheck.h"

#include <vector>

#include <cereal/details/util.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Utilities {

namespace {

// A shared pointer member being read: its name, and whether its record holds
// the object now being read (then a pointer read now is one of its parts).
struct SharedMemberBeingRead {
    std::string name;
    bool holdsObject;
};

std::vector<SharedMemberBeingRead>& sharedMembersBeingRead() {
    thread_local std::vector<SharedMemberBeingRead> members;
    return members;
}

// A class as the messages show it: without the library's namespace.
std::string sharedReferenceClassName(const std::type_info& type) {
    std::string name = cereal::util::demangle(type.name());
    const std::string library = "Zureduzad::";
    for (auto at = name.find(library); at != std::string::npos; at = name.find(library, at))
        name.erase(at, library.size());
    return name;
}

// The pointer being read, for the error.
std::string sharedReferenceMemberText() {
    const auto& members = sharedMembersBeingRead();
    if (members.empty()) return "an unnamed shared pointer";
    if (!members.back().holdsObject) return "the member \"" + members.back().name + "\"";
    return "an unnamed shared pointer (an element of a list) inside the member \"" + members.back().name + "\"";
}

}  // namespace

void SharedReferenceCheck::requireClass(const std::shared_ptr<void>& earlier, const std::type_info& wanted,
                                        std::uint32_t id) {
    const auto* deleter = std::get_deleter<Deleter>(earlier);
    if (deleter && *deleter->type == wanted) return;
    const std::string found = deleter ? "an object of class " + sharedReferenceClassName(*deleter->type)
                                      : "an object that was not read as a shared object of a class";
    ZUR_THROW("Cannot read " << sharedReferenceMemberText() << ": its shared reference (id " << id << ") names "
                             << found << ", not an object of class " << sharedReferenceClassName(wanted));
}

void SharedReferenceCheck::enterMember(const char* name) {
    sharedMembersBeingRead().push_back({name ? name : "", false});
}

void SharedReferenceCheck::leaveMember() {
    auto& members = sharedMembersBeingRead();
    if (!members.empty()) members.pop_back();
}

void SharedReferenceCheck::enterObject() {
    auto& members = sharedMembersBeingRead();
    if (!members.empty()) members.back().holdsObject = true;
}

SharedReferenceCheck::MemberScope::MemberScope() : depth_(sharedMembersBeingRead().size()) {}

SharedReferenceCheck::MemberScope::~MemberScope() {
    auto& members = sharedMembersBeingRead();
    if (members.size() > depth_) members.resize(depth_);
}

}  // namespace Utilities
}  // namespace Zureduzad
