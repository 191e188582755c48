#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/GasStoragePerfectForesightPricer.h"
#include "Finance/Pricing/InTempFolder.h"
#include "Finance/Pricing/ProbePricingData.h"
#include "Utilities/DumpFile.h"
#include "Utilities/JsonArchive.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace BasePricerTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::time_from_string;
using TessrinTest::InTempFolder;
using TessrinTest::ProbePricingData;
using Zureduzad::Utilities::DumpFile;
using Zureduzad::Utilities::JsonArchive;

namespace {

// An error of a class of its own, which the pricing road must pass unchanged.
struct ProbeFailure : std::runtime_error {
    ProbeFailure() : std::runtime_error("probe failure of its own class") {}
};

// Reports the probe data's strike as the price; a negative strike fails, -2
// with a ProbeFailure; -3 gives the price 1 with a standard error that is no
// number.
class ProbePricer : public BasePricer {
public:
    std::string getClassName() const override { return "TestProbePricer"; }
    std::unique_ptr<BasePricer> create() const override { return std::make_unique<ProbePricer>(); }
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage&, const boost::posix_time::ptime&,
                                                    std::shared_ptr<const BaseSpecification>, const MarketDataManager&,
                                                    const ParameterManager&,
                                                    const std::shared_ptr<const PricingRequest>&) const override {
        return std::make_shared<ProbePricingData>();
    }
    // Declares theta beside the delta it gives: what it declares, not what
    // its results hold, decides the note.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override {
        return DeclaredGreeks(DeclaredGreeks::DELTA | DeclaredGreeks::THETA);
    }
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override {
        const auto& probe = dynamic_cast<const ProbePricingData&>(*data);
        results.setDelta("UDL", 1.0);
        if (probe.strike == -2) throw ProbeFailure();
        if (probe.strike == -3) {
            results.set(PricingResults::PRICE, "", "", PricingResults::ValueError(1.0, std::nan("")));
            return;
        }
        if (probe.strike < 0) throw std::runtime_error("probe pricing failed");
        results.setPrice(probe.strike);
    }
};

std::shared_ptr<ProbePricingData> probeData(double strike, bool dump) {
    static const bool registered = [] {
        BasePricer::PricerFactory::Instance().add("TestProbePricer", std::make_unique<ProbePricer>());
        return true;
    }();
    (void)registered;
    auto d = std::make_shared<ProbePricingData>();
    d->pricer = "TestProbePricer";
    d->valDate = time_from_string("2020-01-15 00:00:00");
    d->strike = strike;
    auto request = std::make_shared<PricingRequest>();
    request->setPricingData(dump);
    d->pricingRequest = request;
    return d;
}

}  // namespace

TEST(PricerFactory, RegistryByName) {
    auto& factory = BasePricer::PricerFactory::Instance();
    EXPECT_EQ(&factory, &BasePricer::PricerFactory::Instance());
    EXPECT_RAISES(factory.get("NoSuchPricer"), "Exception No pricer for pricer type NoSuchPricer defined.");
    EXPECT_RAISES(factory.get("gasStorageIntrinsicPricer"),
                  "Exception No pricer for pricer type gasStorageIntrinsicPricer defined.");
    // The perfect-foresight stub reports its base's name.
    for (const char* name : {"GasStorageIntrinsicPricer", "GasStorageLSMCPricer", "GasStoragePerfectForesightPricer"}) {
        const auto pricer = factory.get(name);
        ASSERT_TRUE(pricer);
        EXPECT_EQ(pricer->getClassName(), std::string(name) == "GasStorageLSMCPricer" ? "GasStorageLSMCPricer"
                                                                                       : "GasStorageIntrinsicPricer");
        PricingResults results;
        EXPECT_RAISES(pricer->priceImpl(results, nullptr),
                      "Exception Not yet implemented. " + pricer->getClassName() +
                          " prices nothing, and no pricing data was given.");
    }
    EXPECT_NE(dynamic_cast<GasStoragePerfectForesightPricer*>(factory.get("GasStoragePerfectForesightPricer").get()),
              nullptr);

    // A second registration under a taken name keeps the first prototype.
    factory.add("GasStorageLSMCPricer", std::make_unique<ProbePricer>());
    EXPECT_EQ(factory.get("GasStorageLSMCPricer")->getClassName(), "GasStorageLSMCPricer");
}

