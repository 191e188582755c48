// The table of all registered persistent class names with their base
// relations. Entries whose class exists in the library are checked against the
// persistence registry; the others are reported as pending.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/details/util.hpp>
#include <cereal/types/polymorphic.hpp>

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RegistryTableTestUnit {

namespace {

using Names = std::vector<std::string>;

struct Entry {
    std::string unit;          // registration unit
    std::string name;          // registered name
    std::string cls;           // class, qualified below Zureduzad::
    Names bases;               // direct relations base -> class
    Names roots;               // bases from which a chain of relations leads to the class
    Names notFrom;             // bases from which no chain may lead to the class
};

const std::string kClonable = "Utilities::Clonable";
std::string F(const std::string& name) { return "Finance::" + name; }

// The entry of a class registered under "Finance::" + its name.
Entry fin(const std::string& unit, const std::string& cls, Names bases, Names roots = {kClonable}, Names notFrom = {}) {
    for (auto& b : bases)
        if (b.find("::") == std::string::npos) b = F(b);
    for (auto& r : roots)
        if (r.find("::") == std::string::npos) r = F(r);
    for (auto& n : notFrom)
        if (n.find("::") == std::string::npos) n = F(n);
    return Entry{unit, F(cls), F(cls), bases, roots, notFrom};
}

std::vector<Entry> registryTable() {
    const std::string M = "Model", R = "RawMarketData", D = "Definition", I = "InterpolationLinear1D",
                      C = "Calibration", MD = "MarketData", P = "Pricing", S = "Specifications",
                      CF = "Configuration";
    const Names noClonable = {kClonable};
    const Names noLocalVolMc = {"LocalVolMonteCarloSpecification"};
    std::vector<Entry> t = {
        // Models
        fin(M, "CorrelationModelLocalPairwise", {"CorrelationModel"}, {"CorrelationModel"}, noClonable),
        fin(M, "CorrelationModelConstant", {"CorrelationModel"}, {"CorrelationModel"}, noClonable),
        fin(M, "HullWhiteModel", {"ShortRateModel1D"}, {kClonable, "BaseModel"}),
        fin(M, "HullWhiteParametersPwConstCoeff", {"HullWhiteParameters"}, {"HullWhiteParameters"}, noClonable),
        fin(M, "HullWhiteParametersConstCoeff", {"HullWhiteParameters"}, {"HullWhiteParameters"}, noClonable),
        fin(M, "HestonModel", {"BaseModel"}),
        fin(M, "CIRModel", {"ShortRateModel1D"}, {kClonable, "BaseModel"}),
        fin(M, "BaseModel", {"Utilities::BaseObject"}),
        // Raw market data
        fin(R, "FxOptionQuoteTable", {"QuoteTable"}, {kClonable, "MarketDataObject"}),
        fin(R, "FxForwardQuoteTable", {"QuoteTable"}, {kClonable, "MarketDataObject"}),
        fin(R, "EquityOptionQuoteTable", {"QuoteTable"}, {kClonable, "MarketDataObject"}),
        Entry{R, "Utilities::DataTable", "Utilities::DataTable", {kClonable}, {kClonable}, {"Utilities::BaseObject"}},
        fin(R + " and " + MD, "DividendTable", {"MarketDataObject"}),
        // Definition and interpolation
        fin(D, "SimpleHolidayCalendar", {"HolidayCalendar"}, {kClonable, "Utilities::BaseObject"}),
        Entry{I, "Interpolation::InterpolationLinear1D", "Numerics::Interpolation::InterpolationLinear1D",
              {"Numerics::Interpolation::Interpolation1D"}, {kClonable}, {}},
        Entry{M, "Interpolation::InterpolationLinearLog1D", "Numerics::Interpolation::InterpolationLinearLog1D",
              {"Numerics::Interpolation::InterpolationLinear1D"}, {kClonable, "Numerics::Interpolation::Interpolation1D"},
              {}},
        // Configuration
        fin(CF, "IssuerToCreditMapping", {"Utilities::BaseObject"}),
        // Calibration
        fin(C, "VolatilityCalibrationResult", {"CalibrationResult"}),
        fin(C, "VolatilityCalibrationData", {"BaseCalibrationData"}),
        fin(C, "VolatilityCalibrationRequest", {"CalibrationRequest"}),
        fin(C, "ForwardCalibrationResult", {"CalibrationResult"}),
        fin(C, "ForwardCalibrationData", {"BaseCalibrationData"}),
        fin(C, "ForwardCalibratorParameter", {"Utilities::BaseParameter"}),
        fin(C, "ForwardCalibrationDatabaseRequest", {"CalibrationRequest"}),
        fin(C, "ForwardCalibrationRequest", {"CalibrationRequest"}),
        fin(C, "TransitionMatrixCalibrationResult", {"CalibrationResult"}),
        fin(C, "TransitionMatrixCalibrationRequest", {"CalibrationRequest"}),
        fin(C, "TransitionMatrixCalibrationParameter", {"Utilities::BaseParameter"}),
        // Persisted so that its calibration dump replays.
        fin(C, "TransitionMatrixCalibrationData", {"BaseCalibrationData"}),
        fin(C, "HullWhiteCalibrationResult", {"CalibrationResult"}),
        fin(C, "HullWhiteCalibrationRequest", {"CalibrationRequest"}),
        fin(C, "HullWhiteCalibrationData", {"BaseCalibrationData"}),
        fin(C, "BootstrapCrossCurrencySwap", {"BootstrapInstrumentFromSpec"}, {"BootstrapInstrument"}, noClonable),
        fin(C, "BootstrapFxForward", {"BootstrapInstrument"}, {"BootstrapInstrument"}, noClonable),
        fin(C, "BootstrapForwardRateAgreement", {"BootstrapInstrumentFromSpec"}, {"BootstrapInstrument"}, noClonable),
        fin(C, "BootstrapDeposit", {"BootstrapInstrumentFromSpec"}, {"BootstrapInstrument"}, noClonable),
        fin(C, "BootstrapSwap", {"BootstrapInstrumentFromSpec"}, {"BootstrapInstrument"}, noClonable),
        fin(C, "BootstrapBasisSwap", {"BootstrapInstrumentFromSpec"}, {"BootstrapInstrument"}, noClonable),
        fin(C, "YieldCurveCalibrationParameter", {"Utilities::BaseParameter"}),
        fin(C, "YieldCurveCalibrationResult", {"CalibrationResult"}),
        fin(C, "YieldCurveCalibrationData", {"BaseCalibrationData"}),
        fin(C, "YieldCurveCalibRequest", {"CalibrationRequest"}),
        fin(C, "PreprocessingParameter", {"Utilities::BaseParameter"}),
        fin(C, "VolatilityCalibratorBackboneParameter", {"VolatilityCalibratorSSVIParameter"},
            {kClonable, "VolatilityCalibratorParameter"}),
        fin(C, "VolatilityCalibratorSSVIParameter", {"VolatilityCalibratorParameter"}),
        fin(C, "VolatilityCalibratorGridParameter", {"VolatilityCalibratorParameter"}),
        // Market data
        fin(MD, "CapletVolatilitySurface", {"AbstractCapletVolatilitySurface"}),
        fin(MD, "CapletVolatilitySurfaceShiftedCurve", {"AbstractCapletVolatilitySurface"}),
        fin(MD, "DatedCurve", {"BaseDatedCurve", "MarketDataObject"}),
        fin(MD, "DiscountCurve", {"BaseDatedCurve", "MarketDataObject"}),
        fin(MD, "DiscountCurveShifted", {"DiscountCurve"}, {kClonable, "MarketDataObject"}),
        fin(MD, "EquityForwardCurve", {"ForwardCurve"}),
        fin(MD, "FxForwardCurve", {"ForwardCurve"}),
        fin(MD, "EquityForwardCurveDescription", {"ForwardCurveDescription"}),
        fin(MD, "FxForwardCurveDescription", {"ForwardCurveDescription"}),
        fin(MD, "LiborCurve", {"MarketDataObject"}),
        fin(MD, "RatesVolatilityCubeParametrizationFlat", {"RatesVolatilityCubeParametrization"},
            {"RatesVolatilityCubeParametrization"}, noClonable),
        fin(MD, "RatesVolatilityCubeParametrizationTimeSlice", {"RatesVolatilityCubeParametrization"},
            {"RatesVolatilityCubeParametrization"}, noClonable),
        fin(MD, "RatesVolatilitySurfaceParametrizationFlat", {"RatesVolatilitySurfaceParametrization"},
            {"RatesVolatilitySurfaceParametrization"}, noClonable),
        fin(MD, "RatesVolatilitySurfaceParametrizationTimeSlice", {"RatesVolatilitySurfaceParametrization"},
            {"RatesVolatilitySurfaceParametrization"}, noClonable),
        fin(MD, "SwaptionVolatilityCube", {"AbstractSwaptionVolatilityCube"}),
        fin(MD, "SwaptionVolatilityCubeShiftedCurve", {"AbstractSwaptionVolatilityCube"}),
        fin(MD, "VolatilitySurface", {"MarketDataObject"}),
        fin(MD, "VolatilitySurfaceSparse", {"MarketDataObject"}),
        fin(MD, "VolatilityParametrizationFlat", {"VolatilityParametrization"}, {"VolatilityParametrization"},
            noClonable),
        fin(MD, "VolatilityParametrizationTerm", {"VolatilityParametrization"}, {"VolatilityParametrization"},
            noClonable),
        fin(MD, "VolatilityParametrizationSSVI", {"VolatilityParametrizationTerm"}, {"VolatilityParametrization"},
            noClonable),
        fin(MD, "VolatilityParametrizationTimeSlice", {"VolatilityParametrization"}, {"VolatilityParametrization"},
            noClonable),
        fin(MD, "VolSliceParametrizationSSVI", {"VolSliceParametrization"}, {"VolSliceParametrization"}, noClonable),
        fin(MD, "VolSliceParametrizationSpline", {"VolSliceParametrization"}, {"VolSliceParametrization"},
            noClonable),
        fin(MD, "VolatilitySurfaceShiftedFwd", {"VolatilitySurface"}, {kClonable, "MarketDataObject"}),
        fin(MD, "SurvivalCurve", {"BaseDatedCurve", "MarketDataObject"}),
        fin(MD, "Rating", {"MarketDataObject"}),
        fin(MD, "RatingTransition", {"RatingTransitionBase"}, {kClonable, "MarketDataObject"}),
        fin(MD, "TimeDependentRatingTransition", {"RatingTransitionBase"}, {kClonable, "MarketDataObject"}),
        fin(MD, "TimeScaledRatingTransition", {"RatingTransition"}, {kClonable, "MarketDataObject", "RatingTransitionBase"}),
        fin(MD, "InflationIndexForwardCurve", {"DatedCurve"}, {kClonable, "BaseDatedCurve"}),
        // Pricing
        fin(P, "PricingRequest", {"Utilities::BaseObject"}),
        fin(P, "PricingResults", {"Utilities::BaseObject"}),
        fin(P, "PricingParameter", {"Utilities::BaseParameter"}),
        fin(P, "PdePricingParameter", {"PricingParameter"}),
        fin(P, "MonteCarloPricingParameter", {"Utilities::BaseObject"}, {kClonable},
            {"PricingParameter", "Utilities::BaseParameter"}),
        fin(P, "BondPricingParameter", {"PricingParameter"}),
        fin(P, "CallableBondPdePricingParameter", {"PricingParameter"}),
        // Registered so that a scaled copy of a stored swap parameter can be made.
        fin(P, "InterestRateSwapPricingParameter", {"Utilities::BaseObject"}, {kClonable},
            {"PricingParameter", "Utilities::BaseParameter"}),
        Entry{P, F("PathGeneration::PathGeneratorParameter"), F("PathGeneration::PathGeneratorParameter"),
              {"Utilities::BaseObject"}, {kClonable}, {"Utilities::BaseParameter"}},
        fin(P, "Black76PricingData", {"BasePricingData"}),
        fin(P, "ComboPricingData", {"BasePricingData"}),
        fin(P, "BondPricingData", {"BasePricingData"}),
        fin(P, "InflationLinkedBondPricingData", {"BondPricingData"}),
        fin(P, "InterestRateSwapPricingData", {"BasePricingData"}),
        // Registered so that the dump of an FRA pricing prices again.
        fin(P, "ForwardRateAgreementPricingData", {"BasePricingData"}),
        fin(P, "InterestRateSwapLegPricingData", {}, {}, noClonable),
        fin(P, "InterestRateSwapFloatLegPricingData", {"InterestRateSwapLegPricingData"},
            {"InterestRateSwapLegPricingData"}, noClonable),
        fin(P, "ZureduzaDwaptionPricingData", {"BasePricingData"}),
        fin(P, "AnalyticCapPricingData", {"BasePricingData"}),
        fin(P, "CallableBondPdePricingData", {"BasePricingData"}),
        fin(P, "LocalVolPdePricingData", {"BasePricingData"}),
        fin(P, "LocalVolMonteCarloPricingData", {"BasePricingData"}),
        fin(P, "StochasticVolMonteCarloPricingData", {"LocalVolMonteCarloPricingData"}),
        // Registered so that the failure dump of its pricer holds the data.
        fin(P, "AsianRiskControlPricingData", {"BasePricingData"}),
        // Specifications
        fin(S, "EuropeanVanillaSpecification", {"BaseSpecification"}, {kClonable}, noLocalVolMc),
        fin(S, "AmericanVanillaSpecification", {"EuropeanVanillaSpecification"}, {kClonable}, noLocalVolMc),
        fin(S, "TrackerSpecification", {"EuropeanVanillaSpecification"}, {kClonable}, noLocalVolMc),
        fin(S, "OpenEndTurboSpecification", {"EuropeanVanillaSpecification"}, {kClonable}, noLocalVolMc),
        fin(S, "BarrierSpecification", {"BaseSpecification"}),
        fin(S, "AsianRiskControlSpecification", {"AsianVanillaSpecification"}, {kClonable, "BaseSpecification"},
            noLocalVolMc),
        fin(S, "RainbowSpecification", {"BaseSpecification", "LocalVolMonteCarloSpecification"},
            {kClonable, "LocalVolMonteCarloSpecification"}),
        fin(S, "ExpressPlusSpecification", {"BaseSpecification", "LocalVolMonteCarloSpecification"},
            {kClonable, "LocalVolMonteCarloSpecification"}),
        fin(S, "ComboSpecification", {"BaseSpecification"}),
        fin(S, "BondSpecification", {"BaseSpecification"}),
        fin(S, "CallableBondSpecification", {"BondSpecification"}, {kClonable, "BaseSpecification"}),
        fin(S, "DepositSpecification", {"BaseSpecification"}),
        fin(S, "ForwardRateAgreementSpecification", {"BaseSpecification"}),
        fin(S, "InterestRateSwapSpecification", {"BaseSpecification"}),
        fin(S, "InterestRateBasisSwapSpecification", {"InterestRateSwapSpecification"},
            {kClonable, "BaseSpecification"}),
        fin(S, "SwaptionSpecification", {"BaseSpecification"}),
        fin(S, "IrFixedLegSpecification", {"IrSwapLegSpecification"}, {"IrSwapLegSpecification"}, noClonable),
        fin(S, "IrFloatLegSpecification", {"IrSwapLegSpecification"}, {"IrSwapLegSpecification"}, noClonable),
        fin(S, "IrOISLegSpecification", {"IrSwapLegSpecification"}, {"IrSwapLegSpecification"}, noClonable),
        fin(S, "ConstNotionalStructure", {"NotionalStructure"}, {"NotionalStructure"}, noClonable),
        fin(S, "VariableNotionalStructure", {"NotionalStructure"}, {"NotionalStructure"}, noClonable),
        fin(S, "ResettingNotionalStructure", {"NotionalStructure"}, {"NotionalStructure"}, noClonable),
        fin(S, "LifecycleBarrierHitEvent", {"BaseLifecycleEvent"}, {"BaseLifecycleEvent"}, noClonable),
    };
    return t;
}

// Relations between bases without a registered name, each checked once the
// class that needs it exists.
struct Relation {
    std::string base;
    std::string derived;
    std::string neededBy;  // registered name
    bool present;          // false: the registry must not relate the two
    bool carried = false;  // a class persisted inside another: checked once it exists too
};

std::vector<Relation> baseRelations() {
    return {
        {kClonable, "Utilities::BaseObject", "Finance::BaseModel", true},
        {F("BaseModel"), F("ShortRateModel1D"), "Finance::HullWhiteModel", true},
        {"Utilities::BaseObject", F("MarketDataObject"), "Finance::DividendTable", true},
        {F("MarketDataObject"), F("QuoteTable"), "Finance::EquityOptionQuoteTable", true},
        {"Utilities::BaseObject", F("HolidayCalendar"), "Finance::SimpleHolidayCalendar", true},
        {kClonable, "Numerics::Interpolation::Interpolation1D", "Interpolation::InterpolationLinear1D", true},
        {"Utilities::BaseObject", "Utilities::BaseParameter", "Finance::PricingParameter", true},
        {"Utilities::BaseObject", F("CalibrationRequest"), "Finance::YieldCurveCalibRequest", true},
        {"Utilities::BaseObject", F("CalibrationResult"), "Finance::YieldCurveCalibrationResult", true},
        {kClonable, F("BaseCalibrationData"), "Finance::YieldCurveCalibrationData", true},
        {"Utilities::BaseParameter", F("VolatilityCalibratorParameter"), "Finance::VolatilityCalibratorSSVIParameter", true},
        {F("BootstrapInstrument"), F("BootstrapInstrumentFromSpec"), "Finance::BootstrapSwap", true},
        {F("MarketDataObject"), F("ForwardCurve"), "Finance::EquityForwardCurve", true},
        {F("BaseDatedCurve"), F("ForwardCurve"), "Finance::EquityForwardCurve", true},
        {F("MarketDataObject"), F("RatingTransitionBase"), "Finance::RatingTransition", true},
        {F("MarketDataObject"), F("AbstractCapletVolatilitySurface"), "Finance::CapletVolatilitySurface", true},
        {F("MarketDataObject"), F("AbstractSwaptionVolatilityCube"), "Finance::SwaptionVolatilityCube", true},
        {kClonable, F("ForwardCurveDescription"), "Finance::EquityForwardCurveDescription", true},
        {kClonable, F("BasePricingData"), "Finance::Black76PricingData", true},
        {"Utilities::BaseObject", F("BaseSpecification"), "Finance::BarrierSpecification", true},
        {F("BaseSpecification"), F("AsianVanillaSpecification"), "Finance::AsianRiskControlSpecification", true},
        // Classes that registered classes persist inside them, without a name.
        {"Utilities::BaseObject", F("BaseUnderlying"), "Finance::LiborCurve", true, true},
        {F("BaseUnderlying"), F("LiborIndex"), "Finance::LiborCurve", true, true},
        {F("BaseUnderlying"), F("SwapIndex"), "Finance::SwaptionVolatilityCube", true, true},
        {F("MarketDataObject"), F("SwapCurve"), "Finance::SwaptionVolatilityCube", true, true},
        {F("MarketDataObject"), F("SwapCurve"), "Finance::HullWhiteCalibrationData", true, true},
        {"Utilities::BaseParameter", F("HullWhiteCalibrationParameter"), "Finance::HullWhiteCalibrationData", true,
         true},
        {"Utilities::BaseParameter", "Numerics::Optimization::LevenbergMarquardtParameter",
         "Finance::TransitionMatrixCalibrationParameter", true, true},
        {kClonable, F("BarrierDefinition"), "Finance::BarrierSpecification", true, true},
        {kClonable, F("BarrierPayoff"), "Finance::BarrierSpecification", true, true},
        {kClonable, F("BarrierSchedule"), "Finance::BarrierSpecification", true, true},
        {kClonable, F("ExerciseSchedule"), "Finance::EuropeanVanillaSpecification", true, true},
        {kClonable, F("PayoffStructure"), "Finance::EuropeanVanillaSpecification", true, true},
        {kClonable, F("RiskControlStrategy"), "Finance::AsianRiskControlSpecification", true, true},
        {F("BaseSpecification"), F("CapSpecification"), "Finance::AnalyticCapPricingData", true, true},
        {"Utilities::BaseObject", F("InterestRateSwapPricingParameter"), "Finance::InterestRateSwapPricingData", true,
         true},
        // Classes between them in the class tree that the registry skips.
        {F("MarketDataObject"), F("BaseDatedCurve"), "Finance::DiscountCurve", false},
        {F("BaseModel"), F("RatesModel"), "Finance::HullWhiteModel", false},
        {F("RatesModel"), F("ShortRateModel1D"), "Finance::HullWhiteModel", false},
    };
}

// ---- access to the registry ----

// The run-time type of a class of the library, found by its type-information
// symbol; null when the library has no such class.
const std::type_info* findType(const std::string& qualified) {
    std::string mangled = "_ZTIN";
    std::string rest = "Zureduzad::" + qualified;
    std::size_t pos = 0;
    while (pos <= rest.size()) {
        const std::size_t next = rest.find("::", pos);
        const std::string part = rest.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        mangled += std::to_string(part.size()) + part;
        if (next == std::string::npos) break;
        pos = next + 2;
    }
    mangled += "E";
    static void* const self = ::dlopen(nullptr, RTLD_NOW);
    return static_cast<const std::type_info*>(::dlsym(self, mangled.c_str()));
}

template <class Archive>
bool hasInputBinding(const std::string& name) {
    const auto& map = cereal::detail::StaticObject<cereal::detail::InputBindingMap<Archive>>::getInstance().map;
    return map.count(name) > 0;
}

template <class Archive>
bool hasOutputBinding(const std::type_info& type) {
    const auto& map = cereal::detail::StaticObject<cereal::detail::OutputBindingMap<Archive>>::getInstance().map;
    return map.count(std::type_index(type)) > 0;
}

template <class Archive>
std::set<std::string> inputNames() {
    std::set<std::string> names;
    for (const auto& kv : cereal::detail::StaticObject<cereal::detail::InputBindingMap<Archive>>::getInstance().map)
        names.insert(kv.first);
    return names;
}

// Length of the chain of relations from base to derived; 0 when there is none.
std::size_t chainLength(const std::string& base, const std::type_info& derived) {
    const std::type_info* baseType = findType(base);
    if (!baseType) return 0;
    const auto& map = cereal::detail::StaticObject<cereal::detail::PolymorphicCasters>::getInstance().map;
    const auto b = map.find(std::type_index(*baseType));
    if (b == map.end()) return 0;
    const auto d = b->second.find(std::type_index(derived));
    return d == b->second.end() ? 0 : d->second.size();
}

// Names that tests register for their own classes.
bool isTestName(const std::string& name) { return name.rfind("Test::", 0) == 0; }

}  // namespace

TEST(RegistryTable, TableHoldsEveryRegisteredName) {
    const auto table = registryTable();
    std::set<std::string> names;
    std::size_t reachClonable = 0;
    for (const auto& e : table) {
        EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
        if (std::find(e.roots.begin(), e.roots.end(), kClonable) != e.roots.end()) ++reachClonable;
    }
    EXPECT_EQ(names.size(), 124u);
    EXPECT_EQ(reachClonable, 95u);  // the classes whose JSON text a Clonable pointer writes
}

TEST(RegistryTable, ExistingClassesAreRegisteredWithTheirRelations) {
    std::vector<std::string> pending;
    for (const auto& e : registryTable()) {
        const std::type_info* type = findType(e.cls);
        if (!type) {
            pending.push_back(e.name + " (" + e.unit + ")");
            EXPECT_FALSE(hasInputBinding<cereal::JSONInputArchive>(e.name)) << e.name << " registered without its class";
            continue;
        }
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(hasInputBinding<cereal::JSONInputArchive>(e.name));
        EXPECT_TRUE(hasInputBinding<cereal::BinaryInputArchive>(e.name));
        EXPECT_TRUE(hasOutputBinding<cereal::JSONOutputArchive>(*type));
        EXPECT_TRUE(hasOutputBinding<cereal::BinaryOutputArchive>(*type));
        for (const auto& base : e.bases) {
            EXPECT_TRUE(findType(base)) << "no class " << base;
            EXPECT_EQ(chainLength(base, *type), 1u) << "relation " << base << " -> " << e.cls;
        }
        for (const auto& root : e.roots) EXPECT_GE(chainLength(root, *type), 1u) << "no chain from " << root;
        for (const auto& other : e.notFrom) EXPECT_EQ(chainLength(other, *type), 0u) << "chain from " << other;
    }
    std::ostringstream os;
    os << pending.size() << " of " << registryTable().size() << " registered names wait for their classes:";
    for (const auto& p : pending) os << "\n  " << p;
    std::cout << os.str() << std::endl;
    RecordProperty("pending", static_cast<int>(pending.size()));
}

TEST(RegistryTable, RelationsBetweenBasesOnceTheirClassesExist) {
    const auto table = registryTable();
    for (const auto& r : baseRelations()) {
        const auto e = std::find_if(table.begin(), table.end(), [&r](const Entry& x) { return x.name == r.neededBy; });
        ASSERT_NE(e, table.end()) << r.neededBy;
        if (!findType(e->cls)) continue;  // pending
        const std::type_info* derived = findType(r.derived);
        if (r.carried && !derived) continue;  // pending
        if (!r.present) {
            if (derived) {
                EXPECT_EQ(chainLength(r.base, *derived), 0u) << r.base << " -> " << r.derived;
            }
            continue;
        }
        ASSERT_TRUE(derived) << "no class " << r.derived;
        EXPECT_EQ(chainLength(r.base, *derived), 1u) << r.base << " -> " << r.derived;
    }
}

TEST(RegistryTable, NoOtherNamesAreRegistered) {
    std::set<std::string> known;
    for (const auto& e : registryTable()) known.insert(e.name);
    for (const auto& names : {inputNames<cereal::JSONInputArchive>(), inputNames<cereal::BinaryInputArchive>()})
        for (const auto& name : names)
            if (!isTestName(name)) {
                EXPECT_TRUE(known.count(name)) << "unexpected registered name " << name;
            }
}

}  // namespace RegistryTableTestUnit
}  // namespace
