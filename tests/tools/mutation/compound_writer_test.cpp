#include "mutation/compound_writer.h"

#include <gtest/gtest.h>

#include "automation/cfb/compound_file.h"

namespace mutation {
namespace {

Bytes pattern(std::size_t n, int salt) {
    Bytes b(n, '\0');
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 7 + salt) & 0xFF);
    return b;
}

// Every stream comes back whole through the engine's own reader, whether it lives in
// regular sectors or in the mini stream, and however many FAT sectors it takes.
TEST(CompoundWriter, StreamsReadBackThroughTheEnginesReader) {
    const std::vector<std::vector<NamedStream>> cases = {
        {{"Workbook", pattern(10000, 1)}},
        {{"Book", pattern(100, 2)}},
        {{"Workbook", pattern(5000, 3)}, {"\x05SummaryInformation", pattern(200, 4)}, {"CompObj", pattern(0, 5)},
         {"\x05" "DocumentSummaryInformation", pattern(4095, 6)}},
        {{"Workbook", pattern(300000, 7)}, {"Ctls", pattern(64, 8)}},
    };
    for (const auto& streams : cases) {
        const CompoundLayout layout = writeCompound(streams);
        ASSERT_FALSE(layout.file.empty());
        auto file = veskaro::automation::cfb::CompoundFile::openBytes(
            std::vector<unsigned char>(layout.file.begin(), layout.file.end()));
        ASSERT_TRUE(file.ok()) << file.error().describe();
        EXPECT_EQ(file->children(0).size(), streams.size());
        for (const NamedStream& s : streams) {
            const auto* entry = file->findRootStream(s.name);
            ASSERT_NE(entry, nullptr) << s.name;
            auto data = file->readStream(*entry, 1u << 30);
            ASSERT_TRUE(data.ok()) << s.name << ": " << data.error().describe();
            EXPECT_EQ(Bytes(data->begin(), data->end()), s.data) << s.name;
        }
    }
}

TEST(CompoundWriter, ReportsWhereItsOwnStructuresLie) {
    const CompoundLayout layout = writeCompound({{"Workbook", pattern(70000, 1)}, {"Small", pattern(10, 2)}});
    ASSERT_EQ(layout.fat.size(), 2u);  // 140 data sectors and the two FAT sectors
    ASSERT_EQ(layout.directory.size(), 1u);
    ASSERT_EQ(layout.miniFat.size(), 1u);
    // The directory's first entry is the root, named in UTF-16.
    EXPECT_EQ(layout.file.substr(layout.directory[0].begin, 4), Bytes("R\0o\0", 4));
}

}  // namespace
}  // namespace mutation
