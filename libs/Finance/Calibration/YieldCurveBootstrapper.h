// Bootstraps one discount curve whose nodes reprice quoted instruments: one
// node at the end date of every instrument, solved pillar by pillar with
// Brent's method and, in the instrument form, refined in passes until the
// largest zero-rate change a Newton step would make is within the tolerance.
// Stateless: every operation is static and builds new curves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Calibration/BootstrapInstrument.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Numerics/Interpolation/InterpolationType.h"

namespace Zureduzad {
namespace Finance {

class YieldCurveBootstrapper {
public:
    typedef std::vector<std::shared_ptr<const BootstrapInstrument>> Instruments;
    typedef std::vector<std::shared_ptr<DiscountCurve>> Curves;
    typedef std::vector<std::shared_ptr<const BaseSpecification>> Specifications;
    // Builds the curve under construction from its node values (node dates,
    // interpolation and extrapolation bound).
    typedef std::function<std::shared_ptr<DiscountCurve>(const std::vector<double>&)> CurveBuilder;

    // Instrument form: the curve curveId from the instruments and their
    // quotes, given the curves already built (a curve with the id curveId
    // among them is not used to price). With a base curve name the result is
    // a DiscountCurveShifted: the base curve (the last curve of that id)
    // times the bootstrapped factors. maxPasses 0 skips the refinement; the
    // tolerance must be a finite number above 0 (raises otherwise).
    // passesRun, when given, receives the number of refinement passes made.
    static std::shared_ptr<DiscountCurve> compute(const boost::posix_time::ptime& calcDate,
                                                  const std::string& curveId, const Instruments& instruments,
                                                  const std::vector<double>& quotes, const Curves& curves,
                                                  DayCounter::Type dcType,
                                                  Numerics::Interpolation::InterpolationType interType,
                                                  Numerics::Extrapolation::ExtrapolationType extraType,
                                                  const std::string& baseCurveName, double tolerance,
                                                  std::uint64_t maxPasses, std::uint64_t* passesRun = nullptr);

    // Specification form: the curve from deposits, FX swaps, interest-rate
    // futures, swaps and basis swaps against at most two fixed curves,
    // log-linear, extrapolated flat in the zero rate to 150 years; over a
    // basis curve when one is given.
    static std::shared_ptr<DiscountCurve> compute(const boost::posix_time::ptime& calcDate,
                                                  const std::string& curveId, DayCounter::Type dcType,
                                                  const Specifications& specifications,
                                                  const std::vector<double>& quotes,
                                                  const std::shared_ptr<const DiscountCurve>& discountCurve,
                                                  const std::shared_ptr<const DiscountCurve>& basisCurve);

    // Model quote minus quote of the instrument, node index set to x, the
    // trial curve appended after the given curves.
    static double computeError2(double x, const boost::posix_time::ptime& calcDate, const CurveBuilder& builder,
                                Curves curves, const std::vector<double>& nodeValues, std::size_t index,
                                const std::shared_ptr<const BootstrapInstrument>& instrument, double quote);
    // Model quote minus quote of the specification, the last node set to x.
    static double computeError(double x, const boost::posix_time::ptime& calcDate,
                               const std::shared_ptr<const DiscountCurve>& discountCurve,
                               const std::shared_ptr<const DiscountCurve>& basisCurve,
                               const std::vector<boost::posix_time::ptime>& nodeDates,
                               const std::vector<double>& nodeValues, DayCounter::Type dcType,
                               const std::shared_ptr<const BaseSpecification>& specification, double quote);
    // Pillar date of a specification; "Unknown Product" for other kinds.
    static boost::posix_time::ptime getEndDate(const std::shared_ptr<const BaseSpecification>& specification);
    // Model quote of a specification with curve the curve under construction.
    static double getQuote(const boost::posix_time::ptime& calcDate,
                           const std::shared_ptr<const BaseSpecification>& specification,
                           const std::shared_ptr<const DiscountCurve>& curve,
                           const std::shared_ptr<const DiscountCurve>& discountCurve,
                           const std::shared_ptr<const DiscountCurve>& basisCurve);
};

}  // namespace Finance
}  // namespace Zureduzad
