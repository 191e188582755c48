// Row form of a dense matrix, through which matrix members are persisted.
#pragma once

#include <vector>

#include <boost/numeric/ublas/matrix.hpp>

namespace Zureduzad {

void toVecVec(std::vector<std::vector<double>>& rows, const boost::numeric::ublas::matrix<double>& m);
// Columns from the first row; a row of another length is rejected.
void fromVecVec(boost::numeric::ublas::matrix<double>& m, std::vector<std::vector<double>>& rows);

}  // namespace Zureduzad
