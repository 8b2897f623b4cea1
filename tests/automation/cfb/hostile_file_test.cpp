// Damaged and hostile compound files must end in a ReadError naming the broken
// part, never a crash, a hang or an allocation sized by a forged field.
#include <gtest/gtest.h>

#include <functional>

#include "automation/cfb/compound_file.h"
#include "tests/automation/cfb/cfb_writer.h"

namespace veskaro::automation::cfb {
namespace {

using writer::Image;
using writer::Node;
using writer::patternBytes;

constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;

enum class Base { Small3, Small4, Difat };

// "Small" and "Other" live in the mini stream, "Big" in regular sectors.
Image baseImage(Base base) {
    if (base == Base::Difat)
        return writer::writeCompound(
            {Node::stream("Huge", patternBytes(14200 * 512, 1)), Node::stream("Small", patternBytes(100, 2))});
    return writer::writeCompound({Node::stream("Small", patternBytes(100, 1)),
                                  Node::stream("Other", patternBytes(3000, 2)),
                                  Node::stream("Big", patternBytes(5000, 3))},
                                 {base == Base::Small3 ? 3 : 4, true});
}

const Image& cachedImage(Base base) {
    static std::map<Base, Image> cache;
    auto it = cache.find(base);
    if (it == cache.end()) it = cache.emplace(base, baseImage(base)).first;
    return it->second;
}

std::uint64_t entryField(const Image& img, const std::string& path, std::size_t field) {
    return img.dirEntryOffset(path.empty() ? 0 : img.ids.at(path)) + field;
}

struct Hostile {
    const char* what;
    Base base;
    std::function<void(Image&)> damage;
    std::string failingPart;
    std::string stream;  // empty: opening itself must fail
};

const std::vector<Hostile>& hostileCases() {
    static const std::vector<Hostile> cases = {
        {"truncated header", Base::Small3, [](Image& i) { i.bytes.resize(300); }, "header", ""},
        {"empty file", Base::Small3, [](Image& i) { i.bytes.clear(); }, "header", ""},
        {"wrong signature", Base::Small3, [](Image& i) { i.bytes[7] = 0; }, "header", ""},
        {"version 3 with 4096-byte sectors", Base::Small3, [](Image& i) { i.put16(30, 12); }, "header", ""},
        {"version 4 with 512-byte sectors", Base::Small3, [](Image& i) { i.put16(26, 4); }, "header", ""},
        {"mini cutoff other than 4096", Base::Small3, [](Image& i) { i.put32(56, 8192); }, "header", ""},
        {"FAT sector count beyond the file", Base::Small3, [](Image& i) { i.put32(44, 0x7FFFFFFF); }, "header", ""},
        {"FAT sector beyond end of file", Base::Small3, [](Image& i) { i.put32(76, 100000); }, "DIFAT", ""},
        {"directory sector beyond end of file", Base::Small3, [](Image& i) { i.put32(48, 100000); }, "directory", ""},
        {"no directory sector", Base::Small3, [](Image& i) { i.put32(48, kEnd); }, "header", ""},
        {"directory chain loops", Base::Small3,
         [](Image& i) { i.put32(i.fatEntryOffset(i.dirSectors.back()), i.dirSectors.front()); }, "directory", ""},
        {"directory chain runs into a free sector", Base::Small3,
         [](Image& i) { i.put32(i.fatEntryOffset(i.dirSectors.back()), kFree); }, "directory", ""},
        {"directory tree cycle", Base::Small3,
         [](Image& i) {
             const std::uint32_t top = i.get32(entryField(i, "", 76));
             i.put32(i.dirEntryOffset(top) + 68, top);
         },
         "directory", ""},
        {"directory tree cycle back to the root", Base::Small3,
         [](Image& i) { i.put32(entryField(i, "Big", 72), 0); }, "directory", ""},
        {"child id out of range", Base::Small3, [](Image& i) { i.put32(entryField(i, "", 76), 5000); }, "directory", ""},
        {"tree reaches an entry of unknown type", Base::Small3, [](Image& i) { i.bytes[entryField(i, "Big", 66)] = 7; },
         "directory", ""},
        {"tree reaches a second root", Base::Small3, [](Image& i) { i.bytes[entryField(i, "Big", 66)] = 5; },
         "directory", ""},
        {"entry 0 is not the root", Base::Small3, [](Image& i) { i.bytes[entryField(i, "", 66)] = 1; }, "directory", ""},
        {"DIFAT chain loops", Base::Difat,
         [](Image& i) {
             // Ask for more FAT sectors than one DIFAT sector lists, and link it to itself.
             // The file grows to need that many, and each listed FAT sector is distinct,
             // so only the loop is left to find.
             const std::uint32_t d = i.difatSectors.front();
             i.bytes.resize(std::size_t{31000} * 512);
             for (std::uint32_t j = 1; j < 127; ++j) i.put32(i.sectorOffset(d) + 4 * j, 20000 + j);
             i.put32(i.sectorOffset(d) + 508, d);
             i.put32(44, 109 + 127 + 1);
         },
         "DIFAT", ""},
        {"a FAT sector listed twice in the header", Base::Difat, [](Image& i) { i.put32(80, i.get32(76)); },
         "DIFAT", ""},
        {"a FAT sector listed twice in a DIFAT sector", Base::Difat,
         [](Image& i) { i.put32(i.sectorOffset(i.difatSectors.front()), i.get32(76)); }, "DIFAT", ""},
        {"DIFAT sector beyond end of file", Base::Difat, [](Image& i) { i.put32(68, 10000000); }, "DIFAT", ""},
        {"DIFAT chain missing", Base::Difat, [](Image& i) { i.put32(68, kEnd); }, "DIFAT", ""},
        {"regular chain loops", Base::Small3,
         [](Image& i) { i.put32(i.fatEntryOffset(i.chains.at("Big")[1]), i.chains.at("Big")[0]); }, "Big", "Big"},
        {"regular chain runs into a free sector", Base::Small3,
         [](Image& i) { i.put32(i.fatEntryOffset(i.chains.at("Big")[0]), kFree); }, "Big", "Big"},
        {"regular stream starts beyond end of file", Base::Small3,
         [](Image& i) { i.put32(entryField(i, "Big", 116), 100000); }, "Big", "Big"},
        {"huge declared size, version 3", Base::Small3,
         [](Image& i) { i.put32(entryField(i, "Big", 120), 0xFFFFFFF0); }, "Big", "Big"},
        {"huge declared size, version 4", Base::Small4,
         [](Image& i) { i.put32(entryField(i, "Big", 124), 1); }, "Big", "Big"},
        {"stream data cut off by end of file", Base::Small3,
         [](Image& i) { i.bytes.resize(i.sectorOffset(i.chains.at("Big").back()) + 10); }, "Big", "Big"},
        {"mini chain loops", Base::Small3,
         [](Image& i) { i.put32(i.miniFatEntryOffset(i.chains.at("Other")[5]), i.chains.at("Other")[2]); },
         "Other", "Other"},
        {"mini stream starts beyond the mini stream", Base::Small3,
         [](Image& i) { i.put32(entryField(i, "Small", 116), 100000); }, "Small", "Small"},
        {"mini FAT chain loops", Base::Small3,
         [](Image& i) { i.put32(i.fatEntryOffset(i.miniFatSectors[0]), i.miniFatSectors[0]); }, "mini FAT", "Small"},
        {"mini stream chain beyond end of file", Base::Small3,
         [](Image& i) { i.put32(entryField(i, "", 116), 100000); }, "mini stream", "Small"},
        {"mini stream larger than the file", Base::Small3,
         [](Image& i) { i.put32(entryField(i, "", 120), 0x7FFFFFFF); }, "mini stream", "Other"},
    };
    return cases;
}

TEST(HostileCompoundFile, EachDamageGivesAnErrorNamingThePart) {
    for (const Hostile& h : hostileCases()) {
        SCOPED_TRACE(h.what);
        Image img = cachedImage(h.base);
        h.damage(img);
        auto file = CompoundFile::openBytes(img.bytes);
        if (h.stream.empty()) {
            ASSERT_FALSE(file) << "opened";
            EXPECT_EQ(file.error().part, h.failingPart) << file.error().describe();
            continue;
        }
        ASSERT_TRUE(file) << file.error().describe();
        const DirEntry* e = file->findRootStream(h.stream);
        ASSERT_NE(e, nullptr);
        auto data = file->readStream(*e, std::size_t{1} << 40);
        ASSERT_FALSE(data) << "read " << data.value().size() << " bytes";
        EXPECT_EQ(data.error().part, h.failingPart) << data.error().describe();
    }
}

// Seen in the wild: a file cut short after its writer listed FAT sectors for the
// sectors it had planned. Those map nothing inside the file and are not read.
TEST(HostileCompoundFile, FatSectorsPastWhatTheSizeNeedsAreLeftUnread) {
    Image img = cachedImage(Base::Small3);
    ASSERT_EQ(img.fatSectors.size(), 1u);
    img.put32(44, 3);
    img.put32(80, 0x7FFFFFF0);
    img.put32(84, 0x7FFFFFF0);
    auto file = CompoundFile::openBytes(img.bytes);
    ASSERT_TRUE(file) << file.error().describe();
    auto data = file->readStream(*file->findRootStream("Big"), 1 << 20);
    ASSERT_TRUE(data) << data.error().describe();
    EXPECT_EQ(data.value(), patternBytes(5000, 3));
}

// Seen in the wild: a sibling link into a freed slot full of junk. The slot and its
// junk links are ignored; the rest of the tree stays usable.
TEST(HostileCompoundFile, LinkToAnUnusedSlotCountsAsNoLink) {
    Image img = cachedImage(Base::Small4);
    const std::uint32_t unused = static_cast<std::uint32_t>(img.ids.size()) + 2;
    img.put32(entryField(img, "Big", 68), unused);
    img.put32(img.dirEntryOffset(unused) + 68, 0);  // junk that would loop back to the root
    img.put32(img.dirEntryOffset(unused) + 76, 9999);
    auto file = CompoundFile::openBytes(img.bytes);
    ASSERT_TRUE(file) << file.error().describe();
    EXPECT_EQ(file->children(0).size(), 3u);
    EXPECT_NE(file->findRootStream("Other"), nullptr);
}

// A broken mini stream spoils only the small streams.
TEST(HostileCompoundFile, BrokenMiniStreamLeavesRegularStreamsReadable) {
    Image img = cachedImage(Base::Small3);
    img.put32(entryField(img, "", 116), 100000);
    auto file = CompoundFile::openBytes(img.bytes);
    ASSERT_TRUE(file) << file.error().describe();
    auto big = file->readStream(*file->findRootStream("Big"), 1 << 20);
    ASSERT_TRUE(big) << big.error().describe();
    EXPECT_EQ(big.value(), patternBytes(5000, 3));
}

// Opens the file and reads every stream; whatever happens must be a value.
void openAndReadAll(const std::vector<unsigned char>& bytes) {
    auto file = CompoundFile::openBytes(bytes);
    if (!file) {
        EXPECT_FALSE(file.error().part.empty());
        EXPECT_FALSE(file.error().expected.empty());
        return;
    }
    for (const DirEntry& e : file->entries()) {
        if (e.type != 2 && e.type != 5) continue;
        auto data = file->readStream(e, 1 << 20);
        if (data) EXPECT_LE(data.value().size(), e.size) << e.name;
        else EXPECT_FALSE(data.error().expected.empty());
    }
}

// Every word of the header, FAT, directory and mini FAT set to each boundary value.
TEST(HostileCompoundFile, EveryStructuralWordSurvivesBoundaryValues) {
    const std::uint32_t values[] = {0, 1, 2, 0x7F, 0xFFFFFFFA, 0xFFFFFFFC, 0xFFFFFFFD, kEnd, kFree, 0x7FFFFFFF};
    for (Base base : {Base::Small3, Base::Small4}) {
        const Image& img = cachedImage(base);
        std::vector<std::uint64_t> words;
        for (std::uint64_t at = 0; at < 512; at += 4) words.push_back(at);
        for (const auto* sectors : {&img.fatSectors, &img.dirSectors, &img.miniFatSectors})
            for (std::uint32_t s : *sectors)
                for (std::uint64_t k = 0; k < std::min<std::uint32_t>(img.sectorSize, 1024); k += 4)
                    words.push_back(img.sectorOffset(s) + k);
        for (std::uint64_t at : words)
            for (std::uint32_t v : values) {
                Image damaged = img;
                damaged.put32(at, v);
                openAndReadAll(damaged.bytes);
            }
    }
}

TEST(HostileCompoundFile, EveryTruncationSurvives) {
    for (Base base : {Base::Small3, Base::Small4}) {
        const Image& img = cachedImage(base);
        for (std::size_t size = 0; size < img.bytes.size(); size += 61)
            openAndReadAll(std::vector<unsigned char>(img.bytes.begin(), img.bytes.begin() + size));
    }
}

}  // namespace
}  // namespace veskaro::automation::cfb