TEST(BasePricer, PricesPreparedDataByTheNamedPricer) {
    InTempFolder folder;
    PricingResults results;
    results.insId_ = "OPT1";
    BasePricer::price(results, probeData(7.5, false));
    EXPECT_EQ(results.getPrice(), 7.5);
    EXPECT_TRUE(folder.dir().files().empty());

    // Asked for, the dump is written before pricing.
    PricingResults dumped;
    dumped.insId_ = "OPT1";
    BasePricer::price(dumped, probeData(7.5, true));
    EXPECT_EQ(folder.dir().files(), (std::vector<std::string>{"TestProbePricer_OPT1_20200115T000000.json"}));
    const auto back = BasePricingData::readJSON(folder.dir().file("TestProbePricer_OPT1_20200115T000000.json"));
    ASSERT_TRUE(std::dynamic_pointer_cast<ProbePricingData>(back));
    PricingResults replay;
    BasePricer::price(replay, back);
    EXPECT_EQ(replay.getPrice(), 7.5);
}

// The probe declares delta and theta and gives a delta only: every other
// greek the request asks for is named in the message, which the getter of a
// missing one repeats; what it declares (theta, though its results hold
// none), and what nobody asked for, is not named.
TEST(BasePricer, RequestedGreeksThePricerDoesNotComputeAreNamed) {
    InTempFolder folder;
    struct Case {
        std::vector<void (PricingRequest::*)(bool)> asked;
        std::string message;
    };
    const std::string tail = ", though the request asks for ";
    const std::string pages = "; docs/limitations.md lists the greeks each pricer leaves out.";
    const Case cases[] = {
        {{}, ""},
        {{&PricingRequest::setDeltaGamma}, ""},
        {{&PricingRequest::setTheta}, ""},
        {{&PricingRequest::setYTM, &PricingRequest::setConvexity},
         "TestProbePricer computes no yield or convexity for OPT1" + tail + "them" + pages},
        {{&PricingRequest::setRho}, "TestProbePricer computes no rho for OPT1" + tail + "it" + pages},
        {{&PricingRequest::setDeltaGamma, &PricingRequest::setVega, &PricingRequest::setRho},
         "TestProbePricer computes no vega or rho for OPT1" + tail + "them" + pages},
        {{&PricingRequest::setVega, &PricingRequest::setVanna, &PricingRequest::setRho, &PricingRequest::setTheta},
         "TestProbePricer computes no vega, vanna or rho for OPT1" + tail + "them" + pages},
    };
    for (const Case& c : cases) {
        const auto data = probeData(7.5, false);
        auto request = std::make_shared<PricingRequest>();
        for (const auto set : c.asked) ((*request).*set)(true);
        data->pricingRequest = request;
        PricingResults results;
        results.insId_ = "OPT1";
        BasePricer::price(results, data);
        EXPECT_EQ(results.getPrice(), 7.5);
        EXPECT_EQ(results.message_, c.message);
    }
    // A note the pricer wrote stays first; the getter of the missing rho says why it is missing.
    PricingResults results;
    results.insId_ = "OPT1";
    results.message_ = "earlier note.";
    const auto data = probeData(7.5, false);
    auto request = std::make_shared<PricingRequest>();
    request->setRho(true);
    data->pricingRequest = request;
    BasePricer::price(results, data);
    EXPECT_EQ(results.message_, "earlier note. TestProbePricer computes no rho for OPT1" + tail + "it" + pages);
    EXPECT_RAISES(results.getRho("EUR-OIS"), "Exception OPT1: " + results.message_ +
                                                 " So there is no result of type RHO for EUR-OIS.");
}

