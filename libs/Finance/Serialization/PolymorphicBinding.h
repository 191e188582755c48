// Registration of a persistent class under its name with the library's two
// archive kinds, JSON and binary, for writing and reading objects behind
// pointers declared as one of their bases.
//
// It fills cereal's own binding tables, as CEREAL_REGISTER_TYPE_WITH_NAME
// does, so that cereal's reading and writing of polymorphic pointers find the
// class, but it compiles less: the writer and the reader of each class are
// plain functions, where cereal makes a lambda for each pointer kind of each
// archive and wraps each in a function object of its own type. The library
// holds no polymorphic object by a single-owner pointer, so that entry of a
// binding is one shared function that raises.
//
// Use at global scope in a registration unit, which includes the archives:
//   TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DiscountCurve, "Finance::DiscountCurve")
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>

namespace Zureduzad {
namespace Finance {

class PolymorphicBinding {
public:
    // Enters the bindings of T under its registered name in the tables of the
    // four archives; a binding already there stays as it is.
    template <class T>
    static bool bind() {
        bindOutput<cereal::JSONOutputArchive, T>();
        bindOutput<cereal::BinaryOutputArchive, T>();
        bindInput<cereal::JSONInputArchive, T>();
        bindInput<cereal::BinaryInputArchive, T>();
        return true;
    }

private:
    template <class Archive>
    using Outputs = cereal::detail::OutputBindingMap<Archive>;
    template <class Archive>
    using Inputs = cereal::detail::InputBindingMap<Archive>;

    template <class Archive, class T>
    static void bindOutput() {
        typename Outputs<Archive>::Serializers serializers;
        serializers.shared_ptr = &save<Archive, T>;
        serializers.unique_ptr = &refuseSingleOwnerSave;
        const auto lock = cereal::detail::StaticObject<Outputs<Archive>>::lock();
        cereal::detail::StaticObject<Outputs<Archive>>::getInstance().map.emplace(std::type_index(typeid(T)),
                                                                                  std::move(serializers));
    }

    template <class Archive, class T>
    static void bindInput() {
        typename Inputs<Archive>::Serializers serializers;
        serializers.shared_ptr = &load<Archive, T>;
        serializers.unique_ptr = &refuseSingleOwnerLoad;
        const auto lock = cereal::detail::StaticObject<Inputs<Archive>>::lock();
        cereal::detail::StaticObject<Inputs<Archive>>::getInstance().map.emplace(
            std::string(cereal::detail::binding_name<T>::name()), std::move(serializers));
    }

    // The record of an object written through a pointer declared as one of
    // its bases: the class's number in the archive (with its name at the
    // first use), then the object's own pointer record.
    template <class Archive, class T>
    static void save(void* archive, const void* object, const std::type_info& declared) {
        Archive& ar = *static_cast<Archive*>(archive);
        const char* name = cereal::detail::binding_name<T>::name();
        const std::uint32_t id = ar.registerPolymorphicType(name);
        ar(CEREAL_NVP_("polymorphic_id", id));
        if (id & cereal::detail::msb_32bit) {
            std::string text(name);
            ar(CEREAL_NVP_("polymorphic_name", text));
        }
        const T* own = cereal::detail::PolymorphicCasters::template downcast<T>(object, declared);
        cereal::detail::OutputBindingCreator<Archive, T>::savePolymorphicSharedPtr(
            ar, own, typename cereal::traits::has_shared_from_this<T>::type());
    }

    template <class Archive, class T>
    static void load(void* archive, std::shared_ptr<void>& object, const std::type_info& declared) {
        Archive& ar = *static_cast<Archive*>(archive);
        std::shared_ptr<T> own;
        ar(CEREAL_NVP_("ptr_wrapper", cereal::memory_detail::make_ptr_wrapper(own)));
        object = cereal::detail::PolymorphicCasters::template upcast<T>(own, declared);
    }

    static void refuseSingleOwnerSave(void*, const void*, const std::type_info& declared);
    static void refuseSingleOwnerLoad(void*, std::unique_ptr<void, cereal::detail::EmptyDeleter<void>>&,
                                      const std::type_info& declared);
};

}  // namespace Finance
}  // namespace Zureduzad

#define TESSRIN_BINDING_JOIN2(a, b) a##b
#define TESSRIN_BINDING_JOIN(a, b) TESSRIN_BINDING_JOIN2(a, b)

// The name as cereal's registration gives it, and the bindings made when the
// unit is loaded.
#define TESSRIN_REGISTER_TYPE_WITH_NAME(T, Name)                                                         \
    namespace cereal {                                                                                   \
    namespace detail {                                                                                   \
    template <>                                                                                          \
    struct binding_name<T> {                                                                             \
        static constexpr char const* name() { return Name; }                                             \
    };                                                                                                   \
    }                                                                                                    \
    }                                                                                                    \
    namespace {                                                                                          \
    [[maybe_unused]] const bool TESSRIN_BINDING_JOIN(tessrinBinding, __COUNTER__) =                         \
        ::Zureduzad::Finance::PolymorphicBinding::bind<T>();                                             \
    }
