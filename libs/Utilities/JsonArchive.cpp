#include "Utilities/JsonArchive.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/istreamwrapper.h>

#include "Utilities/AtomicFileWriter.h"
#include "Utilities/Exception.h"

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
// cut at the NUL, and the writer refuses such texts.
class DocumentScan {
public:
    explicit DocumentScan(std::string source) : source_(std::move(source)) {}

    // Raises once the nesting passes JsonArchive::maxDepth, or at the escape
    // of a NUL character.
    void feed(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i, ++offset_) {
            const char c = data[i];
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

// Why the document of `in` cannot be read as an archive before any member is
// read: "" when it is a well-formed JSON object or array, else where and why
// the parser stops (the archive's own parser flags).
std::string documentFault(std::istream& in) {
    rapidjson::IStreamWrapper stream(in);
    rapidjson::Document doc;
    doc.ParseStream<>(stream);
    std::ostringstream why;
    if (doc.HasParseError())
        why << "not well-formed JSON at byte " << doc.GetErrorOffset() << ": "
            << rapidjson::GetParseError_En(doc.GetParseError());
    else if (!doc.IsObject() && !doc.IsArray())
        why << "the document is not a JSON object";
    return why.str();
}

// The archive's error (cereal's own, or a rapidjson assertion) raised again,
// of the same kind, with its text followed by " (" + where + ")".
[[noreturn]] void raiseNamed(const cereal::Exception& e, const std::string& where) {
    const std::string text = std::string(e.what()) + " (" + where + ")";
    if (dynamic_cast<const cereal::RapidJSONException*>(&e)) throw cereal::RapidJSONException(text.c_str());
    throw cereal::Exception(text);
}

// Reads the document of `in` into `read`. An error of the archive names
// `source` and, as far as the parser knows it, the place: the byte at which a
// document stops being JSON (`fault` re-reads the document to find it), or
// the member whose value has the wrong kind. Errors of the objects' own
// checks pass unchanged.
void parse(std::istream& in, const JsonArchive::Reader& read, const std::string& source,
           const std::function<std::string()>& fault) {
    SharedReferenceCheck::MemberScope members;
    std::unique_ptr<cereal::JSONInputArchive> ar;
    try {
        ar = std::make_unique<cereal::JSONInputArchive>(in);
    } catch (const cereal::Exception& e) {
        const std::string why = fault();
        raiseNamed(e, source + (why.empty() ? std::string() : ": " + why));
    }
    try {
        read(*ar);
    } catch (const cereal::RapidJSONException& e) {
        // The archive stands at the member whose value it could not take.
        const char* member = ar->getNodeName();
        raiseNamed(e, source + (member ? ", member '" + std::string(member) + "'" : std::string()));
    } catch (const cereal::Exception& e) {
        raiseNamed(e, source);
    }
}

}  // namespace

void JsonArchive::writeFile(const std::string& fileName, const Writer& write) {
    AtomicFileWriter::write(fileName, [&write](std::ostream& os) { writeDocument(os, write); });
}

void JsonArchive::readFile(const std::string& fileName, const Reader& read) {
    // A file that cannot be opened reads as empty, which the archive rejects.
    std::ifstream in(fileName, std::ios::binary);
    const bool opened = static_cast<bool>(in);
    // The file is scanned before it is parsed, then read again from its start;
    // what cannot be read twice (a pipe) is kept from the scan.
    const bool rereadable = in && in.tellg() != std::ifstream::pos_type(-1);
    DocumentScan scan("file '" + fileName + "'");
    std::string kept;
    std::vector<char> chunk(1 << 16);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        const auto count = static_cast<std::size_t>(in.gcount());
        scan.feed(chunk.data(), count);
        if (!rereadable) kept.append(chunk.data(), count);
    }
    const std::string source = "JSON file '" + fileName + "'";
    const auto fault = [&]() -> std::string {
        if (!opened) return "the file cannot be opened for reading";
        if (!rereadable) {
            std::istringstream again(kept);
            return documentFault(again);
        }
        std::ifstream again(fileName, std::ios::binary);
        return documentFault(again);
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
    parse(in, read, "JSON text", [&text] {
        std::istringstream again(text);
        return documentFault(again);
    });
}

void JsonArchive::checkDocument(const std::string& text, const std::string& source) {
    DocumentScan(source).feed(text.data(), text.size());
}

std::string JsonArchive::writeText(const Writer& write) {
    std::ostringstream os;
    writeDocument(os, write);
    return os.str();
}

std::string JsonArchive::getString(const std::shared_ptr<const Clonable>& obj) { return toText(obj); }

}  // namespace Utilities
}  // namespace Zureduzad
