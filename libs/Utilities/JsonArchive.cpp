#include "Utilities/JsonArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/date_time/gregorian/greg_day.hpp>
#include <boost/date_time/gregorian/greg_month.hpp>
#include <boost/date_time/gregorian/greg_year.hpp>
#include <rapidjson/error/en.h>

#include "Utilities/ArchiveClassMismatch.h"
#include "Utilities/AtomicFileWriter.h"
#include "Utilities/Exception.h"
#include "Utilities/LoggedError.h"

namespace Zureduzad {
namespace Utilities {

namespace {

// Passes a JSON document through to another stream buffer and watches its
// strings for the escape of a NUL character, which the writer emits for a
// text holding one. Keeps the start of the first such string for the error.
class NulCharacterWatch : public std::streambuf {
public:
    explicit NulCharacterWatch(std::streambuf* out) : out_(out) {}
    bool found() const { return found_; }
    bool failed() const { return failed_; }
    // The offending string as the document writes it, shortened.
    const std::string& text() const { return offending_; }

protected:
    // Unbuffered: every character is scanned and handed on at once.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        scan(traits_type::to_char_type(c));
        if (traits_type::eq_int_type(out_->sputc(traits_type::to_char_type(c)), traits_type::eof())) failed_ = true;
        return failed_ ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* s, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i) scan(s[i]);
        const std::streamsize written = out_->sputn(s, count);
        if (written != count) failed_ = true;
        return written;
    }
    int sync() override {
        if (out_->pubsync() != 0) failed_ = true;
        return failed_ ? -1 : 0;
    }

private:
    static constexpr std::size_t kShown = 60;

    void scan(char c) {
        switch (state_) {
            case State::Outside:
                if (c == '"') {
                    state_ = State::Inside;
                    current_.clear();
                }
                return;
            case State::Inside:
                if (c == '"') {
                    state_ = State::Outside;
                    if (capturing_) {
                        offending_ = current_;
                        capturing_ = false;
                    }
                    return;
                }
                if (c == '\\') state_ = State::Escape;
                break;
            case State::Escape:
                if (c == 'u') {
                    state_ = State::Hex;
                    hex_.clear();
                } else {
                    state_ = State::Inside;
                }
                break;
            case State::Hex:
                hex_ += c;
                if (hex_.size() == 4) {
                    state_ = State::Inside;
                    if (hex_ == "0000" && !found_) found_ = capturing_ = true;
                }
                break;
        }
        if (current_.size() < kShown) {
            current_ += c;
        } else if (current_.size() == kShown) {
            current_ += "...";
        }
    }

    enum class State { Outside, Inside, Escape, Hex };

    std::streambuf* out_;
    State state_ = State::Outside;
    std::string current_;
    std::string hex_;
    std::string offending_;
    bool found_ = false;
    bool capturing_ = false;
    bool failed_ = false;
};

// Writes the finished document into `os`; a text holding a NUL character
// raises once the document has been written (a file is then not replaced).
void writeDocument(std::ostream& os, const JsonArchive::Writer& write) {
    NulCharacterWatch watch(os.rdbuf());
    {
        std::ostream out(&watch);
        {
            cereal::JSONOutputArchive ar(out);
            write(ar);
        }
        out.flush();
    }
    if (watch.failed()) os.setstate(std::ios::badbit);
    if (watch.found())
        ZUR_THROW("Cannot write the text \"" << watch.text()
                                             << "\" into a JSON document: it holds a NUL character, which the "
                                                "document cannot carry");
}

// Follows a document given in pieces: the nesting of arrays and objects
// (brackets inside strings do not count) and the escapes inside strings,
// where that of a NUL character is refused: the reader would return the text
// cut at the NUL, and the writer refuses such texts. A NUL byte itself, which
// no JSON document holds (the parser would take it for the document's end),
// is refused too.
class DocumentScan {
public:
    explicit DocumentScan(std::string source) : source_(std::move(source)) {}

