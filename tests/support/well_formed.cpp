#include "tests/support/well_formed.h"

#include <expat.h>

namespace veskaro::fixtures {

bool wellFormed(const std::string& xml) {
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

}  // namespace veskaro::fixtures
