// Reading compound files written in code: stream contents across the mini/regular
// boundary, both sector sizes, scattered sectors, names, and file-backed access.
#include "automation/cfb/compound_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tests/automation/cfb/cfb_writer.h"

namespace veskaro::automation::cfb {
namespace {

using writer::Image;
using writer::Node;
using writer::patternBytes;

// Sizes on both sides of the 64-byte mini sector, the 4096-byte cutoff and a sector.
const std::vector<std::size_t> kSizes = {0, 1, 63, 64, 65, 511, 512, 4095, 4096, 4097, 10000, 70000};

std::string nameFor(std::size_t size) { return "Stream" + std::to_string(size); }

std::vector<Node> sampleTree() {
    std::vector<Node> nodes;
    for (std::size_t i = 0; i < kSizes.size(); ++i)
        nodes.push_back(Node::stream(nameFor(kSizes[i]), patternBytes(kSizes[i], static_cast<unsigned>(i))));
    nodes.push_back(Node::folder("Folder", {Node::stream("Inner", patternBytes(300, 100)),
                                            Node::stream("InnerBig", patternBytes(5000, 101))}));
    return nodes;
}

CompoundFile openImage(const Image& img) {
    auto file = CompoundFile::openBytes(img.bytes);
    if (!file) ADD_FAILURE() << file.error().describe();
    return std::move(file.value());
}

std::string writeTemp(const Image& img, const std::string& name) {
    const auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(img.bytes.data()), static_cast<std::streamsize>(img.bytes.size()));
    return path.string();
}

struct Layout {
    int version;
    bool interleave;
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << "version " << l.version << (l.interleave ? ", scattered" : ", contiguous");
}

class RoundTrip : public ::testing::TestWithParam<Layout> {};

TEST_P(RoundTrip, EveryStreamReadsBackExactly) {
    const Image img = writer::writeCompound(sampleTree(), {GetParam().version, GetParam().interleave});
    const CompoundFile file = openImage(img);
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        SCOPED_TRACE(nameFor(kSizes[i]));
        const DirEntry* e = file.findRootStream(nameFor(kSizes[i]));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->size, kSizes[i]);
        auto data = file.readStream(*e, 1 << 20);
        ASSERT_TRUE(data) << data.error().describe();
        EXPECT_EQ(data.value(), patternBytes(kSizes[i], static_cast<unsigned>(i)));
    }
}

TEST_P(RoundTrip, NestedStreamsAreChildrenOfTheirStorageOnly) {
    const Image img = writer::writeCompound(sampleTree(), {GetParam().version, GetParam().interleave});
    const CompoundFile file = openImage(img);
    EXPECT_EQ(file.findRootStream("Inner"), nullptr);
    EXPECT_EQ(file.findRootStream("Folder"), nullptr) << "a storage is not a stream";
    EXPECT_EQ(file.children(0).size(), kSizes.size() + 1);

    std::vector<std::string> names;
    for (std::uint32_t id : file.children(img.ids.at("Folder"))) names.push_back(file.entries()[id].name);
    EXPECT_EQ(names, (std::vector<std::string>{"Inner", "InnerBig"}));
    auto inner = file.readStream(file.entries()[img.ids.at("Folder/InnerBig")], 1 << 20);
    ASSERT_TRUE(inner) << inner.error().describe();
    EXPECT_EQ(inner.value(), patternBytes(5000, 101));
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoundTrip,
                         ::testing::Values(Layout{3, false}, Layout{3, true}, Layout{4, false}, Layout{4, true}),
                         [](const auto& info) {
                             return "v" + std::to_string(info.param.version) +
                                    (info.param.interleave ? "Scattered" : "Contiguous");
                         });

TEST(CompoundFileNames, DecodeToUtf8AndMatchAsciiCaseInsensitively) {
    const std::vector<std::string> names = {"\x05SummaryInformation", "Donn\xC3\xA9" "es", "\xF0\x9D\x84\x9E clef",
                                            "Workbook"};
    std::vector<Node> nodes;
    for (const auto& n : names) nodes.push_back(Node::stream(n, patternBytes(10, 1)));
    const CompoundFile file = openImage(writer::writeCompound(nodes));
    for (const auto& n : names) EXPECT_NE(file.findRootStream(n), nullptr) << n;
    const DirEntry* wb = file.findRootStream("WORKBOOK");
    ASSERT_NE(wb, nullptr);
    EXPECT_EQ(wb->name, "Workbook");
    EXPECT_EQ(file.findRootStream("Workboo"), nullptr);
    EXPECT_EQ(file.findRootStream("Workbooks"), nullptr);
}

