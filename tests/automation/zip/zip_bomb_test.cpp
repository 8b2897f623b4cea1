// Members that inflate far beyond their stored size: the read must end as an error
// after a bounded amount of output, whatever the headers claim.
#include <gtest/gtest.h>

#include <chrono>

#include "automation/zip/zip_archive.h"
#include "tests/automation/zip/raw_zip.h"

namespace veskaro::automation::zip {
namespace {

namespace raw = fixtures::rawzip;

constexpr std::uint64_t kBombBytes = 64ull << 20;  // a few tens of KB deflated
constexpr std::uint64_t kGenerousLimit = 2048ull << 20;

struct Outcome {
    bool opened = false;
    bool readOk = false;
    std::uint64_t delivered = 0;
    double seconds = 0;
};

Outcome readBomb(const raw::RawEntry& entry) {
    const std::string bytes = raw::archive({entry});
    Outcome out;
    const auto start = std::chrono::steady_clock::now();
    auto archive = ZipArchive::openBytes(bytes.data(), bytes.size());
    out.opened = archive.ok();
    if (out.opened) {
        out.readOk = archive->read(archive->entries().at(0), kGenerousLimit, [&](std::string_view chunk) {
                                 out.delivered += chunk.size();
                                 return true;
                             }).ok();
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

const raw::RawEntry& bomb() {
    static const raw::RawEntry entry = raw::deflatedRepeat("xl/worksheets/sheet1.xml", 'a', kBombBytes);
    return entry;
}

TEST(ZipBomb, FixtureIsSmallOnDiskAndHugeInflated) {
    EXPECT_LT(bomb().data.size(), 200u << 10);
    EXPECT_EQ(bomb().size, kBombBytes);
}

TEST(ZipBomb, TruthfulHeadersAreRefusedBeforeInflating) {
    const Outcome out = readBomb(bomb());
    ASSERT_TRUE(out.opened);
    EXPECT_FALSE(out.readOk);
    EXPECT_EQ(out.delivered, 0u);
}

TEST(ZipBomb, LyingUncompressedSizeIsCaughtWhileStreaming) {
    for (std::uint64_t declared : {0ull, 100ull, 5ull << 20}) {
        SCOPED_TRACE(declared);
        auto entry = bomb();
        entry.size = declared;
        const Outcome out = readBomb(entry);
        if (!out.opened) continue;
        EXPECT_FALSE(out.readOk);
        EXPECT_LE(out.delivered, 16u << 20) << "the ratio check must stop the stream soon after its floor";
        EXPECT_LT(out.seconds, 5.0);
    }
}

// A compressed size larger than the data defeats a ratio computed from it; the
// member must still end as an error or a bounded read.
TEST(ZipBomb, LyingCompressedSizeIsNotTrusted) {
    for (std::uint64_t declared : {1ull << 30, 0xFFFFFFF0ull}) {
        SCOPED_TRACE(declared);
        auto entry = bomb();
        entry.compressedSize = declared;
        entry.size = 1000;
        const Outcome out = readBomb(entry);
        if (!out.opened) continue;
        EXPECT_FALSE(out.readOk);
        EXPECT_LE(out.delivered, 16u << 20);
    }
}

TEST(ZipBomb, MemberDeclaredTenGigabytesIsRefusedUnread) {
    auto entry = raw::deflated("xl/worksheets/sheet1.xml", "<worksheet/>");
    entry.size = 10ull << 30;
    const std::string bytes = raw::archive({entry});
    auto archive = ZipArchive::openBytes(bytes.data(), bytes.size());
    if (!archive.ok()) return;  // refusing the directory is as good
    const Entry& e = archive->entries().at(0);
    EXPECT_EQ(e.size, 10ull << 30) << "the zip64 size must be read, not its 32-bit placeholder";
    int calls = 0;
    auto status = archive->read(e, kGenerousLimit, [&](std::string_view) { return ++calls, true; });
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace veskaro::automation::zip

namespace veskaro::automation::zip {
namespace {

// One small member under the ratio floor, read again and again (as many sheets
// related to one part would have it read): the package as a whole stops inflating.
TEST(ZipBomb, RepeatedReadsOfOneMemberShareOneBudget) {
    const auto member = fixtures::rawzip::deflatedRepeat("xl/worksheets/sheet1.xml", ' ', 4u << 20);
    const std::string bytes = fixtures::rawzip::archive({member});
    ZipLimits limits;
    limits.totalFloor = 64u << 20;
    auto archive = ZipArchive::openBytes(bytes.data(), bytes.size(), limits);
    ASSERT_TRUE(archive.ok());
    int reads = 0;
    for (; reads < 1000; ++reads) {
        const auto status = archive->read(archive->entries().at(0), 16u << 20, [](std::string_view) { return true; });
        if (!status) break;
    }
    EXPECT_EQ(reads, 16);  // 16 x 4 MB fill the 64 MB budget; the 17th read fails
}

}  // namespace
}  // namespace veskaro::automation::zip
