/*
 * Edits a zip package through libzip by holding whole new parts in memory and handing them to the
 * archive in one go at commit. Reads look at the held parts first, so successive edits of one part
 * build on each other. Until commit succeeds the file on disk is unchanged, and an editor
 * destroyed before that drops its edits.
 */
#include "tools/package_editor.h"

#include <zip.h>

#include <ctime>

namespace veskaro::fixtures {

namespace {

// Our own generated parts are small; anything bigger means the package is not ours.
constexpr zip_uint64_t kMaxPartSize = 64u << 20;

bool writePart(::zip* archive, const std::string& name, const std::string& bytes) {
    // The final 0 leaves the buffer owned by the caller; libzip neither copies nor frees it.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source) return false;
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds, so a failed add must free
        // it here.
        zip_source_free(source);
        return false;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    return zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 0) == 0 &&
           zip_file_set_mtime(archive, i, fixedPartTime(), 0) == 0;
}

}  // namespace

// Gives 1 January 1980 at local midnight: tm_year counts from 1900 and tm_mon 0 is January. The -1
// lets mktime work out daylight saving time.
std::time_t fixedPartTime() {
    std::tm dosEpoch{};
    dosEpoch.tm_year = 80;
    dosEpoch.tm_mday = 1;
    dosEpoch.tm_isdst = -1;
    return std::mktime(&dosEpoch);
}

std::unique_ptr<PackageEditor> PackageEditor::open(const std::filesystem::path& package, std::string& error) {
    int code = 0;
    ::zip* archive = zip_open(package.c_str(), 0, &code);
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = package.string() + ": " + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return nullptr;
    }
    return std::unique_ptr<PackageEditor>(new PackageEditor(archive));
}

PackageEditor::~PackageEditor() {
    // Null after a successful commit, when zip_close has already freed the archive.
    if (archive_) zip_discard(archive_);
}

bool PackageEditor::has(std::string_view part) const {
    return pending_.contains(part) || zip_name_locate(archive_, std::string(part).c_str(), 0) >= 0;
}

std::optional<std::string> PackageEditor::read(std::string_view part) const {
    if (auto it = pending_.find(part); it != pending_.end()) return it->second;
    zip_stat_t stat;
    if (zip_stat(archive_, std::string(part).c_str(), 0, &stat) != 0) return std::nullopt;
    // A part of unknown size is refused like one above the limit, because the buffer below is
    // allocated from that size.
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxPartSize) return std::nullopt;
    zip_file_t* file = zip_fopen_index(archive_, stat.index, 0);
    if (!file) return std::nullopt;
    std::string bytes(stat.size, '\0');
    const zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    if (got != static_cast<zip_int64_t>(bytes.size())) return std::nullopt;
    return bytes;
}

void PackageEditor::write(std::string part, std::string bytes) {
    pending_.insert_or_assign(std::move(part), std::move(bytes));
}

bool PackageEditor::commit(std::string& error) {
    // libzip reads the buffers only inside zip_close, so pending_ must outlive it.
    for (const auto& [name, bytes] : pending_) {
        if (!writePart(archive_, name, bytes)) {
            error = name + ": " + zip_strerror(archive_);
            return false;
        }
    }
    if (zip_close(archive_) != 0) {
        error = zip_strerror(archive_);
        return false;
    }
    // The editor is finished after this: has() and read() would pass a null archive to libzip.
    archive_ = nullptr;
    pending_.clear();
    return true;
}

}  // namespace veskaro::fixtures