    // Raises once the nesting passes JsonArchive::maxDepth, at a NUL byte
    // or at the escape of a NUL character.
    void feed(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i, ++offset_) {
            const char c = data[i];
            if (c == '\0')
                ZUR_THROW("JSON " << source_ << " holds a NUL byte (at byte " << offset_
                                  << "), which no JSON document holds: refused");
            if (inString_) {
                if (hexLeft_ > 0) {
                    if (c != '0') nulEscape_ = false;
                    if (--hexLeft_ == 0 && nulEscape_)
                        ZUR_THROW("JSON " << source_ << " holds a text with the escape of a NUL character (at byte "
                                          << offset_ - 5
                                          << "): refused, the text would be read cut at the NUL character");
                } else if (escaped_) {
                    escaped_ = false;
                    if (c == 'u') {
                        hexLeft_ = 4;
                        nulEscape_ = true;
                    }
                } else if (c == '\\') {
                    escaped_ = true;
                } else if (c == '"') {
                    inString_ = false;
                }
            } else if (c == '"') {
                inString_ = true;
            } else if (c == '[' || c == '{') {
                if (++depth_ > JsonArchive::maxDepth)
                    ZUR_THROW("JSON " << source_ << " nests arrays and objects deeper than " << JsonArchive::maxDepth
                                      << " levels (at byte " << offset_ << "): refused");
            } else if ((c == ']' || c == '}') && depth_ > 0) {
                --depth_;
            }
        }
    }

private:
    std::string source_;
    std::size_t offset_ = 0;
    std::size_t depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    int hexLeft_ = 0;  // hex digits of a \u escape still to come
    bool nulEscape_ = false;
};

