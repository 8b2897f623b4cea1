#pragma once
// The record types the reader looks at, as numbered in the binary file format.
#include <cstdint>

namespace veskaro::automation::xlsb::rt {

// Sheet parts (worksheets, macro sheets, dialog sheets).
inline constexpr std::uint32_t kRowHdr = 0x0000;
inline constexpr std::uint32_t kCellBlank = 0x0001;
inline constexpr std::uint32_t kCellRk = 0x0002;
inline constexpr std::uint32_t kCellError = 0x0003;
inline constexpr std::uint32_t kCellBool = 0x0004;
inline constexpr std::uint32_t kCellReal = 0x0005;
inline constexpr std::uint32_t kCellSt = 0x0006;
inline constexpr std::uint32_t kCellIsst = 0x0007;
inline constexpr std::uint32_t kFmlaString = 0x0008;
inline constexpr std::uint32_t kFmlaNum = 0x0009;
inline constexpr std::uint32_t kFmlaBool = 0x000A;
inline constexpr std::uint32_t kFmlaError = 0x000B;
inline constexpr std::uint32_t kCellRString = 0x003E;
inline constexpr std::uint32_t kBeginSheetData = 0x0091;
inline constexpr std::uint32_t kEndSheetData = 0x0092;

// The shared-strings part.
inline constexpr std::uint32_t kSstItem = 0x0013;
inline constexpr std::uint32_t kBeginSst = 0x009F;
inline constexpr std::uint32_t kEndSst = 0x00A0;

// The workbook part.
inline constexpr std::uint32_t kEndBundleShs = 0x0090;
inline constexpr std::uint32_t kWbProp = 0x0099;
inline constexpr std::uint32_t kBundleSh = 0x009C;

// The styles part.
inline constexpr std::uint32_t kFmt = 0x002C;
inline constexpr std::uint32_t kXf = 0x002F;
inline constexpr std::uint32_t kBeginCellXfs = 0x0269;
inline constexpr std::uint32_t kEndCellXfs = 0x026A;

// Comments parts.
inline constexpr std::uint32_t kEndCommentList = 0x027A;
inline constexpr std::uint32_t kBeginComment = 0x027B;
inline constexpr std::uint32_t kEndComment = 0x027C;
inline constexpr std::uint32_t kCommentText = 0x027D;

}  // namespace veskaro::automation::xlsb::rt
