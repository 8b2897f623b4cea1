#pragma once
// The code page of a legacy workbook that does not state one, guessed from its own
// 8-bit texts: the user's choice when there is one, else what the texts look like.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "automation/book/open_options.h"
#include "automation/xls/record_stream.h"

namespace veskaro::automation::xls {

// A bounded sample of a workbook's 8-bit texts. The first 64 KiB of text tell a code
// page apart as well as the whole, and keep the guess cheap however large the file.
class TextSample {
public:
    static constexpr std::size_t kMaxBytes = 64u << 10;

    // Adds the text, cut at the bound; texts are kept apart by a blank, so words of
    // two texts do not run together.
    void add(std::span<const unsigned char> text);
    bool full() const { return bytes_.size() >= kMaxBytes; }
    // No byte above 0x7F: every candidate page reads it alike.
    bool ascii() const { return ascii_; }
    std::span<const unsigned char> bytes() const { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
    bool ascii_ = true;
};

// The code page the sample reads best in, among kLegacyCodePages;
// 1252 for text all ASCII, or when no candidate is likely enough.
std::uint16_t guessCodePage(const TextSample& sample);

// The 8-bit texts of a workbook stream in record order: sheet names, labels and
// formulas' string results, up to the sample's bound. `oldBiff` for BIFF2-4 streams,
// whose sheet-name records are laid out otherwise. The walk reads no further than the
// first 16 MiB of records: text that far in adds little to what came before.
TextSample sampleStreamTexts(const WorkbookStream& stream, bool oldBiff);

// The code page to read 8-bit text in: the user's `choice` when it is one, else the
// guess from the sample.
template <class CollectSample>
std::uint16_t legacyCodePage(std::uint16_t choice, CollectSample&& collect) {
    if (isLegacyCodePageChoice(choice)) return choice;
    const TextSample sample = collect();
    return guessCodePage(sample);
}

}  // namespace veskaro::automation::xls
