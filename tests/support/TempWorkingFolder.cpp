// Every test binary works in a fresh folder of its own, removed when its tests
// end: whatever a test writes by a relative name (a failed pricing's dump, for
// one) never lands in the folder the binary was started from.
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "Utilities/TempFolder.h"
#include "support/ForkedChild.h"

namespace {

class TempWorkingFolder : public ::testing::Environment {
public:
    void SetUp() override {
        previous_ = ::getcwd(nullptr, 0);
        folder_ = std::make_unique<TessrinTest::TempDir>();
        ASSERT_EQ(::chdir(folder_->path().c_str()), 0) << "cannot enter " << folder_->path();
    }
    void TearDown() override {
        if (previous_ && ::chdir(previous_) != 0) ADD_FAILURE() << "cannot return to " << previous_;
        std::free(previous_);
        previous_ = nullptr;
        folder_.reset();
    }

private:
    char* previous_ = nullptr;
    std::unique_ptr<TessrinTest::TempDir> folder_;
};

// Registered before main runs; GoogleTest owns and deletes the environment.
::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new TempWorkingFolder);

}  // namespace

// The leak sanitizer asks this hook before its check at exit (a sanitizer
// build only; elsewhere nothing calls it). A forked test child exits holding
// pools whose threads stayed with the parent: not a leak of the library.
extern "C" int __lsan_is_turned_off() { return TessrinTest::inForkedChild() ? 1 : 0; }
