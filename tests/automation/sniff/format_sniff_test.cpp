// Format detection from content: heads, compound directories written in code, and
// every file of the shared corpus.
#include "automation/sniff/format_sniff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tests/automation/cfb/cfb_writer.h"
#include "tests/automation/cfb/corpus_files.h"

namespace veskaro::automation {
namespace {

using cfb::writer::Node;
using cfb::writer::patternBytes;

// Content is classified at three levels: the first bytes alone, whole files written to the
// temporary folder, and a corpus where one is present. The head can say only that a file is some
// compound file; sniffFile goes on to the directory inside and tells old workbooks, encrypted
// packages and the rest apart. An empty input is a format of its own, while a file that cannot be
// read or followed is an error. Byte lists are given as ints so that characters and hex values can
// be mixed in one list.
std::vector<unsigned char> bytesOf(std::initializer_list<int> values) {
    return std::vector<unsigned char>(values.begin(), values.end());
}

TEST(SniffHead, LeadingBytesDecide) {
    // BOF records are little-endian pairs: 09 08, 10 00, 00 06, 05 00 reads as type 0x0809, length
    // 16, version 0x0600, kind 5 for a workbook. Each near miss changes one pair: kind 0x10 is a
    // lone worksheet, version 0x0700 is unknown, and length 00 10 is 4096, too long for this
    // record. Signatures cut by even one byte do not count. A zip may start with a local header
    // or, when empty, with its end record.
    const struct {
        const char* what;
        std::vector<unsigned char> head;
        BookFormat expected;
    } cases[] = {
        {"nothing", {}, BookFormat::Empty},
        {"zip local header", bytesOf({'P', 'K', 3, 4, 20, 0, 0, 0}), BookFormat::Ooxml},
        {"empty zip", bytesOf({'P', 'K', 5, 6, 0, 0, 0, 0}), BookFormat::Ooxml},
        {"zip central directory first", bytesOf({'P', 'K', 1, 2, 0, 0, 0, 0}), BookFormat::NotWorkbook},
        {"cut zip signature", bytesOf({'P', 'K', 3}), BookFormat::NotWorkbook},
        {"compound file", bytesOf({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}), BookFormat::OtherCompound},
        {"cut compound signature", bytesOf({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}), BookFormat::NotWorkbook},
        {"BIFF2 sheet", bytesOf({0x09, 0x00, 0x04, 0x00, 0x02, 0x00, 0x10, 0x00}), BookFormat::OldBiff},
        {"BIFF3 sheet", bytesOf({0x09, 0x02, 0x06, 0x00, 0x00, 0x00, 0x10, 0x00}), BookFormat::OldBiff},
        {"BIFF4 workbook", bytesOf({0x09, 0x04, 0x06, 0x00, 0x00, 0x00, 0x00, 0x01}), BookFormat::OldBiff},
        {"BOF type with a huge payload", bytesOf({0x09, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01}), BookFormat::NotWorkbook},
        {"bare BIFF8 workbook stream", bytesOf({0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00}), BookFormat::BiffStream},
        {"bare BIFF5 workbook stream", bytesOf({0x09, 0x08, 0x08, 0x00, 0x00, 0x05, 0x05, 0x00}), BookFormat::BiffStream},
        {"bare BIFF8 worksheet", bytesOf({0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x10, 0x00}), BookFormat::NotWorkbook},
        {"BIFF8 BOF of another version", bytesOf({0x09, 0x08, 0x10, 0x00, 0x00, 0x07, 0x05, 0x00}), BookFormat::NotWorkbook},
        {"BIFF8 BOF with a huge payload", bytesOf({0x09, 0x08, 0x00, 0x10, 0x00, 0x06, 0x05, 0x00}), BookFormat::NotWorkbook},
        {"text", bytesOf({'<', '?', 'x', 'm', 'l', ' ', 'v', 'e'}), BookFormat::NotWorkbook},
    };
    for (const auto& c : cases) EXPECT_EQ(sniffHead(c.head), c.expected) << c.what;
}

// Files written by a test are noted in the fixture and removed when it ends. gtest builds a new
// fixture object for each test, so the list starts empty every time.
class SniffFile : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side apart. Within one test the names
    // must differ, or a later file overwrites an earlier one.
    std::string write(const std::vector<unsigned char>& bytes, const std::string& name) {
        const auto path = std::filesystem::temp_directory_path() /
                          ("sniff-" + std::to_string(::getpid()) + "-" + name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        paths_.push_back(path);
        return path.string();
    }
    // Runs even when a fatal assertion has ended the test early, so no files stay behind.
    void TearDown() override {
        for (const auto& p : paths_) std::filesystem::remove(p);
    }

private:
    std::vector<std::filesystem::path> paths_;
};

// The extensions lie on purpose: only the content may decide.
TEST_F(SniffFile, CompoundDirectoryDecides) {
    // The content is a pattern and no workbook data, so only names and structure can decide. At
    // 5000 bytes a stream is above the 4096 limit below which compound files pack streams into the
    // mini stream.
    const auto stream = [](const char* name) { return Node::stream(name, patternBytes(5000, 1)); };
    // Only streams directly under the root count. A Workbook inside ObjectPool is an embedded
    // object, and a storage named Workbook is no stream, so neither makes a workbook. "BOOK"
    // matches regardless of case. An encrypted package needs both EncryptionInfo and
    // EncryptedPackage; one alone is just another compound file.
    const struct {
        const char* what;
        std::vector<Node> tree;
        BookFormat expected;
    } cases[] = {
        {"workbook.docx", {stream("Workbook"), stream("\x05SummaryInformation")}, BookFormat::LegacyXls},
        {"biff5.xlsx", {stream("BOOK")}, BookFormat::LegacyXls},
        {"encrypted.xls", {stream("EncryptionInfo"), stream("EncryptedPackage")}, BookFormat::EncryptedOoxml},
        {"half-encrypted.xlsx", {stream("EncryptionInfo")}, BookFormat::OtherCompound},
        {"embedded.xls", {Node::folder("ObjectPool", {stream("Workbook")}), stream("WordDocument")},
         BookFormat::OtherCompound},
        {"workbook-storage.xls", {Node::folder("Workbook", {stream("Data")})}, BookFormat::OtherCompound},
    };
    for (const auto& c : cases) {
        // The label doubles as the file name, which is how each case gets its misleading
        // extension.
        auto format = sniffFile(write(cfb::writer::writeCompound(c.tree).bytes, c.what));
        ASSERT_TRUE(format) << c.what << ": " << format.error().describe();
        EXPECT_EQ(format.value(), c.expected) << c.what << " came out " << formatName(format.value());
    }
}

TEST_F(SniffFile, UnreadableInputsAreErrorsOrEmpty) {
    auto missing = sniffFile("/nonexistent/dir/book.xlsx");
    ASSERT_FALSE(missing);
    // The error names the stage that failed: "file" when it could not be opened, "directory"
    // further down when the compound structure is broken.
    EXPECT_EQ(missing.error().part, "file");

    // An empty file is a successful answer, not an error.
    auto empty = sniffFile(write({}, "empty.xlsx"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.value(), BookFormat::Empty);

    auto damaged = cfb::writer::writeCompound({Node::stream("Workbook", patternBytes(100, 1))});
    // The signature stays intact, so the head still says compound file and the failure comes only
    // when the directory is followed.
    damaged.put32(48, 100000);  // directory sector beyond the end of the file
    auto broken = sniffFile(write(damaged.bytes, "broken.xls"));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().part, "directory");
}

// Compares exactly, so ext needs its leading dot and has to be in lower case like the lists passed
// in.
bool isAny(const std::string& ext, std::initializer_list<const char*> exts) {
    for (const char* e : exts)
        if (ext == e) return true;
    return false;
}

// What the corpus says each file is, when it says enough to know.
std::optional<BookFormat> expectedFormat(const std::string& rel, const std::set<std::string>& encrypted,
                                         const std::set<std::string>& corrupt) {
    const std::string ext = corpus::extensionOf(rel);
    // Comes first, so a corrupt file carries no expectation even if it is also marked encrypted.
    if (corrupt.count(rel)) return std::nullopt;
    // Checked before the odd folder, so an encrypted package in there is still expected to be
    // recognised. An encrypted .xls does not match here and goes on to LegacyXls, since its
    // encryption lies inside the workbook stream.
    if (encrypted.count(rel) && isAny(ext, {".xlsx", ".xlsm", ".xlsb"})) return BookFormat::EncryptedOoxml;
    if (rel.rfind("odd/", 0) == 0) return std::nullopt;
    if (ext == ".xls") return BookFormat::LegacyXls;
    if (isAny(ext, {".xlsx", ".xlsm", ".xlsb", ".xltx", ".xltm"})) return BookFormat::Ooxml;
    return std::nullopt;
}

TEST(SniffCorpus, EveryFileSniffsAndKnownOnesComeOutRight) {
    if (!corpus::present()) GTEST_SKIP() << "no corpus at " << corpus::root();
    const auto encrypted = corpus::filesWithFact("encrypted");
    const auto corrupt = corpus::filesWithFact("corrupt");
    int encryptedSeen = 0, legacySeen = 0;
    for (const std::string& rel : corpus::allFiles()) {
        // Sniffing comes before the expectation is looked at, so files nobody can vouch for are
        // run through as well. For those any answer or error is accepted, as long as the call
        // returns.
        auto format = sniffFile((corpus::root() / rel).string());
        const auto expected = expectedFormat(rel, encrypted, corrupt);
        if (!expected) continue;
        ASSERT_TRUE(format) << rel << ": " << format.error().describe();
        EXPECT_EQ(format.value(), *expected) << rel << " came out " << formatName(format.value());
        // The comparison adds 1 or 0, counting files whose expected format, not the detected one,
        // is of this kind.
        encryptedSeen += *expected == BookFormat::EncryptedOoxml;
        legacySeen += *expected == BookFormat::LegacyXls;
    }
    // Without these two checks, a corpus whose lists or extensions no longer matched would pass
    // with nothing compared.
    EXPECT_GT(encryptedSeen, 0);
    EXPECT_GT(legacySeen, 0);
}

}  // namespace
}  // namespace veskaro::automation
