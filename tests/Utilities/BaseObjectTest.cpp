#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Utilities/BaseParameter.h"
#include "support/LogCapture.h"

namespace TessrinTest {

// A small concrete parameter used to exercise identity, clone and validate.
class SampleParameter : public Zureduzad::Utilities::BaseParameter {
public:
    SampleParameter() = default;
    SampleParameter(const std::string& id, double v) : BaseParameter(id), value_(v) {}
    std::string getClassName() const override { return "SampleParameter"; }
    Zureduzad::Utilities::ObjectType::Enum getObjectType() const override {
        return Zureduzad::Utilities::ObjectType::PRICING_PARAMETER;
    }
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t) {
        ar(cereal::make_nvp("BaseParameter", cereal::base_class<BaseParameter>(this)), CEREAL_NVP(value_));
    }
    double value_ = 0.0;
};

class Unregistered : public Zureduzad::Utilities::BaseObject {
public:
    std::string getClassName() const override { return "Unregistered"; }
};

}  // namespace TessrinTest

CEREAL_REGISTER_TYPE_WITH_NAME(TessrinTest::SampleParameter, "Test::SampleParameter")

using namespace Zureduzad::Utilities;
using TessrinTest::SampleParameter;

TEST(BaseObject, UidForm) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        SampleParameter p("same", 1.0);
        EXPECT_TRUE(std::regex_match(p.getUID(), form)) << p.getUID();
        seen.insert(p.getUID());
    }
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(SampleParameter().getObjectId(), "");
}

TEST(BaseObject, UidOnSeveralThreads) {
    std::vector<std::string> uids(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back([&uids, t] { uids[t] = BaseObject::newUID(); });
    for (auto& th : threads) th.join();
    EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()).size(), 8u);
}

// Identities come from buffered random bytes: a forked child must not hand
// out the identities its parent has buffered but not yet used.
TEST(BaseObject, UidsOfAForkedChildDifferFromTheParents) {
    BaseObject::newUID();  // the buffer of this thread is filled
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string uid = BaseObject::newUID();
        const ssize_t written = ::write(fds[1], uid.data(), uid.size());
        ::_exit(written == static_cast<ssize_t>(uid.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    char buffer[64] = {};
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(got, 36);
    EXPECT_NE(std::string(buffer, 36), BaseObject::newUID());
}

TEST(BaseObject, BaseVersionsOfTypeAndValidity) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    TessrinTest::Unregistered u;
    EXPECT_THROW(u.getObjectType(), std::runtime_error);
    EXPECT_THROW(u.getObjectCategory(), std::runtime_error);
    using boost::posix_time::ptime;
    for (const ptime& d : {ptime(boost::posix_time::not_a_date_time), ptime(boost::posix_time::pos_infin),
                           ptime(boost::posix_time::neg_infin), ptime(boost::gregorian::date(2020, 1, 1))})
        EXPECT_TRUE(u.isValid(d));
    SampleParameter p("x", 1);
    EXPECT_EQ(p.getObjectCategory(), ObjectCategory::PARAMETER);
}

TEST(Clonable, CloneIsDeepAndKeepsIdentity) {
    auto source = std::make_shared<SampleParameter>("P1", 2.5);
    auto copy = Clonable::cloneObject<SampleParameter>(source);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), source.get());
    EXPECT_EQ(copy->getObjectId(), "P1");
    EXPECT_EQ(copy->getUID(), source->getUID());
    EXPECT_EQ(copy->getClassName(), "SampleParameter");
    copy->value_ = 7.0;
    EXPECT_EQ(source->value_, 2.5);
    EXPECT_FALSE(Clonable::clone(nullptr));
    EXPECT_FALSE(Clonable::cloneObject<SampleParameter>(nullptr));
}

TEST(Clonable, UnregisteredClassFailsWithArchiveError) {
    auto obj = std::make_shared<TessrinTest::Unregistered>();
    EXPECT_THROW(Clonable::clone(obj), cereal::Exception);
}

TEST(Clonable, BaseObjectPersistedLayout) {
    std::shared_ptr<const Clonable> obj = std::make_shared<SampleParameter>("P1", 0.5);
    std::ostringstream os;
    {
        cereal::JSONOutputArchive ar(os);
        ar(obj);
    }
    const std::string uid = std::static_pointer_cast<const SampleParameter>(obj)->getUID();
    const std::string expected = R"({
    "value0": {
        "polymorphic_id": 2147483649,
        "polymorphic_name": "Test::SampleParameter",
        "ptr_wrapper": {
            "id": 2147483649,
            "data": {
                "cereal_class_version": 0,
                "BaseParameter": {
                    "cereal_class_version": 0,
                    "BaseObject": {
                        "cereal_class_version": 0,
                        "Clonable": {
                            "cereal_class_version": 0
                        },
                        "objId_": "P1",
                        "UID_": ")" + uid + R"("
                    }
                },
                "value_": 0.5
            }
        }
    }
})";
    EXPECT_EQ(os.str(), expected);
}

TEST(Clonable, ValidateBaseLogsWarningOnly) {
    SampleParameter p("x", 1);
    {
        TessrinTest::LogCapture capture(Zureduzad::WARNING);
        EXPECT_NO_THROW(p.validate());
        const std::string text = capture.text();
        EXPECT_NE(text.find(" WARNING: Clonable.cpp\t"), std::string::npos);
        EXPECT_NE(text.find("Validate() method not implemented for object of type SampleParameter"),
                  std::string::npos);
    }
    {
        TessrinTest::LogCapture capture(Zureduzad::ERROR);
        p.validate();
        EXPECT_EQ(capture.text(), "");
    }
}
