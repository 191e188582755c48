#include "Utilities/JsonArchive.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <vector>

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
    explicit NulCharacterWatch(std::streambuf* out) : out_(out), buffer_(1 << 14) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    bool found() const { return found_; }
    bool failed() const { return failed_; }
    // The offending string as the document writes it, shortened.
    const std::string& text() const { return offending_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() && out_->pubsync() == 0 ? 0 : -1; }

private:
    static constexpr std::size_t kShown = 60;

    bool drain() {
        const std::streamsize count = pptr() - pbase();
        for (const char* c = pbase(); c != pptr(); ++c) scan(*c);
        if (!failed_ && out_->sputn(pbase(), count) != count) failed_ = true;
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return !failed_;
    }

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
    std::vector<char> buffer_;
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

// Reads from a text without copying it.
class TextBuffer : public std::streambuf {
public:
    explicit TextBuffer(const std::string& text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

void parseText(const std::string& text, const std::string& source, const JsonArchive::Reader& read) {
    JsonArchive::checkDepth(text, source);
    TextBuffer buffer(text);
    std::istream in(&buffer);
    cereal::JSONInputArchive ar(in);
    read(ar);
}

}  // namespace

void JsonArchive::writeFile(const std::string& fileName, const Writer& write) {
    AtomicFileWriter::write(fileName, [&write](std::ostream& os) { writeDocument(os, write); });
}

void JsonArchive::readFile(const std::string& fileName, const Reader& read) {
    // A stream that cannot be opened reads as empty, which the archive rejects.
    std::ifstream in(fileName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    parseText(text, "file '" + fileName + "'", read);
}

void JsonArchive::readText(const std::string& text, const Reader& read) { parseText(text, "text", read); }

std::string JsonArchive::writeText(const Writer& write) {
    std::ostringstream os;
    writeDocument(os, write);
    return os.str();
}

void JsonArchive::checkDepth(const std::string& text, const std::string& source) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                ZUR_THROW("JSON " << source << " nests arrays and objects deeper than " << maxDepth
                                  << " levels (at byte " << i << "): refused");
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

std::string JsonArchive::getString(const std::shared_ptr<const Clonable>& obj) { return toText(obj); }

}  // namespace Utilities
}  // namespace Zureduzad
