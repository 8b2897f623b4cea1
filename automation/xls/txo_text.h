#pragma once
// The text of a TXO record, gathered from the CONTINUE records after it: BIFF8
// pieces each open with a flag byte (8-bit or UTF-16LE characters); BIFF5/7 gives
// code-page bytes. The CONTINUE records past the text hold formatting runs.
#include <cstdint>
#include <span>
#include <string>

#include "automation/xls/sheet_objects.h"

namespace veskaro::automation::xls {

class TxoText {
public:
    // `txo` is the TXO record's own payload; false when it is too short to be one.
    bool begin(std::span<const unsigned char> txo, bool biff8);
    // Whether the text still lacks CONTINUE records.
    bool wantsText() const { return remaining_ > 0; }
    // Whether its formatting runs do.
    bool wantsRuns() const { return runBytes_ > 0; }
    // One CONTINUE record after the TXO: text first, then runs, which are skipped.
    void add(std::span<const unsigned char> piece);
    // Whether the TXO said it has no text while no CONTINUE record has come yet.
    bool claimedNone() const { return claimedNone_; }
    // A CONTINUE record after a TXO that claimed no text: the text the record holds,
    // all of it, as the count that should have said how much is missing. False, and
    // nothing taken, when the record holds no printable character: formatting runs
    // some writers give a TXO without text.
    bool addUnclaimed(std::span<const unsigned char> piece);
    // The text so far in UTF-8.
    std::string finish(const ByteTextDecoder& decode) const;

private:
    bool biff8_ = true;
    std::uint32_t remaining_ = 0;  // characters (BIFF8) or bytes (BIFF5/7) still to come
    std::uint32_t runBytes_ = 0;   // of formatting runs still to come
    bool claimedNone_ = false;
    std::u16string units_;
    std::string bytes_;
};

}  // namespace veskaro::automation::xls