// Line and column (both from 1, the column counted in characters) of the
// byte at `offset` of `text`.
std::string jsonArchiveLineAndColumn(const std::string& text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {  // not the continuation of a UTF-8 character
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Why `text` cannot be read as an archive before any member is read: "" when
// it is a well-formed JSON object or array, else where and why the parser
// stops (the archive's own parser flags).
std::string documentFault(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    std::ostringstream why;
    if (doc.HasParseError())
        why << "not well-formed JSON at " << jsonArchiveLineAndColumn(text, doc.GetErrorOffset()) << " (byte "
            << doc.GetErrorOffset() << "): " << rapidjson::GetParseError_En(doc.GetParseError());
    else if (!doc.IsObject() && !doc.IsArray())
        why << "the document is not a JSON object";
    return why.str();
}

// The kind of value a failed assertion of the reader asked for, in the words
// of a document ("" for an assertion that asks for no kind).
std::string jsonArchiveExpectedKind(const std::string& assertion) {
    static const std::pair<const char*, const char*> kinds[] = {
        {"IsNumber()", "a number"},
        {"IsString()", "a text"},
        {"IsBool()", "true or false"},
        {"IsNull()", "null"},
        {"IsObject()", "an object or a list"},
        {"IsArray()", "a list"},
        {"kIntFlag", "a whole number from -2147483648 to 2147483647"},
        {"kUintFlag", "a whole number from 0 to 4294967295"},
        {"kInt64Flag", "a whole number from -9223372036854775808 to 9223372036854775807"},
        {"kUint64Flag", "a whole number from 0 to 18446744073709551615"},
    };
    for (const auto& kind : kinds)
        if (assertion.find(kind.first) != std::string::npos) return kind.second;
    return "";
}

// The value the archive stands at, in the words of a document, read by
// trying each kind in turn (a failed try leaves the archive where it was);
// "" when none fits.
std::string jsonArchiveHeldValue(cereal::JSONInputArchive& ar) {
    try {
        std::string text;
        ar.loadValue(text);
        if (text.size() > 40) {
            // Cut before a character, not inside one of several bytes.
            std::size_t cut = 40;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            text = text.substr(0, cut) + "...";
        }
        return "the text \"" + text + "\"";
    } catch (const cereal::Exception&) {
    }
    try {
        bool flag = false;
        ar.loadValue(flag);
        return flag ? "true" : "false";
    } catch (const cereal::Exception&) {
    }
    try {
        std::nullptr_t null;
        ar.loadValue(null);
        return "null";
    } catch (const cereal::Exception&) {
    }
    try {
        double number = 0.0;
        ar.loadValue(number);
        // The shortest text that reads back as the number.
        std::string shortest;
        for (int digits = 1; digits <= 17; ++digits) {
            std::ostringstream shorter;
            shorter << std::setprecision(digits) << number;
            shortest = shorter.str();
            if (std::strtod(shortest.c_str(), nullptr) == number) break;
        }
        return "the number " + shortest;
    } catch (const std::exception&) {
    }
    try {
        ar.startNode();
    } catch (const cereal::Exception&) {
        return "";
    }
    // An object with members names its first one; an empty object has no
    // size, a list has one.
    if (ar.getNodeName()) return "an object";
    try {
        cereal::size_type size = 0;
        ar.loadSize(size);
        return size == 0 ? "an empty list" : "a list";
    } catch (const cereal::Exception&) {
        return "an empty object";
    }
}

// What a failed assertion of the reader means: the member (named by the
// archive) holds a value of another kind than is read from it.
std::string jsonArchiveWrongKind(const std::string& assertion, cereal::JSONInputArchive& ar) {
    const std::string expected = jsonArchiveExpectedKind(assertion);
    if (expected == "a list")
        // The size of a list is asked once its node has been entered: what
        // stands there is an object, and the archive names its first member.
        return "an object stands where a list is expected";
    const char* name = ar.getNodeName();
    const std::string member = name ? "member '" + std::string(name) + "'" : std::string("an element of a list");
    const std::string held = jsonArchiveHeldValue(ar);
    if (expected.empty()) return member + " holds a value that cannot be read";
    return member + " holds " + (held.empty() ? std::string("another kind of value") : held) + " where " + expected +
           " is expected";
}

// The text between `open` and the first `close` after it in `text`, or "".
std::string jsonArchiveBetween(const std::string& text, const std::string& open, const std::string& close) {
    const auto from = text.find(open);
    if (from == std::string::npos) return "";
    const auto start = from + open.size();
    const auto to = text.find(close, start);
    return to == std::string::npos ? std::string() : text.substr(start, to - start);
}

// Edit distance between two names (insertions, deletions, replacements).
std::size_t jsonArchiveNameDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The registered class names near `name` (a few edits away, in full or after
// the last "::"), nearest first, at most three.
std::vector<std::string> jsonArchiveNearNames(const std::string& name) {
    const auto shortName = [](const std::string& full) {
        const auto at = full.rfind("::");
        return at == std::string::npos ? full : full.substr(at + 2);
    };
    std::vector<std::pair<std::size_t, std::string>> near;
    const auto& registered =
        cereal::detail::StaticObject<cereal::detail::InputBindingMap<cereal::JSONInputArchive>>::getInstance().map;
    for (const auto& entry : registered) {
        const std::string& known = entry.first;
        const std::size_t distance = std::min(jsonArchiveNameDistance(name, known),
                                              jsonArchiveNameDistance(shortName(name), shortName(known)));
        if (distance <= std::max<std::size_t>(2, shortName(known).size() / 5)) near.emplace_back(distance, known);
    }
    std::sort(near.begin(), near.end());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < near.size() && i < 3; ++i) names.push_back(near[i].second);
    return names;
}

// A C++ class name as the documents write it.
std::string jsonArchiveDocumentName(std::string name) {
    const std::string outer = "Zureduzad::";
    if (name.rfind(outer, 0) == 0) name.erase(0, outer.size());
    return name;
}

// The classes of the archive's error on an object read as a class it does
// not derive from, as documents write them: (the object's class, the class
// it is read as); two empty texts for any other error.
std::pair<std::string, std::string> jsonArchiveClassesOfNoPath(const std::string& what) {
    const std::string base = jsonArchiveBetween(what, "Could not find a path to a base class (", ") for type: ");
    if (base.empty()) return {};
    return {jsonArchiveDocumentName(jsonArchiveBetween(what, ") for type: ", "\n")), jsonArchiveDocumentName(base)};
}

// What an error of the archive (other than a failed assertion) means, in the
// words of a document; the archive's own text when it is none of the known.
std::string jsonArchiveReason(const std::string& what) {
    const std::string missing = jsonArchiveBetween(what, "provided NVP (", ") not found");
    if (!missing.empty()) return "member '" + missing + "' is missing";
    const std::string unknown = jsonArchiveBetween(what, "Trying to load an unregistered polymorphic type (", ").");
    if (!unknown.empty()) {
        std::string reason = "unknown class name '" + unknown + "'";
        const std::vector<std::string> near = jsonArchiveNearNames(unknown);
        for (std::size_t i = 0; i < near.size(); ++i)
            reason += (i == 0 ? "; known names near it: '" : ", '") + near[i] + "'";
        return reason;
    }
    const std::pair<std::string, std::string> classes = jsonArchiveClassesOfNoPath(what);
    if (!classes.first.empty()) {
        if (classes.first == classes.second)
            // Read as exactly its own class, an object is written without
            // its class name; a file that names it cannot be read so.
            return "the object names its class '" + classes.first +
                   "', which an object read as exactly that class must not name";
        return "the class '" + classes.first + "' stands where a '" + classes.second + "' is expected";
    }
    const std::string typeId = "Could not find type id ";
    if (what.find(typeId) != std::string::npos)
        return "the class id " + what.substr(what.find(typeId) + typeId.size()) +
               " (\"polymorphic_id\") is none that the document named before";
    const std::string objectId = "a smart pointer. Could not find id ";
    if (what.find(objectId) != std::string::npos)
        return "the object id " + what.substr(what.find(objectId) + objectId.size()) +
               " (\"id\") is none that the document held before";
    if (what.rfind("Cannot load a polymorphic type that is not default constructable", 0) == 0)
        return "the object names no class (\"polymorphic_name\") and the class read here cannot be made without one";
    // The archive stands past the last value then, where it knows no name.
    if (what == "No more objects in input") return "a list or object ends before all its values are read";
    if (what.rfind("JSONInputArchive internal error: null or empty iterator", 0) == 0)
        return "an empty list or object stands where values are expected";
    return what;
}

// cereal keeps the reader's position, a stack of iterators with one level per
// node entered, private. The errors take the path of members to the value
// being read from it: an explicit instantiation may name private members, and
// PrivateMember hands out pointers to the three that are read.
struct IteratorStackTag {
    friend auto privateMemberOf(IteratorStackTag);
};
struct IteratorIndexTag {
    friend auto privateMemberOf(IteratorIndexTag);
};
struct IteratorKindTag {
    friend auto privateMemberOf(IteratorKindTag);
};
struct DocumentTag {
    friend auto privateMemberOf(DocumentTag);
};
template <class Tag, auto Member>
struct PrivateMember {
    friend auto privateMemberOf(Tag) { return Member; }
};

}  // namespace

template struct PrivateMember<IteratorStackTag, &cereal::JSONInputArchive::itsIteratorStack>;
template struct PrivateMember<IteratorIndexTag, &cereal::JSONInputArchive::Iterator::itsIndex>;
template struct PrivateMember<IteratorKindTag, &cereal::JSONInputArchive::Iterator::itsType>;
template struct PrivateMember<DocumentTag, &cereal::JSONInputArchive::itsDocument>;

namespace {

// Where the archive stands, as a path of members and list positions from the
// root ("value0.ptr_wrapper.data.legs_[2]"). Each level names the member or
// element it is reading; `withValue` adds the innermost level, the value the
// archive is about to read, which an error raised once a value has been read
// (or a member searched for in vain) leaves out: then the path ends at the
// object being read.
std::string jsonArchivePath(cereal::JSONInputArchive& ar, bool withValue) {
    const auto& stack = ar.*privateMemberOf(IteratorStackTag{});
    const std::size_t levels = withValue || stack.empty() ? stack.size() : stack.size() - 1;
    std::string path;
    for (std::size_t i = 0; i < levels; ++i) {
        const auto& level = stack[i];
        if (const char* name = level.name()) {
            if (!path.empty()) path += '.';
            path += name;
        } else if (static_cast<int>(level.*privateMemberOf(IteratorKindTag{})) == 0) {  // the elements of a list
            path += '[' + std::to_string(level.*privateMemberOf(IteratorIndexTag{})) + ']';
        }
    }
    return path;
}

// Raises, naming the member and the path of the object holding it, at the
// first object of `value` (or inside it) that holds a member twice: the
// reader would take the first of the two, other readers take the last, so
// the document says two things. The nesting is bounded by maxDepth.
void refuseRepeatedMembers(const rapidjson::Value& value, const std::string& path,
                           const std::string& source) {
    if (value.IsArray()) {
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
            refuseRepeatedMembers(value[i], path + '[' + std::to_string(i) + ']', source);
        return;
    }
    if (!value.IsObject()) return;
    std::vector<std::pair<std::string, rapidjson::SizeType>> names;
    names.reserve(value.MemberCount());
    for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m)
        names.emplace_back(std::string(m->name.GetString(), m->name.GetStringLength()),
                           static_cast<rapidjson::SizeType>(names.size()));
    std::sort(names.begin(), names.end());
    // The repeated name that comes first in the document.
    const std::pair<std::string, rapidjson::SizeType>* first = nullptr;
    for (std::size_t i = 1; i < names.size(); ++i)
        if (names[i].first == names[i - 1].first && (!first || names[i - 1].second < first->second))
            first = &names[i - 1];
    if (first)
        throw cereal::Exception(source + ": member '" + first->first +
                                "' is written twice in one object, where its value must be one: refused" +
                                (path.empty() ? std::string() : ", at " + path));
    for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m)
        refuseRepeatedMembers(m->value, (path.empty() ? std::string() : path + '.') + m->name.GetString(), source);
}