TEST(BasePricer, FailureDumpsAndRaisesThePricingError) {
    InTempFolder folder;
    TessrinTest::LogCapture log(Zureduzad::ERROR);
    PricingResults results;
    const auto failing = probeData(-1, false);
    EXPECT_EQ(TessrinTest::errorOf([&] { BasePricer::price(results, failing); }), "probe pricing failed");
    // What the pricer wrote before the error stays; without any id (nor a
    // specification) the dump is named by the digest of the data's text.
    EXPECT_EQ(results.get(PricingResults::DELTA, "UDL", ""), 1.0);
    const std::string noId =
        "TestProbePricer_noid-" + DumpFile::digest(JsonArchive::getString(failing)) + "_20200115T000000.json";
    EXPECT_EQ(folder.dir().files(), (std::vector<std::string>{noId}));
    EXPECT_NE(log.text().find("Pricing not successfully finished."), std::string::npos);
    // Other data without an id leaves a dump of its own; the same data again replaces its own.
    const auto other = probeData(-5, false);
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(TessrinTest::errorOf([&] { BasePricer::price(results, other); }), "probe pricing failed");
        EXPECT_EQ(folder.dir().files().size(), 2u);
    }

    // An unknown pricer name is a runtime error after validation: dumped too.
    auto unknown = probeData(1, false);
    unknown->pricer = "Nope";
    EXPECT_TRUE(TessrinTest::raisesWith(TessrinTest::errorOf([&] { BasePricer::price(results, unknown); }),
                                        "Exception No pricer for pricer type Nope defined."));
    EXPECT_EQ(folder.dir().files().size(), 3u);
}

// How many ERROR records a log text holds.
std::size_t errorRecords(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find(" ERROR: "); at != std::string::npos; at = text.find(" ERROR: ", at + 1)) ++n;
    return n;
}

