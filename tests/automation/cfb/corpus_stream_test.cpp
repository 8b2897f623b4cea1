// Real compound files from the shared corpus: the directory opens and the streams a
// workbook reader needs come out whole and look like what they claim to be.
#include <gtest/gtest.h>

#include "automation/cfb/compound_file.h"
#include "automation/cfb/little_endian.h"
#include "tests/automation/cfb/corpus_files.h"

namespace veskaro::automation::cfb {
namespace {

constexpr std::size_t kCap = std::size_t{512} << 20;

bool isCompound(const std::string& relative) {
    std::ifstream in(corpus::root() / relative, std::ios::binary);
    unsigned char head[4] = {};
    in.read(reinterpret_cast<char*>(head), 4);
    return head[0] == 0xD0 && head[1] == 0xCF && head[2] == 0x11 && head[3] == 0xE0;
}

// BIFF5 and BIFF8 globals start with a BOF record (0x0809) of at least 8 bytes.
void expectBiffStart(const std::vector<unsigned char>& data) {
    ASSERT_GE(data.size(), 12u);
    EXPECT_EQ(le16(data.data()), 0x0809);
    EXPECT_GE(le16(data.data() + 2), 8);
}

TEST(CorpusCompoundFile, WorkbookStreamsOfSoundFilesReadWhole) {
    if (!corpus::present()) GTEST_SKIP() << "no corpus at " << corpus::root();
    const auto corrupt = corpus::filesWithFact("corrupt");
    int checked = 0;
    for (const std::string& rel : corpus::allFiles()) {
        if (!isCompound(rel)) continue;
        SCOPED_TRACE(rel);
        auto file = CompoundFile::openFile((corpus::root() / rel).string());
        if (corrupt.count(rel) || corpus::isFuzzArtifact(rel)) continue;  // only must not crash
        ASSERT_TRUE(file) << file.error().describe();
        const DirEntry* wb = file->findRootStream("Workbook");
        if (!wb) wb = file->findRootStream("Book");
        if (!wb) continue;  // encrypted packages are checked below
        auto data = file->readStream(*wb, kCap);
        ASSERT_TRUE(data) << data.error().describe();
        ASSERT_EQ(data->size(), wb->size);
        expectBiffStart(data.value());
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The encryption header starts with a version pair (2..4, 2..4), and the package
// stream with the plain size, which the encrypted data must cover.
TEST(CorpusCompoundFile, EncryptedPackagesHaveConsistentHeaders) {
    if (!corpus::present()) GTEST_SKIP() << "no corpus at " << corpus::root();
    int checked = 0;
    for (const std::string& rel : corpus::allFiles()) {
        const std::string ext = corpus::extensionOf(rel);
        if (ext == ".xls" || !isCompound(rel) || corpus::isFuzzArtifact(rel)) continue;
        SCOPED_TRACE(rel);
        auto file = CompoundFile::openFile((corpus::root() / rel).string());
        ASSERT_TRUE(file) << file.error().describe();
        const DirEntry* info = file->findRootStream("EncryptionInfo");
        const DirEntry* package = file->findRootStream("EncryptedPackage");
        ASSERT_TRUE(info && package);
        auto infoBytes = file->readStream(*info, kCap);
        auto packageBytes = file->readStream(*package, kCap);
        ASSERT_TRUE(infoBytes) << infoBytes.error().describe();
        ASSERT_TRUE(packageBytes) << packageBytes.error().describe();
        ASSERT_GE(infoBytes->size(), 8u);
        EXPECT_GE(le16(infoBytes->data()), 2);
        EXPECT_LE(le16(infoBytes->data()), 4);
        ASSERT_GE(packageBytes->size(), 8u);
        EXPECT_LE(le64(packageBytes->data()), packageBytes->size() - 8);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace veskaro::automation::cfb
