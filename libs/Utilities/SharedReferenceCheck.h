// Checked reading of shared pointers from JSON documents.
//
// A pointer record either holds an object ("id" with its top bit set, then
// "data") or refers to an object read earlier in the same document ("id" m
// alone). The archive library hands such a reference back as whatever object
// carries that number, cast blindly to the class the record asks for: a file
// whose reference names an earlier object of another class would load and
// then crash or misprice. Here every object that a JSON document creates
// through a shared pointer carries its exact class in its deleter, and a
// reference is accepted only when that class is the one the record asks for.
// A well-formed document refers to an object always as its own class (the
// writer names an object's run-time class, or the pointer's declared class
// when they are the same), so the check is exact.
//
// The overloads at the end of this header take over cereal's reading of
// shared pointers for the JSON reader. They must be visible wherever such a
// read is compiled, so that every object of a document is made the same way:
// Clonable.h includes this header, as does JsonArchive.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>

namespace cereal {
class JSONInputArchive;
}

namespace Zureduzad {
namespace Utilities {

class SharedReferenceCheck {
public:
    // Deleter of every object read through a shared pointer of a JSON
    // document: deletes the object and tells its exact class.
    struct Deleter {
        const std::type_info* type;
        void (*destroy)(const void*);
        void operator()(const void* object) const { destroy(object); }
    };

    // Reads the "ptr_wrapper" node of a shared pointer record ("id", then
    // "data" for a first occurrence) into `ptr`. A reference to an earlier
    // object of another class than T raises an error naming the member.
    template <class Archive, class T>
    static void read(Archive& ar, std::shared_ptr<T>& ptr) {
        using Object = typename std::remove_const<T>::type;
        std::uint32_t id = 0;
        ar(CEREAL_NVP_("id", id));
        if (id & cereal::detail::msb_32bit) {
            std::shared_ptr<Object> made(cereal::detail::Construct<Object, Archive>::load_andor_construct(),
                                         Deleter{&typeid(Object), &destroy<Object>});
            ar.registerSharedPointer(id, made);
            enterObject();
            ar(CEREAL_NVP_("data", *made));
            ptr = std::move(made);
        } else {
            std::shared_ptr<void> earlier = ar.getSharedPointer(id);
            if (earlier) requireClass(earlier, typeid(Object), id);
            ptr = std::static_pointer_cast<T>(earlier);
        }
    }

    // Raises unless `earlier` was made as an object of exactly `wanted`.
    static void requireClass(const std::shared_ptr<void>& earlier, const std::type_info& wanted, std::uint32_t id);

    // Names of the shared pointer members being read on this thread, for the
    // error: a named member is entered before its record is read and left
    // after it.
    static void enterMember(const char* name);
    static void leaveMember();
    // The record being read holds its object: pointers read from here on are
    // inside it.
    static void enterObject();

    // Restores the member names of this thread to what they were when it was
    // made (an error leaves the members it was reading entered).
    class MemberScope {
    public:
        MemberScope();
        ~MemberScope();
        MemberScope(const MemberScope&) = delete;
        MemberScope& operator=(const MemberScope&) = delete;

    private:
        std::size_t depth_;
    };

private:
    template <class Object>
    static void destroy(const void* object) {
        delete static_cast<const Object*>(object);
    }
};

}  // namespace Utilities
}  // namespace Zureduzad

namespace cereal {

// Shared pointers of JSON documents are read through the check above (more
// specialised than cereal's reading for any archive, so chosen for JSON).
template <class T>
inline typename std::enable_if<!traits::has_load_and_construct<T, JSONInputArchive>::value, void>::type
CEREAL_LOAD_FUNCTION_NAME(JSONInputArchive& ar, memory_detail::PtrWrapper<std::shared_ptr<T>&>& wrapper) {
    ::Zureduzad::Utilities::SharedReferenceCheck::read(ar, wrapper.ptr);
}

// A named shared pointer member: its name is kept while its record is read.
template <class T>
inline void prologue(JSONInputArchive&, NameValuePair<std::shared_ptr<T>&> const& member) {
    ::Zureduzad::Utilities::SharedReferenceCheck::enterMember(member.name);
}

template <class T>
inline void epilogue(JSONInputArchive&, NameValuePair<std::shared_ptr<T>&> const&) {
    ::Zureduzad::Utilities::SharedReferenceCheck::leaveMember();
}

}  // namespace cereal