// ", at <path>", or "" at the root.
std::string jsonArchiveWhere(const std::string& path) { return path.empty() ? std::string() : ", at " + path; }

// The archive's error raised again, of the same kind, with the text `text`.
[[noreturn]] void raiseNamed(const cereal::Exception& e, const std::string& text) {
    if (dynamic_cast<const cereal::RapidJSONException*>(&e)) throw cereal::RapidJSONException(text.c_str());
    throw cereal::Exception(text);
}

// An error of the date library's kind `Kind` telling `text` in place of its
// own words: callers that catch the kind still catch it.
template <class Kind>
class TextOfKind : public Kind {
public:
    explicit TextOfKind(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

template <class Kind, class... Others>
[[noreturn]] void raiseOfKind(const std::out_of_range& e, const std::string& text) {
    if (dynamic_cast<const Kind*>(&e)) throw TextOfKind<Kind>(text);
    if constexpr (sizeof...(Others) > 0)
        raiseOfKind<Others...>(e, text);
    else
        throw std::out_of_range(text);
}

// A day, month or year outside the calendar, refused by the date library
// while a value was read: the same kind of error, its words after the
// document and before the path of the member.
[[noreturn]] void raiseOutsideCalendar(const std::out_of_range& e, const std::string& text) {
    using namespace boost::gregorian;
    raiseOfKind<bad_day_of_month, bad_month, bad_year>(e, text);
}

// Reads the document of `in` into `read`. An error of the archive is told in
// the words of the document, after `source`: where a document stops being
// JSON (`fault` re-reads the document to find it), the member that is missing
// or holds a value of the wrong kind, the class name that is unknown; then
// the path of members to it. An error of an object's own check keeps its
// text, between `source` and the path of the object being read.
void parse(std::istream& in, const JsonArchive::Reader& read, const std::string& source,
           const std::function<std::string()>& fault) {
    SharedReferenceCheck::MemberScope members;
    std::unique_ptr<cereal::JSONInputArchive> ar;
    try {
        ar = std::make_unique<cereal::JSONInputArchive>(in);
    } catch (const cereal::Exception& e) {
        const std::string why = fault();
        raiseNamed(e, source + ": " + (why.empty() ? std::string("the document cannot be read") : why));
    }
    refuseRepeatedMembers(*ar.*privateMemberOf(DocumentTag{}), "", source);
    try {
        read(*ar);
    } catch (const cereal::RapidJSONException& e) {
        // The archive stands at the value it could not take, or inside the
        // node where a list is expected. The path is taken first: telling
        // what the value holds moves the archive.
        const bool atValue = jsonArchiveExpectedKind(e.what()) != "a list";
        const std::string where = jsonArchiveWhere(jsonArchivePath(*ar, atValue));
        raiseNamed(e, source + ": " + jsonArchiveWrongKind(e.what(), *ar) + where);
    } catch (const cereal::Exception& e) {
        const std::string text =
            source + ": " + jsonArchiveReason(e.what()) + jsonArchiveWhere(jsonArchivePath(*ar, false));
        const std::pair<std::string, std::string> classes = jsonArchiveClassesOfNoPath(e.what());
        if (!classes.first.empty() && classes.first != classes.second)
            throw ArchiveClassMismatch(text, classes.first, classes.second);
        raiseNamed(e, text);
    } catch (const std::runtime_error& e) {
        // An object's own check refused what was read: the error is told
        // whole, after the document, with the object that was being read
        // (of the library's class when the check's was, its record written).
        LoggedError::raiseFrom(e, source + ": " + e.what() + jsonArchiveWhere(jsonArchivePath(*ar, false)));
    } catch (const std::out_of_range& e) {
        raiseOutsideCalendar(e, source + ": " + e.what() + jsonArchiveWhere(jsonArchivePath(*ar, false)));
    }
}

// What to do about a file that does not exist: check its name, and for a
// relative name, the working folder it is looked for in.
std::string missingFileAdvice(const std::string& fileName) {
    std::string advice = "; check the name and the folder";
    if (!fileName.empty() && fileName[0] == '/') return advice;
    std::vector<char> cwd(4096);
    if (::getcwd(cwd.data(), cwd.size()))
        advice += " (a relative name is looked for in the working folder '" + std::string(cwd.data()) + "')";
    return advice;
}

// Refuses, as a file that cannot be opened, a name the system would cut at
// a NUL character and a folder; tells whether the name is a regular file.
void refuseUnreadableFile(const std::string& fileName, bool& regular) {
    const std::string source = "JSON file '" + AtomicFileWriter::shownName(fileName) + "'";
    const std::string fault = AtomicFileWriter::nameFault(fileName);
    if (!fault.empty()) throw cereal::Exception(source + ": the file cannot be opened for reading: " + fault);
    struct stat st;
    const bool found = ::stat(fileName.c_str(), &st) == 0;
    if (!found && (errno == ENOENT || errno == ENOTDIR))
        throw cereal::Exception(source + ": the file cannot be opened for reading: it does not exist" +
                                missingFileAdvice(fileName));
    if (found && S_ISDIR(st.st_mode))
        throw cereal::Exception(source + ": the file cannot be opened for reading: it is a folder");
    regular = found && S_ISREG(st.st_mode);
}

// The most a pipe or a device may give as one document: 1 GiB.
constexpr std::size_t kMaxStreamBytes = std::size_t(1) << 30;

// Scans the whole of `in` for the checks of DocumentScan, keeping what it
// read in `kept` unless that is null. A NUL byte ends the scan (/dev/zero is
// never read to its end), and so does a source other than a regular file
// once it has given more than kMaxStreamBytes.
void scanFile(std::istream& in, const std::string& fileName, bool regular, std::string* kept) {
    const std::string source = "file '" + fileName + "'";
    DocumentScan scan(source);
    std::vector<char> chunk(1 << 16);
    std::size_t offset = 0;
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        const auto count = static_cast<std::size_t>(in.gcount());
        scan.feed(chunk.data(), count);
        offset += count;
        if (!regular && offset > kMaxStreamBytes)
            ZUR_THROW("JSON " << source << " is no regular file and gave more than " << kMaxStreamBytes
                              << " bytes: refused");
        if (kept) kept->append(chunk.data(), count);
    }
}

}  // namespace

