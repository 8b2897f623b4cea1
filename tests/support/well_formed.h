#pragma once
// Whether text parses as XML: the parts these fixtures patch by hand must stay
// well-formed or every reader test built on them tests the wrong thing.
#include <string>

namespace veskaro::fixtures {

bool wellFormed(const std::string& xml);

}  // namespace veskaro::fixtures
