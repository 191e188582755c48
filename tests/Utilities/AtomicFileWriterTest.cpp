#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "Utilities/AtomicFileWriter.h"
#include "Utilities/DataTable.h"
#include "Utilities/JsonArchive.h"
#include "Utilities/TempFolder.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace AtomicFileWriterTestUnit {

using Zureduzad::Utilities::AtomicFileWriter;
using Zureduzad::Utilities::Clonable;
using Zureduzad::Utilities::DataTable;
using Zureduzad::Utilities::JsonArchive;
using TessrinTest::messageOf;
using TessrinTest::readAll;
using TessrinTest::TempDir;
using TessrinTest::writeAll;

namespace {

void writeText(const std::string& path, const std::string& text) {
    AtomicFileWriter::write(path, [&text](std::ostream& os) { os << text; });
}

bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string linkContent(const std::string& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

// Reads everything written into a named pipe while the test writes it. The
// pipe is opened for reading and writing without blocking, so a writer that
// opens it never waits, and a writer that wrongly replaces the pipe leaves the
// reader with nothing instead of hanging the test.
class PipeReader {
public:
    explicit PipeReader(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
        if (fd_ >= 0) thread_ = std::thread([this] { run(); });
    }
    ~PipeReader() { finish(); }
    bool opened() const { return fd_ >= 0; }
    // Everything read, once the writer has returned.
    const std::string& finish() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return text_;
    }

private:
    void run() {
        char buffer[4096];
        for (;;) {
            const bool writerReturned = done_;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                text_.append(buffer, static_cast<std::size_t>(n));
            } else if (writerReturned) {
                // The pipe was empty after the writer had returned.
                return;
            } else {
                ::usleep(200);
            }
        }
    }

    int fd_;
    std::atomic<bool> done_{false};
    std::string text_;
    std::thread thread_;
};

// Character device nodes for the tests, made in the test's own folder
// (major 1 minor 3 is the null device, minor 7 the full device) so that a
// writer that wrongly replaced its target could only replace the test's own
// node. Where nodes cannot be made, links to the system's devices are used,
// but only when this process cannot create files in /dev and so can never
// replace a system device.
struct TestDevices {
    explicit TestDevices(const TempDir& dir) : null(dir.file("null")), full(dir.file("full")) {
        const bool made = ::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                          ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
        if (made) {
            usable = true;
            return;
        }
        ::unlink(null.c_str());
        ::unlink(full.c_str());
        if (::access("/dev", W_OK) == 0) return;
        usable = ::symlink("/dev/null", null.c_str()) == 0 && ::symlink("/dev/full", full.c_str()) == 0;
    }
    static bool isDevice(const std::string& path, unsigned minorNumber) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 &&
               minor(st.st_rdev) == minorNumber;
    }
    std::string null;
    std::string full;
    bool usable = false;
};

}  // namespace