void JsonArchive::writeFile(const std::string& fileName, const Writer& write) {
    AtomicFileWriter::write(fileName, [&write](std::ostream& os) { writeDocument(os, write); });
}

void JsonArchive::readFile(const std::string& fileName, const Reader& read) {
    bool regular = false;
    refuseUnreadableFile(fileName, regular);
    // A file that cannot be opened reads as empty, which the archive rejects.
    std::ifstream in(fileName, std::ios::binary);
    const bool opened = static_cast<bool>(in);
    // The file is scanned before it is parsed, then read again from its start;
    // what cannot be read twice (a pipe) is kept from the scan.
    const bool rereadable = in && in.tellg() != std::ifstream::pos_type(-1);
    std::string kept;
    scanFile(in, fileName, regular, rereadable ? nullptr : &kept);
    const std::string source = "JSON file '" + fileName + "'";
    const auto fault = [&]() -> std::string {
        if (!opened) return "the file cannot be opened for reading";
        if (!rereadable) return documentFault(kept);
        std::ifstream again(fileName, std::ios::binary);
        return documentFault(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()));
    };
    if (rereadable) {
        in.clear();
        in.seekg(0);
        parse(in, read, source, fault);
    } else {
        std::istringstream text(kept);
        parse(text, read, source, fault);
    }
}

