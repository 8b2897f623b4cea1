#pragma once
// The size of a sheet as the facade and the workbooks it writes know it.
#include <cstddef>
#include <cstdint>

namespace veskaro::automation {

inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxColumns = 16'384;
// The most UTF-16 units a cell holds.
inline constexpr std::size_t kMaxCellText = 32'767;

}  // namespace veskaro::automation
