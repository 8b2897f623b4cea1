#pragma once
// Column letters of A1 references, for addresses and jump marks alike.
#include <cstdint>
#include <string>

namespace veskaro::automation {

// "A" for 1, "Z" for 26, "AA" for 27, "XFD" for 16384; empty for 0.
inline std::string ColumnLetters(std::uint32_t column) {
    std::string letters;
    while (column > 0) {
        const std::uint32_t digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

}  // namespace veskaro::automation
