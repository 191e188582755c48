// Market quote tables: the option, FX forward and FX option quote tables over
// a typed table, the option quote record with its writable missing-price
// marker, and the bond quote table.
%{
#include "Finance/MarketData/BondQuoteTable.h"
#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/FxForwardQuoteTable.h"
#include "Finance/MarketData/FxOptionQuoteTable.h"
#include "Finance/MarketData/OptionQuote.h"
#include "Finance/MarketData/QuoteTable.h"

// A quote table handed to Python as the proxy of its most-derived class.
struct TessrinQuoteTablePtr {
    std::shared_ptr<const Zureduzad::Finance::QuoteTable> ptr;
};
%}

%shared_ptr(Zureduzad::Finance::QuoteTable)
%shared_ptr(Zureduzad::Finance::EquityOptionQuoteTable)
%shared_ptr(Zureduzad::Finance::FxForwardQuoteTable)
%shared_ptr(Zureduzad::Finance::FxOptionQuoteTable)
%shared_ptr(Zureduzad::Finance::BondQuoteTable)

%typemap(out) TessrinQuoteTablePtr {
    const std::shared_ptr<const Zureduzad::Finance::QuoteTable>& p = $1.ptr;
    bool done = false;
    if (!p) {
        $result = SWIG_Py_Void();
        done = true;
    }
    %tessrin_downcast_candidate(Zureduzad::Finance::EquityOptionQuoteTable)
    %tessrin_downcast_candidate(Zureduzad::Finance::FxForwardQuoteTable)
    %tessrin_downcast_candidate(Zureduzad::Finance::FxOptionQuoteTable)
    %tessrin_downcast_candidate(Zureduzad::Finance::QuoteTable)
}

namespace Zureduzad {
namespace Finance {

// The marker of a missing price is process-wide: cvar.OptionQuote_UNDEFINED.
// A value that is no number leaves it unchanged.
%typemap(varin, fragment=SWIG_AsVal_frag(double)) double UNDEFINED {
    double value;
    const int res = SWIG_AsVal(double)($input, &value);
    if (!SWIG_IsOK(res)) {
        SWIG_exception_fail(SWIG_ArgError(res), "in variable 'OptionQuote::UNDEFINED' of type 'double'");
    }
    $1 = value;
}
struct OptionQuote {
    static double UNDEFINED;
    OptionQuote();
    static bool isValid(double x);
    bool isValid() const;
    double midCall() const;
    double midPut() const;
    double bidCall;
    double bidPut;
    double askCall;
    double askPut;
    double strike;
};

// Tables come from the stores, the managers and saved files.
%nodefaultctor QuoteTable;
class QuoteTable : public MarketDataObject {
public:
    const std::string& getUdlId() const;
    const std::string& getIssuer() const;
    double getRefSpot() const;
    std::shared_ptr<const Zureduzad::Utilities::DataTable> getDataTable() const;
    virtual std::string getClassName() const;
};

// Currency and securitisation level cross as their texts. Tables are saved
// as JSON files through the base, which names the table's own class, and a
// loaded table comes back as the proxy of that class.
%extend QuoteTable {
    std::string getSecLevel() const { return $self->getSecLevel().toString(); }
    std::string getCurrency() const { return $self->getCurrency().toString(); }
    static void save(std::string filename, const std::shared_ptr<Zureduzad::Finance::QuoteTable>& data) {
        Zureduzad::Utilities::JsonArchive::save(filename, data);
    }
    static TessrinQuoteTablePtr load(std::string filename) {
        return TessrinQuoteTablePtr{
            tessrinLoadDeclared<Zureduzad::Finance::QuoteTable>(filename, "Zureduzad::Finance::QuoteTable")};
    }
}

%nodefaultctor EquityOptionQuoteTable;
class EquityOptionQuoteTable : public QuoteTable {
public:
    std::vector<ptime> getExpiries() const;
    virtual std::string getClassName() const;
};

%nodefaultctor FxForwardQuoteTable;
class FxForwardQuoteTable : public QuoteTable {
public:
    virtual std::string getClassName() const;
};

%nodefaultctor FxOptionQuoteTable;
class FxOptionQuoteTable : public QuoteTable {
public:
    const std::string& getConvexityType() const;
    const std::string& getDeltaType() const;
    double getSpotDeltaBoundary() const;
    virtual std::string getClassName() const;
};

%nodefaultctor BondQuoteTable;
class BondQuoteTable : public MarketDataObject {
public:
    BondQuoteTable(const std::string& objId, const ptime& refDate, const std::vector<std::string>& isins,
                   const std::vector<ptime>& quoteTimes, const std::vector<double>& bid,
                   const std::vector<double>& ask);
    virtual std::string getClassName() const;
};

}  // namespace Finance
}  // namespace Zureduzad

