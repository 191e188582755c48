// Bootstrap instruments: their curves, end dates, model quotes and persisted
// form, and how the interest-rate quote table makes them from its rows.
#include <gtest/gtest.h>

#include <cmath>

#include <cereal/archives/json.hpp>

#include "Finance/Calibration/BootstrapBasisSwap.h"
#include "Finance/Calibration/BootstrapCrossCurrencySwap.h"
#include "Finance/Calibration/BootstrapDeposit.h"
#include "Finance/Calibration/BootstrapForwardRateAgreement.h"
#include "Finance/Calibration/BootstrapFxForward.h"
#include "Finance/Calibration/BootstrapSwap.h"
#include "Finance/Calibration/YieldCurveFixture.h"
#include "Finance/Specification/DepositSpecification.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

namespace {
namespace BootstrapInstrumentTestUnit {

using namespace YieldCurveTest;
using namespace Zureduzad::Finance;
typedef std::map<std::string, std::shared_ptr<const BootstrapInstrument>> InstrumentMap;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

const ptime kDate = at(2024, 1, 2);

std::shared_ptr<const IrQuoteTable> table(const InstrumentTables& tables,
                                          const std::vector<QuoteRow>& quotes = {{"EURUSD", "1.1", "1.1"}}) {
    return irQuoteTable("IR", kDate, quotes, tables);
}

InstrumentMap instrumentsOf(const InstrumentTables& tables,
                            const std::vector<QuoteRow>& quotes = {{"EURUSD", "1.1", "1.1"}}) {
    const auto store = calendarStore();
    return *table(tables, quotes)->getBootstrapInstruments(kDate.date(), *store);
}

Row fxForwardRow(const std::string& name, const std::string& maturity, const std::string& calBase = "WE",
                 const std::string& calQuote = "", const std::string& calThird = "") {
    return Row{{"crv_quote", "USD"},    {"crv_base", "EUR"},     {"cal_base", calBase}, {"cal_quote", calQuote},
               {"cal_third", calThird}, {"spot_id", "EURUSD"},   {"point_value", "0.0001"},
               {"roll", "Following"},   {"maturity", maturity},  {"spot_days", "2"},    {"name", name}};
}

Row ccsRow(const std::string& name, const std::string& flatCal, const std::string& spreadCal,
           const std::string& rebalancing = "1") {
    Row row{{"crv_discount_flat", "USD"}, {"crv_forward_flat", "USD3M"}, {"crv_discount_spread", "EUR"},
            {"crv_forward_spread", "EUR3M"}, {"flat_cal", flatCal}, {"spread_cal", spreadCal},
            {"rebalancing", rebalancing}, {"spread_fixing_lag", "2"}, {"flat_fixing_lag", "2"},
            {"spread_ccy", "EUR"}, {"flat_ccy", "USD"}, {"maturity", "2Y"}, {"spot_days", "2"}, {"name", name}};
    for (const char* leg : {"spread", "flat"}) {
        const std::string l(leg);
        row[l + "_rate_roll"] = row[l + "_roll"] = "ModifiedFollowing";
        row[l + "_rate_dcc"] = row[l + "_dcc"] = "Act360";
        row[l + "_rate_freq"] = row[l + "_freq"] = "3M";
    }
    return row;
}

Row basisRow(const std::string& name) {
    Row row{{"crv_discount", "DSC"}, {"crv_fwd_pay", "E3M"}, {"crv_fwd_rec", "E6M"}, {"calendar", "CAL"},
            {"maturity", "5Y"},      {"spot_days", "0"},     {"ccy", "EUR"},          {"name", name}};
    for (const char* group : {"rec_index", "rec", "pay_index", "pay", "spread"}) {
        const std::string g(group);
        row[g + "_roll"] = "Unadjusted";
        row[g + "_dcc"] = "Act365Fixed";
        row[g + "_freq"] = g.compare(0, 3, "rec") == 0 ? "6M" : "3M";
    }
    return row;
}

Row fraRow(const std::string& name) {
    return Row{{"crv_forward", "E6M"}, {"calendar", "CAL"}, {"index_dcc", "Act360"}, {"index_roll", "Unadjusted"},
               {"dcc", "Act360"},      {"roll", "Unadjusted"}, {"freq", "6M"},        {"start", "3M"},
               {"spot_days", "0"},     {"ccy", "EUR"},       {"name", name}};
}

TEST(BootstrapInstrument, RolesCurvesAndEndDates) {
    EXPECT_EQ(BootstrapSwap::CRV_DISCOUNT, "discount");
    EXPECT_EQ(BootstrapSwap::CRV_FORWARD, "forward");
    EXPECT_EQ(BootstrapBasisSwap::CRV_FORWARD_PAY, "forward_pay");
    EXPECT_EQ(BootstrapBasisSwap::CRV_FORWARD_RECEIVE, "forward_receive");
    EXPECT_EQ(BootstrapCrossCurrencySwap::CRV_DISCOUNT_SPREAD, "discount_spread");
    EXPECT_EQ(BootstrapFxForward::CRV_DOMESTIC, "domestic");
    EXPECT_EQ(BootstrapFxForward::CRV_FOREIGN, "foreign");

    const auto instruments = instrumentsOf({{}, {depositRow("D3M", "3M")}, {}, {}, {}, {}});
    const auto& deposit = *instruments.at("D3M");
    EXPECT_EQ(deposit.getEndDate(), at(2024, 4, 2));
    const auto dsc = std::make_shared<DiscountCurve>("DSC", kDate, 0.03, DayCounter::Act365Fixed);
    const auto other = std::make_shared<DiscountCurve>("DSC", kDate, 0.09, DayCounter::Act365Fixed);
    // The first curve of an id wins: (exp(0.03 t) - 1) / t.
    const double t = 91.0 / 365.0;
    EXPECT_NEAR(deposit.getQuote(kDate, {dsc, other}), (std::exp(0.03 * t) - 1.0) / t, 1e-12);
    EXPECT_EQ(deposit.getCurve("discount", BootstrapInstrument::byId({dsc, other})), dsc);
    EXPECT_RAISES(deposit.getCurve("forward", {}), "Exception no forward curve given");
    EXPECT_RAISES(deposit.getQuote(kDate, {}), "Exception curve DSC not provided");

    // An instrument without a specification, as a damaged file can hold it.
    const BootstrapDeposit empty;
    EXPECT_RAISES(empty.getEndDate(), "Exception Bootstrap instrument without specification");
    EXPECT_RAISES(empty.getQuote(kDate, {dsc}), "Exception Bootstrap instrument without specification");
    // A specification of another kind.
    const auto depositSpec = std::dynamic_pointer_cast<const BootstrapInstrumentFromSpec>(
                                 instruments.at("D3M"))->getSpecification();
    const BootstrapSwap wrong(depositSpec, {{"discount", "DSC"}, {"forward", "DSC"}});
    EXPECT_RAISES(wrong.getQuote(kDate, {dsc}),
                  "Exception Bootstrap instrument needs a InterestRateSwapSpecification, but holds a "
                  "DepositSpecification (D3M)");
    const BootstrapCrossCurrencySwap ccs(depositSpec, {});
    EXPECT_RAISES(ccs.validate(), "Exception Cannot cast to swap spec");
}

// A smooth curve on Act/365 with monthly nodes: zero rate level + slope x (1 - exp(-t / 3)).
std::shared_ptr<DiscountCurve> smoothCurve(const std::string& id, double level, double slope) {
    std::vector<ptime> dates;
    std::vector<double> dfs;
    for (int m = 0; m <= 12 * 12; ++m) {
        dates.push_back(kDate + boost::gregorian::months(m));
        const double t = m / 12.0;
        dfs.push_back(std::exp(-(level + slope * (1.0 - std::exp(-t / 3.0))) * t));
    }
    return std::make_shared<DiscountCurve>(id, kDate, dates, dfs, DayCounter::Act365Fixed);
}

// The quote written out in the factors of one curve, the others held, is the
// instrument's quote: for every kind that can be written so and every curve it uses.
TEST(BootstrapInstrument, QuoteFormsAreTheQuotes) {
    Row spotSwap = swapRow("IRS", "3Y", "DSC", "E6M", "6M");
    spotSwap["calendar"] = "WE";
    spotSwap["spot_days"] = "2";
    for (const char* leg : {"rate", "float", "fix"}) spotSwap[std::string(leg) + "_roll"] = "ModifiedFollowing";
    Row ois = swapRow("OIS", "2Y", "DSC", "DSC", "1Y");
    ois["float_type"] = "OIS";
    ois["pay_lag"] = "2";
    Row spotDeposit = depositRow("DEP", "6M");
    spotDeposit["spot_days"] = "2";
    spotDeposit["calendar"] = "WE";
    const auto instruments =
        instrumentsOf({{spotSwap, ois}, {spotDeposit}, {basisRow("BAS")}, {fraRow("FRA")}, {fxForwardRow("FXF", "1Y")}, {}});
    const BootstrapInstrument::Curves curves{smoothCurve("DSC", 0.02, 0.01),  smoothCurve("E3M", 0.025, 0.008),
                                             smoothCurve("E6M", 0.027, 0.012), smoothCurve("EUR", 0.03, -0.005),
                                             smoothCurve("USD", 0.045, -0.01)};
    for (const auto& entry : instruments) {
        const double quote = entry.second->getQuote(kDate, curves);
        for (const auto& role : entry.second->getCurveMapping()) {
            const std::string& built = role.second;
            BootstrapQuoteForm form;
            entry.second->getQuoteForm(kDate, curves, built, form);
            ASSERT_TRUE(form.isUsable()) << entry.first << " on " << built;
            // Rates of a few percent (the basis spread a small difference of two legs), FX points in the hundreds.
            EXPECT_NEAR(form.evaluate(*BootstrapInstrument::findCurve(built, curves)), quote,
                        1e-14 + 1e-13 * std::fabs(quote))
                << entry.first << " on " << built;
        }
    }

    // What cannot be written so is refused and repriced in full: a cross-currency swap.
    const auto refused = instrumentsOf({{}, {}, {}, {}, {}, {ccsRow("CCS", "", "")}});
    for (const auto& entry : refused) {
        BootstrapQuoteForm form;
        entry.second->getQuoteForm(kDate, curves, entry.second->getCurveMapping().begin()->second, form);
        EXPECT_FALSE(form.isUsable()) << entry.first;
    }
}

TEST(BootstrapInstrument, FxForwardDatesAndPoints) {
    const auto we = calendarStore()->getObject<HolidayCalendar>("WE", Zureduzad::Utilities::ObjectType::CALENDAR,
                                                                 kDate, true);
    // Friday 2024-03-29 + 2 business days: Tuesday 2024-04-02; one month on is
    // Thursday 2024-05-02. From Thursday 2024-02-29 (a month end) one month
    // on is the month end, Sunday 2024-03-31, rolled Following to Monday.
    struct Case {
        boost::gregorian::date trade;
        int spotDays;
        std::string tenor;
        ptime start, end;
    };
    const std::vector<Case> cases{
        {boost::gregorian::date(2024, 3, 29), 2, "1M", at(2024, 4, 2), at(2024, 5, 2)},
        {boost::gregorian::date(2024, 2, 27), 2, "1M", at(2024, 2, 29), at(2024, 4, 1)},
        {boost::gregorian::date(2024, 1, 8), -1, "1W", at(2024, 1, 5), at(2024, 1, 12)},
        {boost::gregorian::date(2024, 1, 2), 0, "1Y", at(2024, 1, 2), at(2025, 1, 2)},
    };
    for (const Case& c : cases) {
        const BootstrapFxForward f({{"domestic", "USD"}, {"foreign", "EUR"}}, c.trade, c.spotDays,
                                   Zureduzad::Utilities::Period::buildFromString(c.tenor), RollConvention::Following,
                                   1.1, we, 0.0001);
        EXPECT_EQ(f.getStartDate(), c.start) << c.tenor;
        EXPECT_EQ(f.getEndDate(), c.end) << c.tenor;
    }
    // Points = (F - S) / pv with F = S x exp((r_usd - r_eur) tau) on flat curves.
    const BootstrapFxForward f({{"domestic", "USD"}, {"foreign", "EUR"}}, boost::gregorian::date(2024, 1, 2), 0,
                               Zureduzad::Utilities::Period(1, 0, 0), RollConvention::Following, 1.1, we, 0.0001);
    const auto usd = std::make_shared<DiscountCurve>("USD", kDate, 0.05, DayCounter::Act365Fixed);
    const auto eur = std::make_shared<DiscountCurve>("EUR", kDate, 0.03, DayCounter::Act365Fixed);
    const double tau = 366.0 / 365.0;
    EXPECT_NEAR(f.getQuote(kDate, {usd, eur}), (1.1 * std::exp(0.02 * tau) - 1.1) / 0.0001, 1e-8);
    EXPECT_RAISES(f.getQuote(kDate, {usd}), "Exception curve EUR not provided");
}

TEST(BootstrapInstrument, PersistedForm) {
    const auto made = instrumentsOf({{swapRow("S1Y", "1Y"), swapRow("S2Y", "2Y")},
                                     {depositRow("D3M", "3M")},
                                     {basisRow("B5Y")},
                                     {fraRow("F3X9")},
                                     {fxForwardRow("FX1M", "1M")},
                                     {ccsRow("X2Y", "WE", "")}});
    ASSERT_EQ(made.size(), 7u);
    // Two instruments sharing one specification write it once.
    auto all = made;
    const auto s1 = std::dynamic_pointer_cast<const BootstrapInstrumentFromSpec>(made.at("S1Y"));
    all["S1Y_COPY"] = std::make_shared<const BootstrapSwap>(s1->getSpecification(), s1->getCurveMapping());
    all["EMPTY"] = std::make_shared<const BootstrapDeposit>(s1->getSpecification(),
                                                           BootstrapInstrument::CurveMapping());
    const std::string text = TessrinTest::jsonText(all);
    EXPECT_EQ(count(text, "\"polymorphic_name\": \"Finance::BootstrapSwap\""), 1u) << text;
    EXPECT_EQ(count(text, "\"polymorphic_name\": \"Finance::BootstrapFxForward\""), 1u);
    EXPECT_TRUE(contains(text, "\"startDate_\": {\n")) << text;
    EXPECT_TRUE(contains(text, "\"curveMapping_\": []")) << text;
    // The role "discount" of the basis swap, the deposit and the three swaps.
    EXPECT_EQ(count(text, "\"key\": \"discount\""), 5u);
    EXPECT_EQ(count(text, "\"polymorphic_name\": \"Finance::InterestRateSwapSpecification\""), 1u);
    EXPECT_EQ(count(text, "\"S1Y\""), 2u);  // key of the map and id of the specification, once

    std::istringstream in(text);
    InstrumentMap back;
    {
        cereal::JSONInputArchive archive(in);
        archive(cereal::make_nvp("v", back));
    }
    ASSERT_EQ(back.size(), all.size());
    EXPECT_TRUE(std::dynamic_pointer_cast<const BootstrapFxForward>(back.at("FX1M")));
    EXPECT_TRUE(std::dynamic_pointer_cast<const BootstrapCrossCurrencySwap>(back.at("X2Y")));
    EXPECT_TRUE(back.at("EMPTY")->getCurveMapping().empty());
    for (const auto& entry : all) {
        EXPECT_EQ(back.at(entry.first)->getEndDate(), entry.second->getEndDate()) << entry.first;
        EXPECT_EQ(back.at(entry.first)->getCurveMapping(), entry.second->getCurveMapping()) << entry.first;
    }
    // The shared specification is one object again.
    EXPECT_EQ(std::dynamic_pointer_cast<const BootstrapInstrumentFromSpec>(back.at("S1Y"))->getSpecification(),
              std::dynamic_pointer_cast<const BootstrapInstrumentFromSpec>(back.at("S1Y_COPY"))->getSpecification());
    // Written again, the same text.
    EXPECT_EQ(TessrinTest::jsonText(back), text);
    // Binary: the same instruments.
    const auto binary = TessrinTest::binaryRoundTrip(all);
    const auto fx = std::dynamic_pointer_cast<const BootstrapFxForward>(binary.at("FX1M"));
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->getFxSpot(), 1.1);
    EXPECT_EQ(fx->getPointValue(), 0.0001);
    EXPECT_EQ(fx->getStartDate(), at(2024, 1, 4));