namespace veskaro::automation::cfb {
namespace {

// A file as a sparse one reads: the image's bytes, then zeros up to a large apparent
// size, none of it held in memory.
class SparseSource final : public ByteSource {
public:
    SparseSource(std::vector<unsigned char> head, std::uint64_t size) : head_(std::move(head)), size_(size) {}
    std::uint64_t size() const override { return size_; }
    std::size_t read(std::uint64_t offset, unsigned char* dst, std::size_t n) const override {
        if (offset >= size_) return 0;
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
        std::fill(dst, dst + n, 0);
        if (offset < head_.size()) {
            const std::size_t have = std::min<std::size_t>(n, head_.size() - static_cast<std::size_t>(offset));
            std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(offset), have, dst);
        }
        return n;
    }

private:
    std::vector<unsigned char> head_;
    std::uint64_t size_;
};

constexpr std::uint64_t kSparseSize = 2ull << 30;

TEST(SparseCompoundFile, FatListsAreBoundedByTheFilesSizeAndRefuseRepeats) {
    struct Case {
        const char* what;
        std::function<void(Image&)> damage;
        std::string part;
        std::string expected;
    };
    const std::uint32_t sectors = static_cast<std::uint32_t>(kSparseSize / 512 - 1);
    const std::vector<Case> cases = {
        {"one FAT sector repeated as often as the header allows",
         [&](Image& i) {
             i.put32(44, sectors / 128);
             for (std::uint32_t k = 1; k < 109; ++k) i.put32(76 + 4 * k, i.get32(76));
         },
         "DIFAT", "a FAT sector listed once"},
        // Only the FAT sectors the size needs are read: the header's free slots end it
        // at once, as the rest are not looked for past them.
        {"four million FAT sectors", [](Image& i) { i.put32(44, 4'000'000); }, "DIFAT", "a FAT sector inside the file"},
        {"more FAT sectors than sectors", [&](Image& i) { i.put32(44, sectors + 1); }, "header", "FAT sectors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img = cachedImage(Base::Small3);
        c.damage(img);
        auto file = CompoundFile::open(std::make_shared<SparseSource>(img.bytes, kSparseSize));
        ASSERT_FALSE(file);
        EXPECT_EQ(file.error().part, c.part);
        EXPECT_NE(file.error().expected.find(c.expected), std::string::npos) << file.error().describe();
    }
}

// FAT sectors in the zeros map every sector there to sector 0: a stream declared
// nearly as large as the file and started there must end at the first loop.
TEST(SparseCompoundFile, HugeStreamThroughZeroedFatEndsAtTheLoop) {
    Image img = cachedImage(Base::Small3);
    const std::uint32_t fatSectors = 109;
    img.put32(44, fatSectors);
    for (std::uint32_t k = 1; k < fatSectors; ++k) img.put32(76 + 4 * k, 1'000'000 + k);
    img.put32(entryField(img, "Big", 116), 5000);
    img.put32(entryField(img, "Big", 120), 0xF0000000);
    auto file = CompoundFile::open(std::make_shared<SparseSource>(img.bytes, kSparseSize));
    ASSERT_TRUE(file) << file.error().describe();
    auto data = file->readStream(*file->findRootStream("Big"), std::size_t{1} << 40);
    if (data) EXPECT_LT(data.value().size(), 1u << 20);
    else EXPECT_EQ(data.error().part, "Big");
}

}  // namespace
}  // namespace veskaro::automation::cfb
