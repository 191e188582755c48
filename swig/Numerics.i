// Numerics: the projection to a correlation matrix and the regression
// parameter objects.
%{
#include "Numerics/LinearAlgebra/ProjectToCorrelation.h"
#include "Numerics/LinearAlgebra/ProjectToCorrelationRows.h"
#include "Numerics/Regression/CubicSplineRegressionParameter.h"
#include "Numerics/Regression/PiecewiseLinearRegression1DParameter.h"
#include "Numerics/Regression/PolynomialRegression1DParameter.h"
#include "Numerics/Regression/RBFRegressionParameter.h"
#include "Numerics/Regression/RegressionBaseParameter.h"
%}

%shared_ptr(Zureduzad::Numerics::RegressionBaseParameter)
%shared_ptr(Zureduzad::Numerics::PolynomialRegression1DParameter)
%shared_ptr(Zureduzad::Numerics::PiecewiseLinearRegression1DParameter)
%shared_ptr(Zureduzad::Numerics::RBFRegressionParameter)
%shared_ptr(Zureduzad::Numerics::CubicSplineRegressionParameter)

// getClassName is defined by the library class.
%feature("notabstract") Zureduzad::Numerics::RegressionBaseParameter;
%feature("notabstract") Zureduzad::Numerics::PolynomialRegression1DParameter;
%feature("notabstract") Zureduzad::Numerics::CubicSplineRegressionParameter;
%feature("notabstract") Zureduzad::Numerics::RBFRegressionParameter;
%feature("notabstract") Zureduzad::Numerics::PiecewiseLinearRegression1DParameter;

namespace Zureduzad {
namespace Numerics {

class RegressionBaseParameter : public Zureduzad::Utilities::BaseParameter {
public:
    RegressionBaseParameter();
};

class PolynomialRegression1DParameter : public RegressionBaseParameter {
public:
    PolynomialRegression1DParameter(const std::string& id);
    PolynomialRegression1DParameter(const std::string& id, std::uint32_t deg);
    std::uint32_t degree;
};

class CubicSplineRegressionParameter : public RegressionBaseParameter {
public:
    CubicSplineRegressionParameter(const std::string& id, double alpha);
    double alpha;
    bool allowExtrapolation;
};

class RBFRegressionParameter : public RegressionBaseParameter {
public:
    RBFRegressionParameter(const std::string& id);
    bool includeLinearFunctions;
    std::size_t nCenters;
    double scalingFactor;
};

class PiecewiseLinearRegression1DParameter : public RegressionBaseParameter {
public:
    PiecewiseLinearRegression1DParameter(const std::string& id);
    PiecewiseLinearRegression1DParameter(const std::string& id, double smoothnessPenalty, std::size_t nGridPoints);
    double smoothnessPenalty;
    std::size_t nGridPoints;
};

namespace LinearAlgebra {

// Held by value; only the static projection is reachable.
class ProjectToCorrelation {
public:
    ProjectToCorrelation();
};

%extend ProjectToCorrelation {
    static std::vector<std::vector<double> > projectToCorrelationMatrix(const std::vector<std::vector<double> >& A,
                                                                        const std::vector<int>& rowIndex,
                                                                        const std::vector<int>& colIndex,
                                                                        std::size_t maxIter = 100, double tol = 1e-5,
                                                                        double minEigen = 0.01) {
        return Zureduzad::Numerics::LinearAlgebra::projectToCorrelationRows(A, rowIndex, colIndex, maxIter, tol,
                                                                            minEigen);
    }
}

}  // namespace LinearAlgebra
}  // namespace Numerics
}  // namespace Zureduzad
