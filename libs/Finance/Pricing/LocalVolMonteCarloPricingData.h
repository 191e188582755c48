// Inputs of the local-volatility Monte Carlo pricer: the product (anything
// that converts into the rainbow description), one implied-volatility surface
// per underlying with its quanto inputs, the discount curve, the correlation
// of the underlyings, the Monte Carlo settings and, optionally, a correlation
// model that replaces the constant correlation. The surfaces, the quanto
// inputs and the rows and columns of the correlation matrix come in one order,
// any order: each surface belongs to the underlying `underlyings` names at its
// position or, without names, to the underlying of its own id. The pricer
// puts them in the ascending order of the ids it simulates in. A correlation
// model that names its constituents (a local-correlation model) meets the
// underlyings by those names, whatever their order; one that names none (a
// constant matrix) follows the order of the surfaces, as the matrix does.
// Market data is shared, never copied.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/UnderlyingNames.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/CorrelationModel.h"
#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Specification/LocalVolMonteCarloSpecification.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class LocalVolMonteCarloPricingData : public BasePricingData {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;
    typedef std::vector<std::vector<double> > Rows;

    // Every pointer and vector empty, the pricer "LocalVolMonteCarloPricer".
    LocalVolMonteCarloPricingData();
    ~LocalVolMonteCarloPricingData() override;

    std::string getClassName() const override { return "LocalVolMonteCarloPricingData"; }
    std::shared_ptr<const BaseSpecification> getSpecification() const override;

    // rows gets one entry per row of m, each a copy of that row.
    static void matrixToVectorVector(Rows& rows, const Matrix& m);
    // m becomes n x n for n rows, row i the first n values of rows[i]; a row
    // with fewer than n values is refused (the square form the writer makes
    // is the only one read).
    static void vectorVectorToMatrix(Matrix& m, const Rows& rows);
    // Refuses a correlation matrix that is not square, holds a value that is
    // not finite or lies outside [-1, 1], or is not symmetric (entries (i, j)
    // and (j, i) more than 1e-12 apart).
    static void checkCorrelations(const Matrix& m);
    // Refuses quanto inputs the simulation cannot use: a quanto correlation
    // that is not finite or lies outside [-1, 1], FX volatilities that are
    // neither none nor one per underlying, and another number of quanto
    // correlations than of FX volatilities.
    static void checkQuantoInputs(const std::vector<double>& qtoCorrs,
                                  const std::vector<std::shared_ptr<const VolatilitySurface> >& fxVols,
                                  std::size_t underlyings);
    // Refuses fewer than two paths: a price is the mean over the paths, and
    // its standard error needs a second path to be a number at all.
    static void checkPaths(std::uint64_t paths);

    // The surfaces, quanto inputs, correlations and correlation model in the
    // order of `ids` (the product's underlying ids), each surface matched to
    // its underlying by name and the model as the class comment says.
    // Refuses an id without a surface and a name with two surfaces, naming
    // them, and a model whose constituents are not the ids, naming both
    // lists. In the order given already, the data's own objects.
    struct Ordered {
        std::vector<std::shared_ptr<const VolatilitySurface> > vols;
        std::vector<double> qtoCorrs;
        std::vector<std::shared_ptr<const VolatilitySurface> > fxVols;
        std::shared_ptr<const Matrix> corr;
        std::shared_ptr<const CorrelationModel> correlationModel;
    };
    Ordered orderedBy(const std::vector<std::string>& ids) const;
    // The position in vols of the surface of each of `ids`, matched by name;
    // the refusals of orderedBy, and a surface that no id takes.
    std::vector<std::size_t> surfacePositions(const std::vector<std::string>& ids) const;
    // The position in a list of names of the surface of each of `ids`; the
    // refusal of an id without a surface ends with `mend`.
    static std::vector<std::size_t> positionsOf(const std::vector<std::string>& ids,
                                                const std::vector<std::string>& names, const std::string& product,
                                                const std::string& mend = std::string());
    // How the refusals of a surface name it.
    static const UnderlyingNames::Role& surfaceRole();

    std::shared_ptr<const LocalVolMonteCarloSpecification> spec;
    std::vector<std::shared_ptr<const VolatilitySurface> > vols;
    std::vector<double> qtoCorrs;
    std::vector<std::shared_ptr<const VolatilitySurface> > fxVols;
    std::shared_ptr<const DiscountCurve> dsc;
    // Replaced as a whole, never changed in place, so whoever holds the
    // previous matrix keeps its values.
    std::shared_ptr<const Matrix> corr;
    std::shared_ptr<const MonteCarloPricingParameter> param;
    std::shared_ptr<const CorrelationModel> correlationModel;
    // The underlying id of each entry of vols; empty: the surfaces' own ids.
    std::vector<std::string> underlyings;

    // The base part goes without a name of its own (written as "value0"); the
    // correlation matrix as a list of rows, an empty pointer as no rows, read
    // back always as a matrix. One function for both directions: the base's
    // serialize must stay hidden, or the archive would find two forms.
    // The names of the underlyings follow from version 1 on; a file of
    // version 0 holds its surfaces in the ascending order of the ids, which
    // reading turns into names.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        Rows rows;
        if (!Archive::is_loading::value && corr) matrixToVectorVector(rows, *corr);
        ar(cereal::base_class<BasePricingData>(this), CEREAL_NVP(spec), CEREAL_NVP(vols), CEREAL_NVP(qtoCorrs),
           CEREAL_NVP(fxVols), CEREAL_NVP(dsc), cereal::make_nvp("corr", rows), CEREAL_NVP(param),
           CEREAL_NVP(correlationModel));
        if (version >= 1) ar(CEREAL_NVP(underlyings));
        if (Archive::is_loading::value) {
            auto m = std::make_shared<Matrix>();
            vectorVectorToMatrix(*m, rows);
            corr = m;
            if (version < 1) nameSurfacesInIdOrder();
        }
    }

protected:
    // spec, corr, dsc and param must be set, in this order, and no volatility
    // surface may be empty.
    void validateImpl() const override;

private:
    // underlyings becomes the product's ids, ascending, when there are as
    // many as surfaces.
    void nameSurfacesInIdOrder();
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::LocalVolMonteCarloPricingData, 1)
