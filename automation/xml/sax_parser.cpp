#include "automation/xml/sax_parser.h"

#include <expat.h>

namespace veskaro::automation::xml {

struct SaxParser::Impl {
    XML_Parser parser = nullptr;
    SaxHandler* handler = nullptr;
    bool refusedDtd = false;

    static void onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        auto* impl = static_cast<Impl*>(self);
        impl->handler->startElement(localName(name), Attributes(attributes));
        impl->stopIfAsked();
    }
    static void onEnd(void* self, const XML_Char* name) {
        auto* impl = static_cast<Impl*>(self);
        impl->handler->endElement(localName(name));
        impl->stopIfAsked();
    }
    static void onText(void* self, const XML_Char* text, int length) {
        static_cast<Impl*>(self)->handler->characters(std::string_view(text, static_cast<std::size_t>(length)));
    }
    static void onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* impl = static_cast<Impl*>(self);
        impl->refusedDtd = true;
        XML_StopParser(impl->parser, XML_FALSE);
    }
    void stopIfAsked() {
        if (handler->stopRequested) XML_StopParser(parser, XML_FALSE);
    }

    void reset(SaxHandler& h) {
        XML_ParserReset(parser, "UTF-8");
        handler = &h;
        refusedDtd = false;
        h.stopRequested = false;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, onStart, onEnd);
        XML_SetCharacterDataHandler(parser, onText);
        XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    }

    // Feeds one chunk; false when parsing must end (error, refusal or a handler's stop).
    bool feed(std::string_view chunk, bool last, std::string_view part, std::uint64_t offset, ReadError& error,
              bool& failed) {
        if (XML_Parse(parser, chunk.data(), static_cast<int>(chunk.size()), last ? XML_TRUE : XML_FALSE) ==
            XML_STATUS_OK)
            return true;
        if (handler->stopRequested && !refusedDtd) return false;
        failed = true;
        if (refusedDtd) {
            error = readError(std::string(part), offset, "XML without a document type declaration");
        } else {
            const auto at = static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser));
            error = readError(std::string(part), at,
                              std::string("well-formed XML (") + XML_ErrorString(XML_GetErrorCode(parser)) + ")");
        }
        return false;
    }
};

SaxParser::SaxParser() : impl_(std::make_unique<Impl>()) {
    impl_->parser = XML_ParserCreate("UTF-8");
}

SaxParser::~SaxParser() {
    if (impl_->parser) XML_ParserFree(impl_->parser);
}

Result<void> SaxParser::parseString(std::string_view xml, SaxHandler& handler, std::string_view partName) {
    impl_->reset(handler);
    ReadError error;
    bool failed = false;
    // expat takes int lengths: feed large texts in slices.
    constexpr std::size_t kSlice = 1u << 30;
    std::uint64_t offset = 0;
    do {
        const std::string_view slice = xml.substr(offset, kSlice);
        const bool last = offset + slice.size() >= xml.size();
        if (!impl_->feed(slice, last, partName, offset, error, failed)) break;
        offset += slice.size();
    } while (offset < xml.size());
    if (failed) return error;
    return {};
}

Result<void> SaxParser::parse(std::string_view partName, const ByteSource& source, SaxHandler& handler) {
    impl_->reset(handler);
    ReadError error;
    bool failed = false;
    bool ended = false;
    std::uint64_t offset = 0;
    auto status = source([&](std::string_view chunk) {
        const bool go = impl_->feed(chunk, false, partName, offset, error, failed);
        offset += chunk.size();
        ended = !go;
        return go;
    });
    if (failed) return error;
    if (!status) return status;
    if (!ended) impl_->feed({}, true, partName, offset, error, failed);
    if (failed) return error;
    return {};
}

}  // namespace veskaro::automation::xml
