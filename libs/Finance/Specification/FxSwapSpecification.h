// An FX swap from a near date to its expiry (the far date), with its notional,
// the spot rate of the near date and the outright forward rate of the far
// date. Not persisted.
#pragma once

#include <string>

#include "Finance/Specification/BaseSpecification.h"

namespace Zureduzad {
namespace Finance {

class FxSwapSpecification : public BaseSpecification {
public:
    // The FX underlying id becomes the one underlying, with an empty fixing id.
    FxSwapSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                        const Currency& currency, const std::string& fxUdlId,
                        const boost::posix_time::ptime& issueDate, const boost::posix_time::ptime& startDate,
                        const boost::posix_time::ptime& expiry, double notional, double spotRate,
                        double forwardRate)
        : BaseSpecification(id, expiry, issuer, currency, secLvl, StringMap{{fxUdlId, ""}}, "", 0, 0, StringMap(),
                            "FX_SWAP"),
          issueDate_(issueDate),
          startDate_(startDate),
          notional_(notional),
          spotRate_(spotRate),
          forwardRate_(forwardRate) {}

    std::string getClassName() const override { return "FxSwapSpecification"; }

    // The id of the FX underlying.
    virtual const std::string& getUdlId() const { return udlIds_.begin()->first; }

    const boost::posix_time::ptime& getIssueDate() const { return issueDate_; }
    const boost::posix_time::ptime& getStartDate() const { return startDate_; }
    double getNotional() const { return notional_; }
    double getSpotRate() const { return spotRate_; }
    double getForwardRate() const { return forwardRate_; }

private:
    boost::posix_time::ptime issueDate_;
    boost::posix_time::ptime startDate_;
    double notional_;
    double spotRate_;
    double forwardRate_;
};

}  // namespace Finance
}  // namespace Zureduzad
