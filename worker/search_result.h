#pragma once
#include <cstdint>
#include <string>

namespace veskaro::worker {

// One hit, as recorded in the order found.
struct TsearchResult {
    std::string book;      // file name, extension included
    std::string sheet;     // empty for a file-name hit
    std::int32_t size = 0; // low 32 bits of the file size, signed
    std::string update;    // creation time, "yyyy/mm/dd hh:nn:ss", local time
    std::string path;      // folder with its trailing separator
    std::string hitwords;  // the hit-words label
};

}  // namespace veskaro::worker
