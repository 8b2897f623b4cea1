#include "automation/xls/txo_text.h"

#include <algorithm>

#include "automation/cfb/little_endian.h"
#include "automation/book/limits.h"
#include "text/utf.h"

namespace veskaro::automation::xls {

namespace {
constexpr std::size_t kTextLengthAt = 10;  // after flags, rotation and six reserved bytes
constexpr std::size_t kRunBytesAt = 12;
}

bool TxoText::begin(std::span<const unsigned char> txo, bool biff8) {
    biff8_ = biff8;
    units_.clear();
    bytes_.clear();
    if (txo.size() < kRunBytesAt + 2) {
        remaining_ = runBytes_ = 0;
        return false;
    }
    // At most 65,535 characters: the text is bounded before any of it is read.
    remaining_ = cfb::le16(txo.data() + kTextLengthAt);
    // Without text no CONTINUE records follow, whatever the runs' length says.
    runBytes_ = remaining_ == 0 ? 0 : cfb::le16(txo.data() + kRunBytesAt);
    claimedNone_ = remaining_ == 0;
    return true;
}

bool TxoText::addUnclaimed(std::span<const unsigned char> piece) {
    claimedNone_ = false;
    if (biff8_ && piece.empty()) return false;
    const bool wide = biff8_ && (piece[0] & 0x01) != 0;
    const std::size_t bytes = biff8_ ? piece.size() - 1 : piece.size();
    remaining_ = static_cast<std::uint32_t>(std::min<std::size_t>(wide ? bytes / 2 : bytes, 0xFFFF));
    add(piece);
    remaining_ = 0;
    const auto printableUnit = [](char16_t c) { return c >= 0x20; };
    const auto printableByte = [](char c) { return static_cast<unsigned char>(c) >= 0x20; };
    const bool printable = std::any_of(units_.begin(), units_.end(), printableUnit) ||
                           std::any_of(bytes_.begin(), bytes_.end(), printableByte);
    if (!printable) {
        units_.clear();
        bytes_.clear();
    }
    return printable;
}

void TxoText::add(std::span<const unsigned char> piece) {
    claimedNone_ = false;
    if (remaining_ == 0) {
        runBytes_ -= static_cast<std::uint32_t>(std::min<std::size_t>(piece.size(), runBytes_));
        return;
    }
    if (!biff8_) {
        const std::size_t take = std::min<std::size_t>(remaining_, piece.size());
        bytes_.append(reinterpret_cast<const char*>(piece.data()), take);
        remaining_ -= static_cast<std::uint32_t>(take);
        return;
    }
    if (piece.empty()) return;
    const bool wide = (piece[0] & 0x01) != 0;
    const auto chars = piece.subspan(1);
    const std::size_t available = wide ? chars.size() / 2 : chars.size();
    const std::size_t take = std::min<std::size_t>(remaining_, available);
    for (std::size_t i = 0; i < take; ++i)
        units_.push_back(wide ? static_cast<char16_t>(cfb::le16(chars.data() + 2 * i)) : char16_t{chars[i]});
    remaining_ -= static_cast<std::uint32_t>(take);
}

std::string TxoText::finish(const ByteTextDecoder& decode) const {
    std::string text;
    if (biff8_) text = text::ToUtf8(units_);
    else if (!bytes_.empty() && decode)
        text = decode(std::span(reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size()));
    if (text.size() > kMaxTextBytes) text.resize(kMaxTextBytes);
    return text;
}

}  // namespace veskaro::automation::xls