TEST(AtomicFileWriter, LinksAreFollowedAndTheirTargetReplaced) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    writeAll(dir.file("target.txt"), "old");
    ::chmod(dir.file("target.txt").c_str(), 0640);
    struct Case {
        const char* link;     // made in the folder, in this order
        const char* content;  // of the link
    };
    const Case links[] = {
        {"relative", "target.txt"},           // relative to the link's folder
        {"chain", "relative"},                // a link to a link
        {"sub/up", "../target.txt"},          // relative, from a sub-folder
        {"dangling", "created.txt"},          // target missing: created
        {"dangling-chain", "sub/deeper"},     // through a link to a missing target
        {"sub/deeper", "../sub/created.txt"}, // the missing target lies in the sub-folder
    };
    for (const auto& l : links) ASSERT_EQ(::symlink(l.content, dir.file(l.link).c_str()), 0) << l.link;
    ASSERT_EQ(::symlink(dir.file("target.txt").c_str(), dir.file("absolute").c_str()), 0);

    const struct {
        const char* written;
        const char* target;
    } cases[] = {
        {"relative", "target.txt"}, {"chain", "target.txt"},     {"sub/up", "target.txt"},
        {"absolute", "target.txt"}, {"dangling", "created.txt"}, {"dangling-chain", "sub/created.txt"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("through ") + c.written;
        writeText(dir.file(c.written), text);
        EXPECT_EQ(readAll(dir.file(c.target)), text) << c.written;
        EXPECT_FALSE(isLink(dir.file(c.target))) << c.written;
    }
    // Every link is still there, unchanged, and nothing else was left.
    for (const auto& l : links) {
        EXPECT_TRUE(isLink(dir.file(l.link))) << l.link;
        EXPECT_EQ(linkContent(dir.file(l.link)), l.content) << l.link;
    }
    EXPECT_TRUE(isLink(dir.file("absolute")));
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"absolute", "chain", "created.txt", "dangling", "dangling-chain",
                                                     "relative", "sub", "target.txt"}));
    // The replaced target kept its permissions.
    struct stat st;
    ASSERT_EQ(::stat(dir.file("target.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFileWriter, LinksThatLeadNowhereWritableRaise) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    TempDir dir;
    ASSERT_EQ(::symlink("loop-b", dir.file("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", dir.file("loop-b").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("folder", dir.file("to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("missing/file.txt", dir.file("to-nowhere").c_str()), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"loop-a", "Too many levels of symbolic links"},
        {"to-folder", "Is a directory"},
        {"folder", "Is a directory"},
        {"to-nowhere", "No such file or directory"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        EXPECT_EQ(messageOf([&] { writeText(path, "x"); }),
                  "Exception Cannot open file '" + path + "' for writing: " + c.reason);
    }
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"folder", "loop-a", "loop-b", "to-folder", "to-nowhere"}));
    EXPECT_TRUE(isLink(dir.file("to-nowhere")));
}

TEST(AtomicFileWriter, AnyLegalFileNameCanBeWritten) {
    TempDir dir;
    const std::string longest(255, 'n');
    const std::string path = dir.file(longest);
    writeText(path, "first");
    writeText(path, "second");
    EXPECT_EQ(readAll(path), "second");
    EXPECT_EQ(dir.files(), std::vector<std::string>{longest});
    // A link with the longest name leads to a target with the longest name.
    const std::string other = std::string(254, 'l') + "k";
    ASSERT_EQ(::symlink(longest.c_str(), dir.file(other).c_str()), 0);
    writeText(dir.file(other), "third");
    EXPECT_EQ(readAll(path), "third");
    EXPECT_TRUE(isLink(dir.file(other)));
    // A name of 256 bytes is not legal: the error names it.
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const std::string tooLong = dir.file(std::string(256, 'n'));
    EXPECT_EQ(messageOf([&] { writeText(tooLong, "x"); }),
              "Exception Cannot open file '" + tooLong + "' for writing: File name too long");
}

TEST(AtomicFileWriter, NamedPipesAreWrittenInPlace) {
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pipe", dir.file("to-pipe").c_str()), 0);

    // More than a pipe holds, so the writer waits for the reader in between.
    std::string large;
    for (int i = 0; large.size() < 300000; ++i) large += std::to_string(i) + "\n";
    auto table = std::make_shared<DataTable>("t");
    table->addColumn("a", std::vector<double>{1.0, 2.5});
    const struct {
        const char* name;
        std::string path;
        std::function<void(const std::string&)> write;
        std::string expected;
    } cases[] = {
        {"text", fifo, [&](const std::string& p) { writeText(p, large); }, large},
        {"link", dir.file("to-pipe"), [](const std::string& p) { writeText(p, "through the link"); },
         "through the link"},
        {"csv", fifo, [&](const std::string& p) { table->writeCSV(p); }, "1.00000000\n2.50000000"},
        {"json", fifo, [&](const std::string& p) { JsonArchive::save(p, std::shared_ptr<const DataTable>(table)); },
         JsonArchive::toText(std::shared_ptr<const DataTable>(table))},
    };
    for (const auto& c : cases) {
        PipeReader reader(fifo);
        ASSERT_TRUE(reader.opened());
        c.write(c.path);
        const std::string& got = reader.finish();
        EXPECT_EQ(got.size(), c.expected.size()) << c.name;
        EXPECT_TRUE(got == c.expected) << c.name;
        struct stat st;
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.name;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"pipe", "to-pipe"})) << c.name;
    }
}

TEST(AtomicFileWriter, LinksToOpenDescriptorsAreWrittenThrough) {
    // As /dev/stdout leads to /proc/self/fd/1: links in the test's folder to
    // the descriptors of a pipe and of a file the test holds open, directly
    // and through the system's /dev/fd.
    TempDir dir;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string held = dir.file("held.txt");
    // Held for appending, as a shell's ">>" holds standard output.
    const int file = ::open(held.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "head\n", 5), 5);
    struct stat before;
    ASSERT_EQ(::stat(held.c_str(), &before), 0);
    const struct {
        const char* link;
        std::string content;
    } links[] = {
        {"pipe-fd", "/proc/self/fd/" + std::to_string(ends[1])},
        {"pipe-dev-fd", "/dev/fd/" + std::to_string(ends[1])},
        {"file-fd", "/proc/self/fd/" + std::to_string(file)},
        {"file-dev-fd", "/dev/fd/" + std::to_string(file)},
    };
    for (const auto& l : links) ASSERT_EQ(::symlink(l.content.c_str(), dir.file(l.link).c_str()), 0);

    writeText(dir.file("pipe-fd"), "one;");
    writeText(dir.file("pipe-dev-fd"), "two");
    char buffer[64];
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "one;two");

    // The held file is written at its end, and stays the file its holder has
    // open; what the holder writes next follows.
    writeText(dir.file("file-fd"), "one\n");
    writeText(dir.file("file-dev-fd"), "two\n");
    ASSERT_EQ(::write(file, "tail", 4), 4);
    EXPECT_EQ(readAll(held), "head\none\ntwo\ntail");
    struct stat after;
    ASSERT_EQ(::stat(held.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    ::close(ends[0]);
    ::close(ends[1]);
    ::close(file);
    for (const auto& l : links) EXPECT_TRUE(isLink(dir.file(l.link))) << l.link;
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"file-dev-fd", "file-fd", "held.txt", "pipe-dev-fd", "pipe-fd"}));
}