TEST(BasePricer, NoResultIsANonFiniteNumber) {
    InTempFolder folder;
    const struct {
        double strike;
        const char* error;
    } cases[] = {
        {std::nan(""), "PRICE____ = nan (standard error 0) and 1 more"},
        {HUGE_VAL, "PRICE____ = inf (standard error 0) and 1 more"},
        // An undefined standard error is no answer either.
        {-3.0, "PRICE____ = 1 (standard error nan)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strike);
        TessrinTest::LogCapture log(Zureduzad::INFO);
        PricingResults results;
        results.insId_ = "OPT1";
        EXPECT_TRUE(TessrinTest::raisesWith(
            TessrinTest::errorOf([&] { BasePricer::price(results, probeData(c.strike, false)); }),
            std::string("Exception TestProbePricer: the pricing of OPT1 gave results that are not finite numbers: ") +
                c.error +
                "; an input of extreme magnitude leaves the pricing without meaning, and no such result is "
                "returned."));
        // The finite results stay; none that is not finite is left.
        EXPECT_EQ(results.get(PricingResults::DELTA, "UDL", ""), 1.0);
        EXPECT_EQ(results.getResults().size(), 1u);
        // A failed pricing: dumped and logged like any other; the error has
        // its ERROR record where it was raised, the road's note is INFO.
        const std::string text = log.text();
        EXPECT_NE(text.find(" INFO: BasePricer.cpp\t"), std::string::npos) << text;
        EXPECT_NE(text.find("Pricing not successfully finished."), std::string::npos) << text;
        EXPECT_EQ(errorRecords(text), 1u) << text;
    }
    EXPECT_EQ(folder.dir().files(), (std::vector<std::string>{"TestProbePricer_OPT1_20200115T000000.json"}));
}

TEST(BasePricer, ADumpThatCannotBeWrittenKeepsThePricingError) {
    InTempFolder folder;
    TessrinTest::LogCapture log(Zureduzad::ERROR);
    // A folder of the dump's name makes the dump unwritable.
    ASSERT_EQ(::mkdir(folder.dir().file("TestProbePricer_X_20200115T000000.json").c_str(), 0700), 0);
    PricingResults results;
    results.insId_ = "X";
    EXPECT_EQ(TessrinTest::errorOf([&] { BasePricer::price(results, probeData(-1, true)); }), "probe pricing failed");
    EXPECT_NE(log.text().find("could not be written to 'TestProbePricer_X_20200115T000000.json'"), std::string::npos);
    // On success the unwritable dump is logged and the price is still computed.
    PricingResults ok;
    ok.insId_ = "X";
    BasePricer::price(ok, probeData(3, true));
    EXPECT_EQ(ok.getPrice(), 3);
}

TEST(BasePricer, LinksPipesAndFoldersAtADumpNameAreLeftAlone) {
    InTempFolder folder;
    TessrinTest::TempDir outside;
    TessrinTest::LogCapture log(Zureduzad::ERROR);
    const auto& dir = folder.dir();
    const auto dumpOf = [](const std::string& id) { return "TestProbePricer_" + id + "_20200115T000000.json"; };
    // Links out of the working folder, to a file and to nothing.
    TessrinTest::writeAll(outside.file("kept"), "outside");
    ASSERT_EQ(::symlink(outside.file("kept").c_str(), dir.file(dumpOf("FILE")).c_str()), 0);
    ASSERT_EQ(::symlink(outside.file("made").c_str(), dir.file(dumpOf("NOWHERE")).c_str()), 0);
    // A pipe, held open for reading without blocking, so that a wrongly
    // opened pipe neither hangs the test nor hides what it received.
    ASSERT_EQ(::mkfifo(dir.file(dumpOf("PIPE")).c_str(), 0600), 0);
    const int reader = ::open(dir.file(dumpOf("PIPE")).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    for (const std::string id : {"FILE", "NOWHERE", "PIPE"}) {
        SCOPED_TRACE(id);
        // The requested dump: pricing goes on.
        PricingResults ok;
        ok.insId_ = id;
        BasePricer::price(ok, probeData(3, true));
        EXPECT_EQ(ok.getPrice(), 3);
        // The failure dump: the pricing error comes through.
        PricingResults failed;
        failed.insId_ = id;
        EXPECT_EQ(TessrinTest::errorOf([&] { BasePricer::price(failed, probeData(-1, false)); }),
                  "probe pricing failed");
        EXPECT_NE(log.text().find("could not be written to '" + dumpOf(id) + "'"), std::string::npos);
    }
    char byte;
    EXPECT_EQ(::read(reader, &byte, 1), -1);  // nothing reached the pipe
    ::close(reader);
    struct stat st;
    ASSERT_EQ(::lstat(dir.file(dumpOf("PIPE")).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(dir.file(dumpOf("FILE")).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(TessrinTest::readAll(outside.file("kept")), "outside");
    EXPECT_EQ(outside.files(), std::vector<std::string>{"kept"});
    EXPECT_EQ(dir.files().size(), 3u);
}

TEST(BasePricer, ThePricingErrorPassesUnchanged) {
    InTempFolder folder;
    TessrinTest::LogCapture quiet(Zureduzad::ERROR);
    PricingResults results;
    const auto data = probeData(-2, true);
    EXPECT_THROW(BasePricer::price(results, data), ProbeFailure);
    EXPECT_EQ(folder.dir().files(), std::vector<std::string>{BasePricingData::dumpFileName(data, "")});
}

TEST(BasePricer, InvalidDataIsRefusedBeforeAnyDump) {
    InTempFolder folder;
    PricingResults results;
    EXPECT_RAISES(BasePricer::price(results, nullptr), "Assertion failed pricingData must not be null!");
    auto d = probeData(1, true);
    d->pricingRequest.reset();
    EXPECT_RAISES(BasePricer::price(results, d), "Assertion failed PricingRequest must not be null!");
    auto refused = probeData(1, true);
    refused->refuse = true;
    EXPECT_RAISES(BasePricer::price(results, refused), "Exception probe data refused");
    EXPECT_TRUE(folder.dir().files().empty());
}

}  // namespace BasePricerTestUnit
}  // namespace
