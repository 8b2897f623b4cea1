#pragma once
// A streaming XML reader over expat that hands elements to a handler by local name
// (the prefix is dropped), so transitional, strict and oddly prefixed packages read
// alike. Documents with a DTD are refused: OOXML never has one, and entity
// declarations are how "billion laughs" files blow up.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "automation/book/read_error.h"
#include "automation/xml/byte_source.h"

namespace veskaro::automation::xml {

// Local part of a qualified name ("x:c" -> "c").
inline std::string_view localName(std::string_view qname) {
    const auto colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

class Attributes {
public:
    explicit Attributes(const char** raw) : raw_(raw) {}
    // The value of the first attribute whose local name is `name`.
    std::string_view get(std::string_view name) const {
        for (const char** a = raw_; a && *a; a += 2)
            if (localName(*a) == name) return a[1];
        return {};
    }
    bool has(std::string_view name) const {
        for (const char** a = raw_; a && *a; a += 2)
            if (localName(*a) == name) return true;
        return false;
    }

private:
    const char** raw_;
};

class SaxHandler {
public:
    virtual ~SaxHandler() = default;
    virtual void startElement(std::string_view local, const Attributes& attributes) = 0;
    virtual void endElement(std::string_view local) = 0;
    virtual void characters(std::string_view text) = 0;
    // Set by a handler that has what it needs: parsing ends without an error.
    bool stopRequested = false;
};

class SaxParser {
public:
    SaxParser();
    ~SaxParser();
    SaxParser(const SaxParser&) = delete;
    SaxParser& operator=(const SaxParser&) = delete;

    Result<void> parseString(std::string_view xml, SaxHandler& handler, std::string_view partName);
    // The document `source` gives, named `partName` in errors.
    Result<void> parse(std::string_view partName, const ByteSource& source, SaxHandler& handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veskaro::automation::xml
