// The pricing data of the Monte Carlo pricers. Local and stochastic
// volatility: the correlation matrices cross as nested lists through their
// setters (and getCorrelations), the correlation model is an opaque handle
// and the stochastic-volatility models travel as BaseModel proxies. Asian
// risk control: every member an attribute.
%{
#include <cmath>

#include "Finance/Pricing/AsianRiskControlPricingData.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Pricing/StochasticVolMonteCarloPricingData.h"

namespace {
typedef std::vector<std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> > TessrinSurfaceList;

swig_type_info* tessrinSurfaceType() {
    static swig_type_info* type = SWIG_TypeQuery("std::shared_ptr< Zureduzad::Finance::VolatilitySurface > *");
    return type;
}

// The surfaces as a tuple, None for an empty entry.
PyObject* tessrinSurfacesOut(const TessrinSurfaceList& in) {
    PyObject* out = PyTuple_New(static_cast<Py_ssize_t>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i) {
        PyObject* item = Py_None;
        if (in[i]) {
            item = SWIG_NewPointerObj(new std::shared_ptr<Zureduzad::Finance::VolatilitySurface>(
                                          std::const_pointer_cast<Zureduzad::Finance::VolatilitySurface>(in[i])),
                                      tessrinSurfaceType(), SWIG_POINTER_OWN);
        } else {
            Py_INCREF(Py_None);
        }
        PyTuple_SET_ITEM(out, static_cast<Py_ssize_t>(i), item);
    }
    return out;
}

// A sequence of surfaces or None; anything else is refused before the list changes.
TessrinSurfaceList tessrinSurfacesIn(PyObject* seq, const char* name) {
    if (!PySequence_Check(seq) || PyUnicode_Check(seq) || PyBytes_Check(seq))
        ZUR_THROW(name << " must be a sequence of VolatilitySurface or None");
    const Py_ssize_t n = PySequence_Size(seq);
    TessrinSurfaceList out;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PySequence_GetItem(seq, i);
        if (!item) ZUR_THROW(name << ": entry " << i << " could not be read");
        if (item == Py_None) {
            out.push_back(nullptr);
            Py_DECREF(item);
            continue;
        }
        void* raw = nullptr;
        int newMemory = 0;
        const int res = SWIG_ConvertPtrAndOwn(item, &raw, tessrinSurfaceType(), 0, &newMemory);
        Py_DECREF(item);
        if (!SWIG_IsOK(res)) ZUR_THROW(name << ": entry " << i << " is no VolatilitySurface");
        auto* held = reinterpret_cast<std::shared_ptr<Zureduzad::Finance::VolatilitySurface>*>(raw);
        out.push_back(held ? *held : nullptr);
        if (newMemory & SWIG_CAST_NEW_MEMORY) delete held;
    }
    return out;
}
typedef std::vector<std::shared_ptr<const Zureduzad::Finance::BaseModel> > TessrinModelList;

swig_type_info* tessrinModelType() {
    static swig_type_info* type = SWIG_TypeQuery("std::shared_ptr< Zureduzad::Finance::BaseModel > *");
    return type;
}

// A proxy of the model, None for none.
PyObject* tessrinModelOut(const std::shared_ptr<const Zureduzad::Finance::BaseModel>& model) {
    if (!model) Py_RETURN_NONE;
    return SWIG_NewPointerObj(
        new std::shared_ptr<Zureduzad::Finance::BaseModel>(std::const_pointer_cast<Zureduzad::Finance::BaseModel>(model)),
        tessrinModelType(), SWIG_POINTER_OWN);
}

// The model of a proxy, empty for None; anything else raises the error.
std::shared_ptr<const Zureduzad::Finance::BaseModel> tessrinModelIn(PyObject* model, const std::string& error) {
    if (model == Py_None) return nullptr;
    void* raw = nullptr;
    int newMemory = 0;
    const int res = SWIG_ConvertPtrAndOwn(model, &raw, tessrinModelType(), 0, &newMemory);
    if (!SWIG_IsOK(res)) ZUR_THROW(error);
    auto* held = reinterpret_cast<std::shared_ptr<Zureduzad::Finance::BaseModel>*>(raw);
    std::shared_ptr<const Zureduzad::Finance::BaseModel> kept = held ? *held : nullptr;
    if (newMemory & SWIG_CAST_NEW_MEMORY) delete held;
    return kept;
}

// The models as a tuple of BaseModel proxies, None for an empty entry.
PyObject* tessrinModelsOut(const TessrinModelList& in) {
    PyObject* out = PyTuple_New(static_cast<Py_ssize_t>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i)
        PyTuple_SET_ITEM(out, static_cast<Py_ssize_t>(i), tessrinModelOut(in[i]));
    return out;
}

// A sequence of models or None; anything else is refused before the list changes.
TessrinModelList tessrinModelsIn(PyObject* seq) {
    if (!PySequence_Check(seq) || PyUnicode_Check(seq) || PyBytes_Check(seq))
        ZUR_THROW("models must be a sequence of BaseModel or None");
    const Py_ssize_t n = PySequence_Size(seq);
    TessrinModelList out;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PySequence_GetItem(seq, i);
        if (!item) ZUR_THROW("models: entry " << i << " could not be read");
        std::shared_ptr<const Zureduzad::Finance::BaseModel> model;
        try {
            model = tessrinModelIn(item, "models: entry " + std::to_string(i) + " is no BaseModel");
        } catch (...) {
            Py_DECREF(item);
            throw;
        }
        Py_DECREF(item);
        out.push_back(model);
    }
    return out;
}