TEST(AtomicFileWriter, CharacterDevicesAreWrittenInPlaceAndAFullOneRaises) {
    TempDir dir;
    const TestDevices devices(dir);
    if (!devices.usable) GTEST_SKIP() << "no device node can be made safely here";
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    ASSERT_EQ(::symlink("full", dir.file("to-full").c_str()), 0);

    // The null device takes everything.
    writeText(devices.null, std::string(100000, 'x'));
    EXPECT_TRUE(TestDevices::isDevice(devices.null, 3));

    // The full device refuses every write: each writer raises instead of
    // reporting success, whether the text fits the writer's buffer or not.
    auto table = std::make_shared<DataTable>("t");
    table->addColumn("a", std::vector<double>{1.0});
    const struct {
        const char* name;
        std::function<void(const std::string&)> write;
    } writers[] = {
        {"short text", [](const std::string& p) { writeText(p, "x"); }},
        {"long text", [](const std::string& p) { writeText(p, std::string(200000, 'x')); }},
        {"csv", [&](const std::string& p) { table->writeCSV(p); }},
        {"json", [&](const std::string& p) { JsonArchive::save(p, std::shared_ptr<const DataTable>(table)); }},
    };
    for (const auto& w : writers) {
        for (const std::string& path : {devices.full, dir.file("to-full")}) {
            EXPECT_EQ(messageOf([&] { w.write(path); }),
                      "Exception Writing file '" + path + "' failed: No space left on device")
                << w.name;
        }
    }
    EXPECT_TRUE(TestDevices::isDevice(devices.full, 7));
    EXPECT_TRUE(isLink(dir.file("to-full")));
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"full", "null", "to-full"}));
}