    // Dates not-a-date-time are kept as such.
    const std::shared_ptr<const BootstrapInstrument> blank = std::make_shared<const BootstrapFxForward>();
    const auto blankBack = TessrinTest::binaryRoundTrip(blank);
    EXPECT_TRUE(blankBack->getEndDate().is_not_a_date_time());
    EXPECT_TRUE(contains(TessrinTest::jsonText(blank), "not_a_date_time"));
}

TEST(IrQuoteTableInstruments, FromTheInstrumentTables) {
    // No tables: no instruments.
    EXPECT_TRUE(instrumentsOf({}).empty());
    // Names in byte order whatever the row order; a deposit replaces a swap
    // of the same name, a later FX forward an earlier one.
    const auto made = instrumentsOf({{swapRow("b", "2Y"), swapRow("SAME", "5Y")},
                                     {depositRow("SAME", "6M"), depositRow("a", "1M")},
                                     {},
                                     {},
                                     {fxForwardRow("FX", "1M"), fxForwardRow("FX", "3M")},
                                     {}});
    std::vector<std::string> names;
    for (const auto& entry : made) names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{"FX", "SAME", "a", "b"}));
    EXPECT_TRUE(std::dynamic_pointer_cast<const BootstrapDeposit>(made.at("SAME")));
    EXPECT_EQ(made.at("FX")->getEndDate(), at(2024, 4, 4));
    EXPECT_EQ(made.at("b")->getCurveMapping(),
              (BootstrapInstrument::CurveMapping{{"discount", "DSC"}, {"forward", "DSC"}}));
    const auto swapSpec = std::dynamic_pointer_cast<const InterestRateSwapSpecification>(
        std::dynamic_pointer_cast<const BootstrapInstrumentFromSpec>(made.at("b"))->getSpecification());
    ASSERT_TRUE(swapSpec);
    EXPECT_EQ(swapSpec->getObjectId(), "b");
    EXPECT_EQ(swapSpec->getExpiry(), at(2026, 1, 2));
    EXPECT_EQ(swapSpec->getFixedLeg(), swapSpec->getPayLeg());  // the fixed leg is paid

    const auto ois = [] {
        Row r = swapRow("O", "1Y");
        r["float_type"] = "OIS";
        return r;
    }();
    EXPECT_EQ(instrumentsOf({{ois}, {}, {}, {}, {}, {}}).size(), 1u);
    EXPECT_EQ(instrumentsOf({{}, {}, {basisRow("B")}, {fraRow("F")}, {}, {}}).at("F")->getCurveMapping(),
              (BootstrapInstrument::CurveMapping{{"forward", "E6M"}}));
}

