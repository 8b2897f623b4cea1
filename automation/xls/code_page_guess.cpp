#include "automation/xls/code_page_guess.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "automation/cfb/little_endian.h"

namespace veskaro::automation::xls {

namespace {

struct Mapped {
    const char* icuName;
    std::uint16_t codePage;
};

// ICU's detector names the ISO pages where the Windows page of the same script is the
// one the texts were written in; the double-byte pages by their standard names.
constexpr std::array kMapped{
    Mapped{"windows-1250", 1250}, Mapped{"windows-1251", 1251}, Mapped{"windows-1252", 1252},
    Mapped{"windows-1253", 1253}, Mapped{"windows-1254", 1254}, Mapped{"windows-1255", 1255},
    Mapped{"windows-1256", 1256}, Mapped{"windows-1257", 1257}, Mapped{"windows-1258", 1258},
    Mapped{"ISO-8859-1", 1252},   Mapped{"ISO-8859-2", 1250},   Mapped{"ISO-8859-5", 1251},
    Mapped{"ISO-8859-6", 1256},   Mapped{"ISO-8859-7", 1253},   Mapped{"ISO-8859-8", 1255},
    Mapped{"ISO-8859-8-I", 1255}, Mapped{"ISO-8859-9", 1254},   Mapped{"Shift_JIS", 932},
    Mapped{"GB18030", 936},       Mapped{"EUC-KR", 949},        Mapped{"Big5", 950},
};

// ICU rates a match 0-100; below this its best guess is hardly better than chance,
// and the Western page (the most common by far) is the safer reading.
constexpr std::int32_t kMinConfidence = 10;
constexpr std::uint16_t kDefault = 1252;
// Latin texts the detector cannot place well (short ones, names) score a few points
// apart across the Latin pages; the Western one, by far the most common, wins
// unless another is clearly better.
constexpr std::int32_t kWesternMargin = 10;

std::uint16_t mapped(const char* icuName) {
    for (const Mapped& m : kMapped)
        if (std::strcmp(m.icuName, icuName) == 0) return m.codePage;
    return 0;
}

struct DetectorCloser {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

constexpr std::uint64_t kMaxSampleWalk = 16u << 20;

// The counted text at `at` of a record: an 8- or 16-bit count, then its bytes.
std::span<const unsigned char> countedText(std::span<const unsigned char> d, std::size_t at, bool wideCount) {
    const std::size_t countBytes = wideCount ? 2 : 1;
    if (d.size() < at + countBytes) return {};
    const std::size_t count = wideCount ? cfb::le16(d.data() + at) : d[at];
    const auto rest = d.subspan(at + countBytes);
    return rest.first(std::min(count, rest.size()));
}

std::span<const unsigned char> textOf(const BiffRecord& r, bool oldBiff) {
    switch (r.type) {
        case 0x0004: return countedText(r.data, 7, false);   // BIFF2 LABEL
        case 0x0007: return countedText(r.data, 0, false);   // BIFF2 STRING
        case 0x0204:                                         // LABEL
        case 0x00D6: return countedText(r.data, 6, true);    // RSTRING
        case 0x0207: return countedText(r.data, 0, true);    // STRING
        case 0x0085: return countedText(r.data, oldBiff ? 0 : 6, false);  // sheet name
        case 0x008F: return oldBiff ? countedText(r.data, 4, false) : std::span<const unsigned char>{};
        default: return {};
    }
}

}  // namespace

TextSample sampleStreamTexts(const WorkbookStream& stream, bool oldBiff) {
    TextSample sample;
    RecordStream records(stream.first(kMaxSampleWalk), 0);
    while (!sample.full()) {
        auto r = records.next();
        if (!r || !r.value()) break;
        sample.add(textOf(*r.value(), oldBiff));
    }
    return sample;
}

void TextSample::add(std::span<const unsigned char> text) {
    if (text.empty() || full()) return;
    const auto taken = text.first(std::min(text.size(), kMaxBytes - bytes_.size()));
    if (!bytes_.empty()) bytes_.push_back(' ');
    bytes_.insert(bytes_.end(), taken.begin(), taken.end());
    ascii_ = ascii_ && std::all_of(taken.begin(), taken.end(), [](unsigned char c) { return c < 0x80; });
}

std::uint16_t guessCodePage(const TextSample& sample) {
    if (sample.ascii()) return kDefault;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    if (U_FAILURE(status)) return kDefault;
    const auto bytes = sample.bytes();
    ucsdet_setText(detector.get(), reinterpret_cast<const char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()),
                   &status);
    std::int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status) || !matches) return kDefault;
    // Matches come best first; the first of a candidate page decides, as long as ICU
    // is sure enough of it and the Western page is not about as likely.
    std::uint16_t best = 0;
    std::int32_t bestConfidence = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        UErrorCode matchStatus = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &matchStatus);
        const std::int32_t confidence = ucsdet_getConfidence(matches[i], &matchStatus);
        if (U_FAILURE(matchStatus) || !name) continue;
        if (confidence < kMinConfidence || (best && confidence < bestConfidence - kWesternMargin)) break;
        const std::uint16_t page = mapped(name);
        if (!page) continue;
        if (page == kDefault) return kDefault;
        if (!best) {
            best = page;
            bestConfidence = confidence;
        }
    }
    return best ? best : kDefault;
}

}  // namespace veskaro::automation::xls
