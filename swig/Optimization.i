// Optimisation: the settings object of the Levenberg-Marquardt fits.
%{
#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardtParameter.h"
%}

%shared_ptr(Zureduzad::Numerics::Optimization::LevenbergMarquardtParameter)

namespace Zureduzad {
namespace Numerics {
namespace Optimization {

class LevenbergMarquardtParameter : public Zureduzad::Utilities::BaseParameter {
public:
    LevenbergMarquardtParameter();
    explicit LevenbergMarquardtParameter(const std::string& id);
    virtual std::string getClassName() const;

    std::int32_t maxIter;
    double fTol;
    double xTol;
    double gTol;
    double epsfcn;
    std::int32_t maxFEval;
};

}  // namespace Optimization
}  // namespace Numerics
}  // namespace Zureduzad