TEST(CompoundFileSource, FileAndBytesReadTheSame) {
    const Image img = writer::writeCompound(sampleTree(), {4, true});
    const std::string path = writeTemp(img, "cfb-source");
    auto fromFile = CompoundFile::openFile(path);
    ASSERT_TRUE(fromFile) << fromFile.error().describe();
    const CompoundFile fromBytes = openImage(img);
    for (std::size_t size : kSizes) {
        auto a = fromFile->readStream(*fromFile->findRootStream(nameFor(size)), 1 << 20);
        auto b = fromBytes.readStream(*fromBytes.findRootStream(nameFor(size)), 1 << 20);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a.value(), b.value()) << size;
    }
    std::filesystem::remove(path);

    auto missing = CompoundFile::openFile(path);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().part, "file");
}

// More than 109 FAT sectors: the rest are listed in DIFAT sectors.
const Image& difatImage() {
    static const Image img = writer::writeCompound(
        {Node::stream("Huge", patternBytes(14200 * 512, 7)), Node::stream("Small", patternBytes(200, 8))});
    return img;
}

TEST(CompoundFileDifat, FatSectorsListedBeyondTheHeaderAreUsed) {
    const Image& img = difatImage();
    ASSERT_GT(img.fatSectors.size(), 109u);
    ASSERT_EQ(img.difatSectors.size(), 1u);
    const CompoundFile file = openImage(img);
    auto huge = file.readStream(*file.findRootStream("Huge"), 64 << 20);
    ASSERT_TRUE(huge) << huge.error().describe();
    EXPECT_TRUE(huge.value() == patternBytes(14200 * 512, 7));
    auto small = file.readStream(*file.findRootStream("Small"), 64 << 20);
    ASSERT_TRUE(small);
    EXPECT_EQ(small.value(), patternBytes(200, 8));
}

TEST(CompoundFileLimits, LastSectorMayStopAtTheStreamsEnd) {
    Image img = writer::writeCompound({Node::stream("Tail", patternBytes(5000, 3))});
    const std::uint64_t end = img.sectorOffset(img.chains.at("Tail").back()) + 5000 % 512;
    ASSERT_LT(end, img.bytes.size());

    img.bytes.resize(end);
    const CompoundFile whole = openImage(img);
    auto data = whole.readStream(*whole.findRootStream("Tail"), 1 << 20);
    ASSERT_TRUE(data) << data.error().describe();
    EXPECT_EQ(data.value(), patternBytes(5000, 3));

    img.bytes.resize(end - 1);
    const CompoundFile cut = openImage(img);
    auto short_ = cut.readStream(*cut.findRootStream("Tail"), 1 << 20);
    ASSERT_FALSE(short_);
    EXPECT_EQ(short_.error().part, "Tail");
    EXPECT_EQ(short_.error().offset, 4999u);
}

// Seen in the wild: a size larger than the chain that holds the data.
TEST(CompoundFileLimits, ChainEndingBeforeTheDeclaredSizeGivesTheDataItHolds) {
    for (const char* name : {"Stream10000", "Stream4095"}) {
        SCOPED_TRACE(name);
        Image img = writer::writeCompound(sampleTree());
        const std::vector<std::uint32_t>& chain = img.chains.at(name);
        const bool mini = std::string(name) == "Stream4095";
        img.put32(mini ? img.miniFatEntryOffset(chain[1]) : img.fatEntryOffset(chain[1]), 0xFFFFFFFE);
        const CompoundFile file = openImage(img);
        auto data = file.readStream(*file.findRootStream(name), 1 << 20);
        ASSERT_TRUE(data) << data.error().describe();
        const std::size_t kept = mini ? 128 : 1024;
        const auto full = patternBytes(mini ? 4095 : 10000, mini ? 7 : 10);
        EXPECT_EQ(data.value(), std::vector<unsigned char>(full.begin(), full.begin() + kept));
    }
}

TEST(CompoundFileLimits, CapAndEntryKindAreEnforced) {
    const Image img = writer::writeCompound(sampleTree());
    const CompoundFile file = openImage(img);
    const DirEntry& big = *file.findRootStream("Stream10000");
    EXPECT_TRUE(file.readStream(big, 10000));
    auto capped = file.readStream(big, 9999);
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.error().part, "Stream10000");
    auto folder = file.readStream(file.entries()[img.ids.at("Folder")], 1 << 20);
    EXPECT_FALSE(folder);
}

// Old writers leave junk in the high half of a version 3 size; version 4 means it.
TEST(CompoundFileLimits, HighSizeWordCountsOnlyInVersion4) {
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        Image img = writer::writeCompound(sampleTree(), {version, true});
        img.put32(img.dirEntryOffset(img.ids.at("Stream4097")) + 124, 0xDEAD);
        const CompoundFile file = openImage(img);
        const DirEntry& e = *file.findRootStream("Stream4097");
        auto data = file.readStream(e, std::size_t{1} << 62);
        EXPECT_EQ(data.ok(), version == 3) << (data ? "" : data.error().describe());
    }
}

}  // namespace
}  // namespace veskaro::automation::cfb
