#include "tests/support/zip_fixture.h"

#include <zip.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "tools/package_editor.h"

namespace veskaro::fixtures {

namespace {

constexpr zip_uint64_t kMaxReadSize = 64u << 20;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

bool fail(std::string* why, std::string message) {
    if (why) *why = std::move(message);
    return false;
}

bool addEntry(zip_t* archive, const ZipEntry& entry, ZipMethod fallback) {
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (!source) return false;
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    const bool stored = entry.method.value_or(fallback) == ZipMethod::Stored;
    return zip_set_file_compression(archive, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0 &&
           zip_file_set_mtime(archive, i, fixedPartTime(), 0) == 0;
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

std::uint16_t le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void putLe32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Rewrites the uncompressed size in the central directory and in each local header.
// The archive is one libzip just wrote: no comment, no zip64, so the end record is last.
bool patchDeclaredSizes(const std::filesystem::path& path, const std::map<std::string, std::uint32_t>& sizes) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (bytes.size() < 22 || le32(bytes, bytes.size() - 22) != 0x06054b50) return false;
    std::size_t at = le32(bytes, bytes.size() - 6);
    const std::uint16_t count = le16(bytes, bytes.size() - 12);
    for (std::uint16_t i = 0; i < count; ++i) {
        if (at + 46 > bytes.size() || le32(bytes, at) != 0x02014b50) return false;
        const std::size_t nameLength = le16(bytes, at + 28);
        const std::size_t recordLength = 46 + nameLength + le16(bytes, at + 30) + le16(bytes, at + 32);
        if (at + recordLength > bytes.size()) return false;
        if (auto it = sizes.find(bytes.substr(at + 46, nameLength)); it != sizes.end()) {
            const std::size_t local = le32(bytes, at + 42);
            if (local + 30 > bytes.size() || le32(bytes, local) != 0x04034b50) return false;
            putLe32(bytes, at + 24, it->second);
            putLe32(bytes, local + 22, it->second);
        }
        at += recordLength;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::optional<ZipEntry> readEntry(zip_t* archive, zip_uint64_t index) {
    zip_stat_t stat;
    if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0) return std::nullopt;
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxReadSize) return std::nullopt;
    ZipEntry entry{.name = stat.name, .bytes = std::string(stat.size, '\0')};
    entry.method = stat.comp_method == ZIP_CM_STORE ? ZipMethod::Stored : ZipMethod::Deflated;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return std::nullopt;
    const zip_int64_t got = zip_fread(file, entry.bytes.data(), entry.bytes.size());
    zip_fclose(file);
    if (got != static_cast<zip_int64_t>(entry.bytes.size())) return std::nullopt;
    return entry;
}

}  // namespace

bool writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries, ZipMethod method,
              std::string* why) {
    int code = 0;
    Archive archive(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) return fail(why, path.string() + ": libzip cannot create it (error " + std::to_string(code) + ")");
    std::map<std::string, std::uint32_t> declared;
    for (const auto& entry : entries) {
        if (!addEntry(archive.get(), entry, method))
            return fail(why, entry.name + ": " + zip_strerror(archive.get()));
        if (entry.declaredSize) declared[entry.name] = *entry.declaredSize;
    }
    // libzip reads the entry buffers only now, while `entries` is still alive.
    if (zip_close(archive.get()) != 0) return fail(why, path.string() + ": " + zip_strerror(archive.get()));
    archive.release();
    if (!declared.empty() && !patchDeclaredSizes(path, declared))
        return fail(why, path.string() + ": cannot rewrite the declared sizes");
    return true;
}

std::optional<std::vector<ZipEntry>> readZip(const std::filesystem::path& path) {
    int code = 0;
    Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive) return std::nullopt;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) return std::nullopt;
    std::vector<ZipEntry> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        auto entry = readEntry(archive.get(), static_cast<zip_uint64_t>(i));
        if (!entry) return std::nullopt;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace veskaro::fixtures
