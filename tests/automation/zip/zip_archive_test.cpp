// Member lookup by part name and the refusals of damaged members: a package must
// open whatever the case and separators of its member names, and a member that
// cannot be inflated faithfully must end as an error, never as wrong text.
#include "automation/zip/zip_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>

#include "tests/automation/zip/raw_zip.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace veskaro::automation::zip {
namespace {

namespace raw = fixtures::rawzip;

Result<ZipArchive> openRaw(const std::string& bytes, ZipLimits limits = {}) {
    return ZipArchive::openBytes(bytes.data(), bytes.size(), limits);
}

struct Lookup {
    const char* stored;
    const char* asked;
    bool found;
};

void PrintTo(const Lookup& c, std::ostream* out) { *out << "\"" << c.stored << "\" asked as \"" << c.asked << "\""; }

class ZipArchiveLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(ZipArchiveLookup, FindsMembersByPartName) {
    const Lookup c = GetParam();
    const std::string bytes = raw::archive({raw::stored(c.stored, "<x/>")});
    auto archive = openRaw(bytes);
    ASSERT_TRUE(archive.ok()) << archive.error().describe();
    const Entry* entry = archive->find(c.asked);
    ASSERT_EQ(entry != nullptr, c.found) << "stored \"" << c.stored << "\", asked \"" << c.asked << "\"";
    if (entry) {
        EXPECT_EQ(entry->name, c.stored) << "the stored name is kept as written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ZipArchiveLookup,
    ::testing::Values(Lookup{"xl/workbook.xml", "xl/workbook.xml", true},
                      Lookup{"xl/workbook.xml", "XL/WorkBook.XML", true},
                      Lookup{"XL/WORKBOOK.XML", "xl/workbook.xml", true},
                      Lookup{"xl/workbook.xml", "/xl/workbook.xml", true},
                      Lookup{"/xl/workbook.xml", "xl/workbook.xml", true},
                      Lookup{"xl\\worksheets\\sheet1.xml", "xl/worksheets/sheet1.xml", true},
                      Lookup{"XL\\Worksheets\\Sheet1.xml", "/xl/worksheets/sheet1.xml", true},
                      Lookup{"xl/worksheets/sheet1.xml", "xl\\worksheets\\sheet1.xml", true},
                      Lookup{"[Content_Types].xml", "[content_types].xml", true},
                      Lookup{"xl/Лист.xml", "XL/Лист.xml", true},
                      Lookup{"xl/workbook.xml", "xl/workbook.xm", false},
                      Lookup{"xl/workbook.xml", "workbook.xml", false},
                      Lookup{"xl/workbook.xml", "", false}));

TEST(ZipArchiveNames, FirstOfTwoMembersDifferingInCaseWins) {
    const std::string bytes =
        raw::archive({raw::stored("xl/Workbook.xml", "first"), raw::stored("XL/workbook.XML", "second")});
    auto archive = openRaw(bytes);
    ASSERT_TRUE(archive.ok()) << archive.error().describe();
    const Entry* entry = archive->find("xl/workbook.xml");
    ASSERT_NE(entry, nullptr);
    auto text = archive->readAll(*entry, 100);
    ASSERT_TRUE(text.ok()) << text.error().describe();
    EXPECT_EQ(text.value(), "first");
    EXPECT_EQ(archive->entries().size(), 2u) << "both stay listed";
}

TEST(ZipArchiveRead, MaxBytesIsAHardLimitAtTheBoundary) {
    const std::string body(1000, 'x');
    for (auto entry : {raw::stored("a.xml", body), raw::deflated("a.xml", body)}) {
        const std::string bytes = raw::archive({entry});
        auto archive = openRaw(bytes);
        ASSERT_TRUE(archive.ok());
        const Entry& e = archive->entries().at(0);
        EXPECT_TRUE(archive->readAll(e, 1000).ok()) << "method " << entry.method;
        auto over = archive->readAll(e, 999);
        ASSERT_FALSE(over.ok()) << "method " << entry.method;
        EXPECT_EQ(over.error().part, "a.xml");
    }
}

// The declared size is the attacker's: the limit must hold on what actually comes out.
TEST(ZipArchiveRead, MaxBytesHoldsWhenTheDeclaredSizeIsTooSmall) {
    auto entry = raw::deflatedRepeat("a.xml", 'x', 300'000);
    entry.size = 100;
    const std::string bytes = raw::archive({entry});
    auto archive = openRaw(bytes);
    ASSERT_TRUE(archive.ok()) << archive.error().describe();
    std::uint64_t seen = 0;
    auto status = archive->read(archive->entries().at(0), 200'000, [&](std::string_view chunk) {
        seen += chunk.size();
        return true;
    });
    EXPECT_FALSE(status.ok());
    EXPECT_LE(seen, 200'000u);
}

ZipLimits streamingOnly() {
    ZipLimits limits;
    limits.wholeMember = 0;
    return limits;
}

TEST(ZipArchiveRead, SinkEndsTheReadEarlyWithoutAnError) {
    const std::string bytes = raw::archive({raw::deflatedRepeat("big.xml", 'x', 1 << 20)});
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "inflated whole" : "streamed");
        auto archive = openRaw(bytes, whole ? ZipLimits{} : streamingOnly());
        ASSERT_TRUE(archive.ok());
        int chunks = 0;
        std::uint64_t seen = 0;
        auto status = archive->read(archive->entries().at(0), 2 << 20, [&](std::string_view chunk) {
            seen += chunk.size();
            return ++chunks < 2;
        });
        EXPECT_TRUE(status.ok()) << status.error().describe();
        EXPECT_EQ(chunks, whole ? 1 : 2);
        EXPECT_LT(seen, whole ? (2u << 20) : (1u << 20));
    }
}

// A member small enough to inflate in one piece reads exactly as when streamed,
// whatever its headers claim: the streamed read stays the judge of damaged members.
TEST(ZipArchiveRead, WholeAndStreamedReadsAgree) {
    const std::string text = "<worksheet><sheetData><row r=\"1\"/></sheetData></worksheet>";
    auto longer = raw::deflated("m.xml", text);
    longer.size += 10;
    auto shorter = raw::deflated("m.xml", text);
    shorter.size -= 10;
    auto badCrc = raw::deflated("m.xml", text);
    badCrc.crc ^= 1;
    auto truncated = raw::deflated("m.xml", text);
    truncated.data.resize(truncated.data.size() / 2);
    const std::pair<const char*, raw::RawEntry> cases[] = {
        {"intact", raw::deflated("m.xml", text)},
        {"stored", raw::stored("m.xml", text)},
        {"declared size too large", longer},
        {"declared size too small", shorter},
        {"CRC off by one bit", badCrc},
        {"deflate data cut in half", truncated},
        {"a megabyte of one byte", raw::deflatedRepeat("m.xml", 'x', 1 << 20)},
    };
    for (const auto& [what, entry] : cases) {
        SCOPED_TRACE(what);
        const std::string bytes = raw::archive({entry});
        auto whole = openRaw(bytes);
        auto streamed = openRaw(bytes, streamingOnly());
        ASSERT_EQ(whole.ok(), streamed.ok());
        if (!whole.ok()) continue;
        auto a = whole->readAll(whole->entries().at(0), 2 << 20);
        auto b = streamed->readAll(streamed->entries().at(0), 2 << 20);
        ASSERT_EQ(a.ok(), b.ok()) << (a.ok() ? b.error().describe() : a.error().describe());
        if (a.ok()) EXPECT_EQ(a.value(), b.value());
        else EXPECT_EQ(a.error().describe(), b.error().describe());
    }
}

struct Damage {
    const char* what;
    raw::RawEntry entry;
};

// Each member's data is intact bytes; only a header field says what cannot be honoured.
std::vector<Damage> damagedMembers() {
    auto badCrc = raw::stored("xl/sheet.xml", "<worksheet>total</worksheet>");
    badCrc.crc ^= 0x1;
    auto badDeflatedCrc = raw::deflated("xl/sheet.xml", "<worksheet>total</worksheet>");
    badDeflatedCrc.crc ^= 0x80000000u;
    auto encrypted = raw::stored("xl/sheet.xml", std::string(12, '\x5A') + "<worksheet/>");
    encrypted.flags |= raw::kEncryptedFlag;
    auto implode = raw::stored("xl/sheet.xml", "<worksheet/>");
    implode.method = 6;
    auto unknown = raw::stored("xl/sheet.xml", "<worksheet/>");
    unknown.method = 77;
    auto garbageDeflate = raw::stored("xl/sheet.xml", "\xFF\xFF\xFF\xFF not deflate at all");
    garbageDeflate.method = raw::kDeflated;
    return {{"CRC off by one bit (stored)", badCrc},
            {"CRC off by one bit (deflated)", badDeflatedCrc},
            {"traditional encryption flag", encrypted},
            {"imploded (method 6)", implode},
            {"method 77", unknown},
            {"data that is not deflate", garbageDeflate}};
}

TEST(ZipArchiveRead, DamagedMembersEndAsErrorsNamingTheMember) {
    for (const auto& c : damagedMembers()) {
        SCOPED_TRACE(c.what);
        const std::string bytes = raw::archive({c.entry});
        auto archive = openRaw(bytes);
        if (!archive.ok()) continue;  // refusing the whole archive is as good
        const Entry* entry = archive->find("xl/sheet.xml");
        ASSERT_NE(entry, nullptr);
        auto text = archive->readAll(*entry, 1 << 20);
        ASSERT_FALSE(text.ok()) << "read as: " << text.value();
        EXPECT_EQ(text.error().part, "xl/sheet.xml");
        EXPECT_FALSE(text.error().expected.empty());
    }
}

// libzip of some versions cannot write traditional encryption; the hand-built member
// above covers the flag either way.
TEST(ZipArchiveRead, MemberEncryptedWithAPasswordIsRefused) {
    fixtures::TempDir dir;
    const auto path = dir.file("locked.zip");
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    static const char body[] = "<worksheet>secret</worksheet>";
    zip_source_t* source = zip_source_buffer(z, body, sizeof body - 1, 0);
    const zip_int64_t index = zip_file_add(z, "xl/sheet.xml", source, 0);
    ASSERT_GE(index, 0);
    if (zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, "pw") != 0 ||
        zip_close(z) != 0) {
        zip_discard(z);
        GTEST_SKIP() << "this libzip cannot write traditional encryption";
    }
    auto archive = ZipArchive::openFile(path.string());
    ASSERT_TRUE(archive.ok()) << archive.error().describe();
    auto text = archive->readAll(*archive->find("xl/sheet.xml"), 1 << 20);
    EXPECT_FALSE(text.ok());
}