TEST(IrQuoteTableInstruments, CalendarsOfFxForwardsAndCrossCurrencySwaps) {
    // FX forwards: members base, quote, third where named; none leaves every day a business day.
    struct Case {
        std::string base, quote, third;
        ptime start;
    };
    const std::vector<Case> cases{{"WE", "CAL", "", at(2024, 1, 4)}, {"", "", "", at(2024, 1, 4)}};
    for (const Case& c : cases) {
        const auto fx = std::dynamic_pointer_cast<const BootstrapFxForward>(
            instrumentsOf({{}, {}, {}, {}, {fxForwardRow("FX", "1M", c.base, c.quote, c.third)}, {}}).at("FX"));
        EXPECT_EQ(fx->getStartDate(), c.start);
    }
    // From Friday 2024-01-05: two days on without holidays is Sunday, with weekends Tuesday.
    const auto friday = [](const std::string& calendar) {
        const auto store = calendarStore();
        const auto t = irQuoteTable("IR", at(2024, 1, 5), {{"EURUSD", "1.1", "1.1"}},
                                    {{}, {}, {}, {}, {fxForwardRow("FX", "1M", calendar)}, {}});
        const auto all = t->getBootstrapInstruments(boost::gregorian::date(2024, 1, 5), *store);
        return std::dynamic_pointer_cast<const BootstrapFxForward>(all->at("FX"))->getStartDate();
    };
    EXPECT_EQ(friday(""), at(2024, 1, 7));
    EXPECT_EQ(friday("WE"), at(2024, 1, 9));
    // Cross-currency swaps: a leg without a calendar has every day as a business day.
    for (const auto& cals : std::vector<std::pair<std::string, std::string>>{{"", "WE"}, {"WE", ""}, {"", ""}}) {
        const auto x = instrumentsOf({{}, {}, {}, {}, {}, {ccsRow("X", cals.first, cals.second)}}).at("X");
        EXPECT_EQ(x->getCurveMapping().size(), 4u);
        EXPECT_EQ(x->getEndDate().date().year(), 2026);
    }
}

