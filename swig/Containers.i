// Standard containers that cross the boundary. Parameters take a proxy or any
// Python sequence (a dict for a map); vectors returned by value come back as tuples.
%template(vectorInt) std::vector<int>;
%template(vectorDouble) std::vector<double>;
%template(vectorVectorDouble) std::vector<std::vector<double> >;
%template(vectorString) std::vector<std::string>;
%template(vectorBool) std::vector<bool>;
%template(vectorPTime) std::vector<ptime>;
%template(vectorVectorPTime) std::vector<std::vector<ptime> >;
%template(mapStringDouble) std::map<std::string, double>;
%template(setGregDate) std::set<boost::gregorian::date>;
