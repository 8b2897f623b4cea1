// What the team indexer sends the database is made of any bytes a workbook holds:
// the text must come out as text PostgreSQL takes (so a second pass changes
// nothing), and no piece of valid text may be lost. The desktops' root map reads
// a hand-set value: any value is taken or refused, and a mapped path maps back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "team/root_map.h"
#include "team/share_indexer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::team;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = StorableText(bytes);
    if (text.size() != bytes.size() || StorableText(text) != text) {
        std::fprintf(stderr, "storable text is not stable or changed length\n");
        std::abort();
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every byte kept is the byte that was there.
        if (text[i] != bytes[i] && text[i] != '\n') std::abort();
    }
    std::vector<std::string> refused;
    const RootMap map = RootMap::Parse(std::string(bytes), &refused);
    for (const RootPair& pair : map.pairs()) {
        const std::string inside = pair.client + "x.xlsx";
        const auto server = map.toServer(inside);
        if (!server || map.toClient(*server).empty()) std::abort();
    }
    return 0;
}