TEST(IrQuoteTableInstruments, BadCells) {
    struct Case {
        const char* what;
        InstrumentTables tables;
        std::string error;
        bool prefixOnly;
    };
    Row lowerIbor = swapRow("S", "1Y");
    lowerIbor["float_type"] = "ibor";
    Row badRoll = depositRow("D", "1M");
    badRoll["roll"] = "Sideways";
    Row badTenor = depositRow("D", "1M");
    badTenor["maturity"] = "1Q";
    Row badDc = depositRow("D", "1M");
    badDc["dcc"] = "Act999";
    Row badCcy = depositRow("D", "1M");
    badCcy["ccy"] = "XXX";
    Row noCalendar = depositRow("D", "1M");
    noCalendar["calendar"] = "";
    Row unknownCalendar = depositRow("D", "1M");
    unknownCalendar["calendar"] = "MOON";
    Row badPoints = fxForwardRow("FX", "1M");
    badPoints["point_value"] = "inf";
    Row badSpot = fxForwardRow("FX", "1M");
    badSpot["spot_id"] = "GBPUSD";
    const std::vector<Case> cases{
        {"float type in lower case", {{lowerIbor}, {}, {}, {}, {}, {}},
         "Exception Invalid float leg type:  ibor, allowed values: IBOR, OIS", false},
        {"roll", {{}, {badRoll}, {}, {}, {}, {}}, "Exception Unknown rollconvention Sideways; accepted values: Following, ModifiedFollowing, "
         "ModifiedFollowingEOM, Preceding, ModifiedPreceding, Unadjusted", false},
        {"tenor", {{}, {badTenor}, {}, {}, {}, {}}, "Exception Error: unknown period 1Q", true},
        {"day counter", {{}, {badDc}, {}, {}, {}, {}}, "Exception Error: could not parse DayCounter::Type Act999",
         true},
        {"currency", {{}, {badCcy}, {}, {}, {}, {}}, "Exception Unknown currency XXX", true},
        {"empty calendar", {{}, {noCalendar}, {}, {}, {}, {}}, "Exception Object with empty id requested", true},
        {"unknown calendar", {{}, {unknownCalendar}, {}, {}, {}, {}}, "Exception No object with id MOON", true},
        {"point value", {{}, {}, {}, {}, {badPoints}, {}},
         "Exception Column point_value of the FX forward table: inf is not a finite number", false},
        {"spot without quote", {{}, {}, {}, {}, {badSpot}, {}}, "Exception No quote found for GBPUSD", false},
    };
    for (const Case& c : cases) {
        if (c.prefixOnly) {
            EXPECT_RAISES_STARTING(instrumentsOf(c.tables), c.error) << c.what;
        } else {
            EXPECT_RAISES(instrumentsOf(c.tables), c.error) << c.what;
        }
    }

    // Flags: only "1" and "0".
    for (const std::string flag : {"1", "0"})
        EXPECT_EQ(instrumentsOf({{}, {}, {}, {}, {}, {ccsRow("X", "", "", flag)}}).size(), 1u) << flag;
    for (const std::string flag : {"true", "yes", ""})
        EXPECT_THROW(instrumentsOf({{}, {}, {}, {}, {}, {ccsRow("X", "", "", flag)}}), std::exception) << flag;

    // A column the kind reads must be there, even when its cells would be empty.
    const auto store = calendarStore();
    auto fx = textTable({"crv_quote", "crv_base", "cal_base", "cal_quote", "spot_id", "point_value", "roll",
                         "maturity", "spot_days", "name"},
                        {fxForwardRow("FX", "1M", "WE", "CAL")});
    const IrQuoteTable noThird("IR", kDate, quoteTable({{"EURUSD", "1.1", "1.1"}}), nullptr, nullptr, nullptr,
                               nullptr, nullptr, fx, nullptr);
    EXPECT_RAISES_STARTING(noThird.getBootstrapInstruments(kDate.date(), *store),
                           "Exception Column with name cal_third not found!");
    // A column of numbers where texts are read.
    auto numeric = textTable(depositColumns(), {depositRow("D", "1M")});
    auto typed = std::make_shared<DataTable>("T");
    for (std::size_t i = 0; i < numeric->nColumns(); ++i) {
        const auto& c = numeric->getColumn(i);
        if (c.name == "spot_days")
            typed->addColumn(c.name, std::vector<double>{0.0});
        else
            typed->addColumn(c.name, c.sV);
    }
    const IrQuoteTable numbers("IR", kDate, quoteTable({}), nullptr, typed, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
    EXPECT_RAISES(numbers.getBootstrapInstruments(kDate.date(), *store),
                  "Exception Column spot_days of the deposit table must hold texts!");
}

}  // namespace BootstrapInstrumentTestUnit
}  // namespace