void JsonArchive::readText(const std::string& text, const Reader& read) {
    checkDocument(text, "text");
    std::istringstream in(text);
    parse(in, read, "JSON text", [&text] { return documentFault(text); });
}

void JsonArchive::checkDocument(const std::string& text, const std::string& source) {
    DocumentScan(source).feed(text.data(), text.size());
}

std::string JsonArchive::writeText(const Writer& write) {
    std::ostringstream os;
    writeDocument(os, write);
    return os.str();
}

void JsonArchive::refuseEmptyRoot(const std::string& fileName) {
    ZUR_THROW("JSON file '" << fileName << "': the file holds no object (it was saved from an empty pointer)");
}

void JsonArchive::refuseUnregistered(const cereal::Exception& e, const std::string& advice) {
    static const std::string unregistered = "Trying to save an unregistered polymorphic type (";
    const std::string what = e.what();
    const std::size_t end = what.find(").");
    if (what.compare(0, unregistered.size(), unregistered) != 0 || end == std::string::npos) throw;
    std::string className = what.substr(unregistered.size(), end - unregistered.size());
    const std::size_t colon = className.rfind("::");
    if (colon != std::string::npos) className.erase(0, colon + 2);
    ZUR_THROW(className << " has no file of its own: "
                        << (advice.empty() ? "it cannot be saved, nor what holds it" : advice));
}

void JsonArchive::refuseLoadedClass(const std::string& fileName, const std::string& held,
                                    const std::string& expected) {
    ZUR_THROW("JSON file '" << fileName << "': the file holds an object of class " << held << ", which is neither "
                            << expected << " nor a class derived from it; load it with " << held << ".load");
}

std::string JsonArchive::getString(const std::shared_ptr<const Clonable>& obj) { return toText(obj); }

}  // namespace Utilities
}  // namespace Zureduzad
