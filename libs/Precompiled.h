// Heavy third-party headers shared by most translation units of the library.
#pragma once

// cereal's JSON archive must come before any other rapidjson header so that
// rapidjson assertions are turned into cereal exceptions.
#include <cereal/archives/json.hpp>
#include <cereal/archives/binary.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/base_class.hpp>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/format.hpp>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