TEST(AtomicFileWriter, SocketsAndBlockDevicesAreRefused) {
    TempDir dir;
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const std::string socketPath = dir.file("socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    std::vector<std::pair<std::string, bool (*)(mode_t)>> refused = {
        {socketPath, [](mode_t m) { return S_ISSOCK(m); }}};
    const std::string block = dir.file("block");
    if (::mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0)
        refused.emplace_back(block, [](mode_t m) { return S_ISBLK(m); });
    for (const auto& r : refused) {
        EXPECT_EQ(messageOf([&] { writeText(r.first, "x"); }),
                  "Exception Cannot open file '" + r.first +
                      "' for writing: not a regular file, a named pipe or a character device");
        struct stat st;
        ASSERT_EQ(::lstat(r.first.c_str(), &st), 0);
        EXPECT_TRUE(r.second(st.st_mode)) << r.first;
    }
    ::close(fd);
    EXPECT_EQ(dir.files().size(), refused.size());
}

TEST(AtomicFileWriter, AFailedWriteRaisesAndKeepsTheFile) {
    // A file size limit makes writes past it fail as a full disk would.
    TempDir dir;
    const std::string path = dir.file("limited.txt");
    writeAll(path, "old content");
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 1000;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string what = messageOf([&] {
        TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
        writeText(path, std::string(100000, 'x'));
    });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(what, "Exception Writing file '" + path + "' failed: File too large");
    EXPECT_EQ(readAll(path), "old content");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"limited.txt"});
}

TEST(AtomicFileWriter, RegularOnlyWritesNewOrRegularFilesAndLeavesAllElse) {
    TempDir dir;
    TempDir outside;
    const auto writeRegular = [](const std::string& path, const std::string& text) {
        AtomicFileWriter::writeRegular(path, [&text](std::ostream& os) { os << text; });
    };
    // A new file, then the same replaced with its permissions kept.
    const std::string plain = dir.file("dump.json");
    writeRegular(plain, "first");
    ASSERT_EQ(::chmod(plain.c_str(), 0640), 0);
    writeRegular(plain, "second");
    EXPECT_EQ(readAll(plain), "second");
    struct stat st;
    ASSERT_EQ(::stat(plain.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Links (to a file outside, dangling, to the pipe), a pipe and a folder:
    // each stays as it is and nothing is written anywhere.
    writeAll(outside.file("target"), "outside");
    ASSERT_EQ(::symlink(outside.file("target").c_str(), dir.file("to-outside").c_str()), 0);
    ASSERT_EQ(::symlink(outside.file("missing").c_str(), dir.file("dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pipe", dir.file("to-pipe").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    // A reader keeps a wrongly opened pipe from blocking the test and shows
    // anything written into it.
    PipeReader reader(dir.file("pipe"));
    ASSERT_TRUE(reader.opened());
    for (const std::string name : {"to-outside", "dangling", "pipe", "to-pipe", "folder"}) {
        EXPECT_EQ(messageOf([&] { writeRegular(dir.file(name), "planted"); }),
                  "Exception Cannot open file '" + dir.file(name) + "' for writing: not a regular file")
            << name;
    }
    EXPECT_EQ(reader.finish(), "");
    EXPECT_TRUE(isLink(dir.file("to-outside")));
    EXPECT_TRUE(isLink(dir.file("dangling")));
    EXPECT_EQ(linkContent(dir.file("to-pipe")), "pipe");
    ASSERT_EQ(::lstat(dir.file("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(readAll(outside.file("target")), "outside");
    EXPECT_EQ(outside.files(), std::vector<std::string>{"target"});
    EXPECT_EQ(dir.files(),
              (std::vector<std::string>{"dangling", "dump.json", "folder", "pipe", "to-outside", "to-pipe"}));
}

}  // namespace AtomicFileWriterTestUnit
}  // namespace