TEST(ZipArchiveOpen, MoreMembersThanTheLimitIsRefused) {
    std::vector<raw::RawEntry> entries;
    for (int i = 0; i < 4; ++i) entries.push_back(raw::stored("m" + std::to_string(i), "x"));
    const std::string bytes = raw::archive(entries);
    EXPECT_TRUE(openRaw(bytes, ZipLimits{.maxEntries = 4}).ok());
    EXPECT_FALSE(openRaw(bytes, ZipLimits{.maxEntries = 3}).ok());
}

// libzip takes zero bytes for an archive without members; nothing can be found in it.
TEST(ZipArchiveOpen, EmptyBufferHasNoMembers) {
    auto archive = ZipArchive::openBytes("", 0);
    if (archive.ok()) {
        EXPECT_TRUE(archive->entries().empty());
    }
}

TEST(ZipArchiveOpen, WhatIsNoZipEndsAsAnError) {
    const std::string valid = raw::archive({raw::stored("a.xml", std::string(500, 'a'))});
    std::string random(4096, '\0');
    std::uint32_t state = 12345;
    for (auto& c : random) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    std::string badDirectory = valid;
    badDirectory[badDirectory.size() - 6] ^= 0x40;  // central directory offset
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"random bytes", random},
        {"zip signature then random", "PK\x03\x04" + random},
        {"cut before the end record", valid.substr(0, valid.size() - 10)},
        {"cut in half", valid.substr(0, valid.size() / 2)},
        {"central directory offset wrong", badDirectory},
    };
    fixtures::TempDir dir;
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(openRaw(bytes).ok());
        const auto path = dir.file(std::string("case.zip"));
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_FALSE(ZipArchive::openFile(path.string()).ok());
    }
}

}  // namespace
}  // namespace veskaro::automation::zip
