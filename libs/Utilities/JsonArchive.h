// JSON files and texts of persistent objects. A document holds one root value
// under "value0", written with the archive's default options (shortest
// round-trip numbers, four-blank indentation) and finished before it is taken,
// so that it ends with the root's closing brace.
//
// Two limits guard what the JSON reader could not carry:
// - a document nested deeper than maxDepth arrays and objects is refused
//   before it is parsed (the parser descends one call per level and would run
//   out of stack);
// - a text holding a NUL character is refused when a document is written,
//   and a document holding the escape of one (\u0000) is refused before it is
//   parsed: the reader would return the text cut at the NUL. The binary
//   archive of clone keeps such texts whole.
//
// Shared pointers are read through SharedReferenceCheck: a reference to an
// earlier object of another class than the record asks for is refused.
#pragma once

// cereal's JSON archive comes before any other rapidjson header, so that
// rapidjson's assertions arrive as cereal exceptions with their text.
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Utilities/Clonable.h"
#include "Utilities/SharedReferenceCheck.h"

namespace Zureduzad {
namespace Utilities {

class JsonArchive {
public:
    using Writer = std::function<void(cereal::JSONOutputArchive&)>;
    using Reader = std::function<void(cereal::JSONInputArchive&)>;

    // Writes one document into `fileName`. The file is replaced only when the
    // whole document has been written: a path that cannot be opened raises an
    // error naming it, and an error while writing leaves an existing file as
    // it was.
    static void writeFile(const std::string& fileName, const Writer& write);

    // Parses `fileName` and hands the archive to `read`. A name that holds a
    // NUL character or names a folder raises "the file cannot be opened for
    // reading"; a file nested deeper than maxDepth, holding a NUL byte or the
    // escape of a NUL character, or (not being a regular file: a pipe, a
    // device) giving more than 1 GiB raises before it is parsed. Every other
    // error of the archive (the kinds of cereal's
    // exceptions are kept) is told in the words of the document:
    // "JSON file '<fileName>': " followed by "the file cannot be opened for
    // reading", "not well-formed JSON at line <l>, column <c> (byte <offset>):
    // <parser's reason>", "member '<name>' is missing", "member '<name>' holds
    // <value> where <kind> is expected", or "unknown class name '<name>'"
    // with the registered names near it, then ", at " and the path of members
    // to the place ("value0.ptr_wrapper.data.legs_[2]"). An error of an
    // object's own check keeps its text and kind (a runtime error) and is
    // told between "JSON file '<fileName>': " and the path of the object
    // being read.
    static void readFile(const std::string& fileName, const Reader& read);

    // Parses a document held in `text`, as readFile does a file; its errors
    // name the "JSON text" in place of a file.
    static void readText(const std::string& text, const Reader& read);

    // The finished document as text.
    static std::string writeText(const Writer& write);

    // Deepest nesting of arrays and objects that a document may have. The
    // library's own documents stay far below it.
    static constexpr std::size_t maxDepth = 512;

    // Raises when `text` nests arrays and objects deeper than maxDepth
    // (brackets inside strings do not count) or holds the escape of a NUL
    // character in a string. `source` names the document in the error.
    static void checkDocument(const std::string& text, const std::string& source);

    // A pointer declared as T written as the root value of a file; null
    // writes the empty pointer record.
    template <class T>
    static void save(const std::string& fileName, const std::shared_ptr<T>& obj) {
        writeFile(fileName, [&obj](cereal::JSONOutputArchive& ar) { ar(obj); });
    }

    // As save, for a caller that saves an object through its declared class
    // (the module's save): an object whose class has no registered name, and
    // so no file of its own (the saved object or one it holds), raises
    // "<class> has no file of its own: " and `advice`, or "it cannot be
    // saved, nor what holds it" when that is empty, logged as every error
    // is, in place of the archive's error (which speaks of its own
    // registration macros). Other errors pass unchanged.
    template <class T>
    static void saveDeclared(const std::string& fileName, const std::shared_ptr<T>& obj, const std::string& advice) {
        writeFile(fileName, [&obj, &advice](cereal::JSONOutputArchive& ar) {
            try {
                ar(obj);
            } catch (const cereal::Exception& e) {
                refuseUnregistered(e, advice);
            }
        });
    }

    // The root value of a file read as a pointer declared as T (the first
    // member of the root object, whatever its key).
    template <class T>
    static std::shared_ptr<T> load(const std::string& fileName) {
        std::shared_ptr<T> obj;
        readFile(fileName, [&obj](cereal::JSONInputArchive& ar) { ar(obj); });
        return obj;
    }

    // As load, for a caller that needs an object: a file whose root value is
    // the empty pointer raises "JSON file '<fileName>': the file holds no
    // object (it was saved from an empty pointer)".
    template <class T>
    static std::shared_ptr<T> loadObject(const std::string& fileName) {
        std::shared_ptr<T> obj = load<T>(fileName);
        if (!obj) refuseEmptyRoot(fileName);
        return obj;
    }

    // The root value of a document text read as a pointer declared as T.
    template <class T>
    static std::shared_ptr<T> fromText(const std::string& text) {
        std::shared_ptr<T> obj;
        readText(text, [&obj](cereal::JSONInputArchive& ar) { ar(obj); });
        return obj;
    }

    // The document that `save` would write, as text.
    template <class T>
    static std::string toText(const std::shared_ptr<T>& obj) {
        return writeText([&obj](cereal::JSONOutputArchive& ar) { ar(obj); });
    }

    // JSON text of any persistent object, written through a Clonable pointer.
    static std::string getString(const std::shared_ptr<const Clonable>& obj);

    // Raises "JSON file '<fileName>': the file holds an object of class
    // <held>, which is neither <expected> nor a class derived from it; ...":
    // for a loader of class `expected` whose reader takes any class of a
    // wider base.
    [[noreturn]] static void refuseLoadedClass(const std::string& fileName, const std::string& held,
                                               const std::string& expected);

private:
    [[noreturn]] static void refuseEmptyRoot(const std::string& fileName);
    // Raises the error of saveDeclared for the archive's unregistered-type
    // error `e`; rethrows any other error being handled.
    [[noreturn]] static void refuseUnregistered(const cereal::Exception& e, const std::string& advice);
};

}  // namespace Utilities
}  // namespace Zureduzad