// A new n x n matrix from n rows of n finite numbers. Everything is checked
// before the matrix is made, so a refused matrix leaves the data's as it was.
std::shared_ptr<const Zureduzad::Numerics::LinearAlgebra::Matrix> tessrinSquareMatrixIn(
    const std::vector<std::vector<double> >& rows) {
    const std::size_t n = rows.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (rows[i].size() != n)
            ZUR_THROW("Correlation matrix must be squared but has a different vector length in " << i << "-th row.");
        for (std::size_t j = 0; j < n; ++j)
            if (!std::isfinite(rows[i][j]))
                ZUR_THROW("Correlation (" << i << ", " << j << ") is not a finite number: " << rows[i][j]);
    }
    auto m = std::make_shared<Zureduzad::Numerics::LinearAlgebra::Matrix>(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) (*m)(i, j) = rows[i][j];
    return m;
}
}  // namespace
%}

// The numbers are read as a copy and set from any sequence.
%naturalvar Zureduzad::Finance::LocalVolMonteCarloPricingData::qtoCorrs;
%naturalvar Zureduzad::Finance::LocalVolMonteCarloPricingData::underlyings;
%naturalvar Zureduzad::Finance::AsianRiskControlPricingData::spotFixings;
%naturalvar Zureduzad::Finance::AsianRiskControlPricingData::indexFixings;

namespace Zureduzad {
namespace Finance {

// No proxy class: an opaque handle.
class CorrelationModel;

class LocalVolMonteCarloPricingData : public BasePricingData {
public:
    LocalVolMonteCarloPricingData();
    std::string getClassName() const;
    std::shared_ptr<const LocalVolMonteCarloSpecification> spec;
    std::vector<double> qtoCorrs;
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const MonteCarloPricingParameter> param;
    std::shared_ptr<const CorrelationModel> correlationModel;
    // The underlying id of each surface; empty: the surfaces' own ids.
    std::vector<std::string> underlyings;
};


%extend LocalVolMonteCarloPricingData {
    // The surfaces as a tuple (None for an empty entry); set from any
    // sequence of surfaces and None.
    PyObject* vols_get() const { return tessrinSurfacesOut($self->vols); }
    void vols_set(PyObject* vols) { $self->vols = tessrinSurfacesIn(vols, "vols"); }
    PyObject* fxVols_get() const { return tessrinSurfacesOut($self->fxVols); }
    void fxVols_set(PyObject* fxVols) { $self->fxVols = tessrinSurfacesIn(fxVols, "fxVols"); }
    // Replaces the correlation matrix by a new n x n matrix from n rows of n
    // finite numbers in [-1, 1], symmetric; a refused matrix leaves the
    // data's matrix as it was.
    void setCorrelations(const std::vector<std::vector<double> >& correlations) {
        const auto m = tessrinSquareMatrixIn(correlations);
        Zureduzad::Finance::LocalVolMonteCarloPricingData::checkCorrelations(*m);
        $self->corr = m;
    }
    // Fills the given vectorVectorDouble with the rows of the matrix (none
    // when there is no matrix).
    void getCorrelations(std::vector<std::vector<double> >& correlations) const {
        correlations.clear();
        if ($self->corr) Zureduzad::Finance::LocalVolMonteCarloPricingData::matrixToVectorVector(correlations, *$self->corr);
    }
}

class StochasticVolMonteCarloPricingData : public LocalVolMonteCarloPricingData {
public:
    StochasticVolMonteCarloPricingData();
};

%extend StochasticVolMonteCarloPricingData {
    // The models as a tuple of BaseModel proxies (None for an empty entry);
    // set from any sequence of models and None.
    PyObject* models_get() const { return tessrinModelsOut($self->models); }
    void models_set(PyObject* models) { $self->models = tessrinModelsIn(models); }
    // Replace the spot-variance and the variance-variance correlations by a
    // new n x n matrix, as setCorrelations does; [] leaves them to be derived.
    void setSpotVarianceCorrelations(const std::vector<std::vector<double> >& correlations) {
        $self->sVCorrelations = tessrinSquareMatrixIn(correlations);
    }
    void setVarianceVarianceCorrelations(const std::vector<std::vector<double> >& correlations) {
        $self->vVCorrelations = tessrinSquareMatrixIn(correlations);
    }
}

class AsianRiskControlPricingData : public BasePricingData {
public:
    AsianRiskControlPricingData();
    std::string getClassName() const;
    std::shared_ptr<const AsianRiskControlSpecification> spec;
    std::shared_ptr<const VolatilitySurface> vol;
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const MonteCarloPricingParameter> param;
    std::shared_ptr<const VolatilitySurface> fxVol;
    double qtoCorr;
    std::vector<double> spotFixings;
    std::vector<double> indexFixings;
    double lastWeight;
    double currentRCI;
};

// The model's proxy class is declared after this fragment: the attribute
// crosses through the run-time type (None for no model).
%extend AsianRiskControlPricingData {
    PyObject* model_get() const { return tessrinModelOut($self->model); }
    void model_set(PyObject* model) {
        $self->model = tessrinModelIn(model, "model must be a BaseModel or None");
    }
}

}  // namespace Finance
}  // namespace Zureduzad

%pythoncode %{
StochasticVolMonteCarloPricingData.models = property(StochasticVolMonteCarloPricingData.models_get,
                                                     StochasticVolMonteCarloPricingData.models_set)
AsianRiskControlPricingData.model = property(AsianRiskControlPricingData.model_get,
                                             AsianRiskControlPricingData.model_set)
LocalVolMonteCarloPricingData.vols = property(LocalVolMonteCarloPricingData.vols_get,
                                              LocalVolMonteCarloPricingData.vols_set)
LocalVolMonteCarloPricingData.fxVols = property(LocalVolMonteCarloPricingData.fxVols_get,
                                                LocalVolMonteCarloPricingData.fxVols_set)
%}
