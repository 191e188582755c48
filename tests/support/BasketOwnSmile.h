// An index smile that a local correlation reaches by construction: the smile
// of a basket of three lognormal names at 15/30/55 % weighted 0.3/0.4/0.3 at a
// flat correlation of 0.5, spots 100, no rates or dividends. Its right wing
// rises with the 55 % name (at five years from 27.8 % at the money to 35.1 %
// three standard deviations up).
//
// Obtained offline: the index at each expiry drawn on 8,000,000 paths
// (4,000,000 antithetic pairs of the exact lognormal law, the same draws at
// every expiry, the index scaled to its forward 100), its implied
// volatilities at 45 log-strikes from -2.5 to +3 standard deviations of the
// at-the-money index, fitted by one SSVI slice (gamma 0.5) per expiry by
// least squares in volatility. The slices miss those volatilities by at most
// 0.19 points (root mean square 0.08) at five years and 0.04 at one year, and
// their total variances rise with the expiry at every strike.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolSliceParametrizationSSVI.h"
#include "Finance/MarketData/VolatilityParametrizationTimeSlice.h"
#include "Finance/MarketData/VolatilitySurface.h"

namespace TessrinTest {

const std::vector<double> kBasketOwnSmileSigmas{0.15, 0.3, 0.55};
const std::vector<double> kBasketOwnSmileWeights{0.3, 0.4, 0.3};
const double kBasketOwnSmileCorrelation = 0.5;

// A surface of SSVI slices (power 0.5) for an underlying at 100 without
// rates or dividends, each row of slices the expiry in years, theta, rho and
// eta of one slice, reckoned from refDate under Act/365 (the last slice holds
// beyond).
template <std::size_t Rows>
std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> basketOwnSmileSlices(
    const std::string& id, const boost::posix_time::ptime& refDate, const double (&slices)[Rows][4]) {
    using Zureduzad::Finance::VolatilityParametrizationTimeSlice;
    std::vector<double> times;
    std::vector<VolatilityParametrizationTimeSlice::SlicePtr> ssvi;
    for (const auto& slice : slices) {
        times.push_back(slice[0]);
        ssvi.push_back(std::make_shared<const Zureduzad::Finance::VolSliceParametrizationSSVI>(slice[0], slice[1],
                                                                                               slice[2], slice[3], 0.5));
    }
    const auto curve = std::make_shared<Zureduzad::Finance::EquityForwardCurve>(refDate, 100.0, nullptr, nullptr,
                                                                                nullptr, nullptr, false);
    return std::make_shared<const Zureduzad::Finance::VolatilitySurface>(
        id, refDate, curve, Zureduzad::Finance::DayCounter::Act365Fixed,
        std::make_shared<const VolatilityParametrizationTimeSlice>(times, ssvi), nullptr);
}

// The surface, reckoned from refDate under Act/365 (expiries up to five
// years; the last slice holds beyond).
inline std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> basketOwnSmile(
    const std::string& id, const boost::posix_time::ptime& refDate) {
    // expiry (years), theta, rho, eta of each slice
    static const double slices[][4] = {
        {0.08333333333, 0.006353487888, 0.4571023634, 0.05421991248},
        {0.1666666667, 0.01270027012, 0.481095433, 0.07310761896},
        {0.25, 0.01904037672, 0.4911848949, 0.08799726359},
        {0.5, 0.03802200319, 0.5063973478, 0.1218640956},
        {0.75, 0.05694782859, 0.5159340913, 0.1477586071},
        {1.0, 0.07581995074, 0.5236604874, 0.1694402862},
        {1.5, 0.113408774, 0.5364488047, 0.2054888297},
        {2.0, 0.1507971148, 0.5471361398, 0.2355848214},
        {2.5, 0.1879883144, 0.5563083447, 0.2619751518},
        {3.0, 0.2249842814, 0.5643263067, 0.2857888326},
        {3.5, 0.261785266, 0.571401631, 0.3077009001},
        {4.0, 0.2983921531, 0.5777074074, 0.3281315143},
        {4.5, 0.3348035374, 0.5833352124, 0.3473900206},
        {5.0, 0.3710200733, 0.5884048822, 0.3656725027},
    };
    return basketOwnSmileSlices(id, refDate, slices);
}

// Two lognormal names at 12 % and 55 % weighted equally at a flat correlation
// of 0.4, spots 100, no rates or dividends: the index's at-the-money
// volatility 30.4 % at a month, 29.55 % at three years, its right wing rising
// with the 55 % name (at three years from 19.3 % 2.5 standard deviations
// down to 39.7 % three up). A flat correlation of 0.3 puts the index about
// half a point lower at the money (29.85 % for the sum of lognormals' own
// volatility).
//
// Obtained offline: the index call at each expiry integrated exactly over
// the first name's Gaussian driver (given it, the second name is lognormal),
// its implied volatilities at 45 log-strikes from -2.5 to +3 standard
// deviations of the at-the-money index, fitted by one SSVI slice (gamma 0.5)
// per expiry by least squares in volatility, each strike weighted by the
// Gaussian density of its standard deviations. The slices miss the index at
// the money by at most 0.09 points (three years), within one standard
// deviation by at most 0.18, and in the far wings by up to 1.4 points at three
// years (0.1 at three months): SSVI cannot bend as fast as the basket's wings.
// Far up the right wing the slices' local volatility keeps rising where the
// basket's levels off (by Dupire at three years: 45.5, 48.5 and 52.1 % at
// three, four and six times the spot's 100, against the basket's 43.3, 44.2
// and 44.3 %): beyond about two years a fit whose paths reach that far finds
// it beyond correlation one there.
const std::vector<double> kTwoNameBasketSigmas{0.12, 0.55};
const std::vector<double> kTwoNameBasketWeights{0.5, 0.5};
const double kTwoNameBasketCorrelation = 0.4;

inline std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> twoNameBasketOwnSmile(
    const std::string& id, const boost::posix_time::ptime& refDate) {
    // expiry (years), theta, rho, eta of each slice
    static const double slices[][4] = {
        {0.08333333333, 0.007688438268, 0.999, 0.05341038889},
        {0.1666666667, 0.01535003222, 0.999, 0.07562243146},
        {0.25, 0.02298545902, 0.999, 0.09271372092},
        {0.5, 0.04574131018, 0.999, 0.1314007614},
        {0.75, 0.0682649862, 0.9766905277, 0.1649693733},
        {1.0, 0.09052724263, 0.9369349127, 0.1993450713},
        {1.5, 0.1343179956, 0.8861714931, 0.260377498},
        {2.0, 0.1771842335, 0.8575224314, 0.3134653071},
        {2.5, 0.2191947401, 0.8402880915, 0.3606833312},
        {3.0, 0.2604080388, 0.8292257919, 0.4035299952},
    };
    return basketOwnSmileSlices(id, refDate, slices);
}

}  // namespace TessrinTest
