/*
 * Opens zip packages through libzip and hands out decompressed members under limits meant to stop
 * decompression bombs. The open functions differ only in where the bytes come from and end in
 * adopt, which sets the inflation budget and builds the entry list with its case-insensitive name
 * index. A caller looks a member up with find and passes the Entry to read or readAll. read first
 * tries readWhole, which inflates in one go with libdeflate into per-thread buffers, and otherwise
 * streams chunks through libzip. Both paths add to inflatedTotal_, so the budget covers the
 * archive's whole life and a member read twice counts twice.
 */
#include "automation/zip/zip_archive.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace veskaro::automation::zip {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Per thread, kept between members and archives: most members are small, and
// allocating fresh pages for each would cost more than inflating them.
struct WholeBuffers {
    std::unique_ptr<char[]> in, out;
    std::size_t inSize = 0, outSize = 0;
    libdeflate_decompressor* inflater = nullptr;
    bool busy = false;  // a sink reading another member on the same thread streams it
    ~WholeBuffers() {
        if (inflater) libdeflate_free_decompressor(inflater);
    }
    // Grows the buffer to at least `need` bytes and never shrinks it. The old block is released
    // before the new one is allocated, so the two never coexist and earlier contents are lost.
    static char* ensure(std::unique_ptr<char[]>& buffer, std::size_t& size, std::size_t need) {
        if (size < need) {
            buffer.reset();
            buffer.reset(new char[need]);
            size = need;
        }
        return buffer.get();
    }
};
thread_local WholeBuffers wholeBuffers;

std::string zipErrorText(zip_error_t* error) {
    const char* s = zip_error_strerror(error);
    return s ? s : "readable zip";
}

}  // namespace

// The archive is opened read-only, so it is discarded rather than closed: there are no changes to
// write back.
void ZipArchive::Closer::operator()(::zip* z) const {
    if (z) zip_discard(z);
}

ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

// Gives the key used for both indexing and lookup, so the two must keep sharing it:
// "\XL\Sheet1.xml" and "xl/sheet1.xml" both become "xl/sheet1.xml". Only ASCII letters are folded,
// and a name of nothing but slashes becomes empty.
std::string ZipArchive::normalise(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        out += c;
    }
    const auto start = out.find_first_not_of('/');
    return start == std::string::npos ? std::string{} : out.substr(start);
}

Result<ZipArchive> ZipArchive::openFile(const std::string& path, ZipLimits limits) {
    int code = 0;
    std::error_code sizeError;
    const std::uint64_t fileSize = std::filesystem::file_size(path, sizeError);
    ::zip* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string text = zipErrorText(&error);
        zip_error_fini(&error);
        return readError("zip directory", 0, "a zip central directory (" + text + ")");
    }
    // An unknown file size counts as the largest possible one, so the archive size then bounds
    // nothing and the budget saturates; the per-member limits still apply.
    return adopt(z, limits, sizeError ? ~std::uint64_t{0} : fileSize);
}

void ZipArchive::settleTimeZone() {
#ifndef _WIN32
    // Only fills in a missing TZ. This changes the environment of the whole process, so call it
    // before other threads read the environment.
    if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
#endif
}

// Takes over `file`: it is closed here if no source can be made, and afterwards by libzip along
// with the source. `size` only feeds the limits; the source itself reads to the end of the file.
Result<ZipArchive> ZipArchive::openStream(std::FILE* file, std::uint64_t size, ZipLimits limits) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
    zip_error_fini(&error);
    if (!source) {
        std::fclose(file);
        return readError("zip directory", 0, "a readable zip file");
    }
    return openSource(source, limits, size);
}

Result<ZipArchive> ZipArchive::openOwned(std::unique_ptr<char[]> bytes, std::size_t size, ZipLimits limits) {
    auto archive = openBytes(bytes.get(), size, limits);
    // The source borrows the buffer, so the bytes must live as long as the archive. Moving the
    // unique_ptr leaves their address unchanged.
    if (archive) archive.value().owned_ = std::move(bytes);
    return archive;
}

Result<ZipArchive> ZipArchive::openBytes(const void* data, std::size_t size, ZipLimits limits) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free `data`, so the caller must keep it alive and unchanged while
    // the archive is in use.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    zip_error_fini(&error);
    if (!source) return readError("zip directory", 0, "a zip buffer");
    return openSource(source, limits, size);
}

Result<ZipArchive> ZipArchive::openSource(zip_source_t* source, ZipLimits limits, std::uint64_t size) {
    zip_error_t error;
    zip_error_init(&error);
    ::zip* z = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!z) {
        const std::string text = zipErrorText(&error);
        // libzip takes the source over only when the open succeeds; after a failure it still has
        // to be freed here.
        zip_source_free(source);
        zip_error_fini(&error);
        return readError("zip directory", 0, "a zip central directory (" + text + ")");
    }
    zip_error_fini(&error);
    return adopt(z, limits, size);
}

Result<ZipArchive> ZipArchive::adopt(::zip* z, ZipLimits limits, std::uint64_t archiveSize) {
    ZipArchive archive;
    archive.archiveSize_ = archiveSize;
    // Saturates instead of overflowing; maxRatio must not be zero. With a ratio of 100, a
    // 1,000-byte archive gets 100,000 bytes, or totalFloor if that is larger.
    const std::uint64_t scaled = archiveSize > (~std::uint64_t{0} / limits.maxRatio) ? ~std::uint64_t{0}
                                                                                      : archiveSize * limits.maxRatio;
    archive.totalBudget_ = std::max(limits.totalFloor, scaled);
    // Taken over before the first early return, so a refused archive is still released.
    archive.zip_.reset(z);
    archive.limits_ = limits;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0 || static_cast<std::uint64_t>(n) > limits.maxEntries)
        return readError("zip directory", 0, "at most " + std::to_string(limits.maxEntries) + " members");
    archive.entries_.reserve(static_cast<std::size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Skipped members make positions in entries_ differ from libzip's numbering, which is why
        // each Entry keeps its own index.
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
        Entry e;
        e.index = static_cast<std::uint64_t>(i);
        e.name = st.name;
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        // Marks members readWhole may inflate itself: plain deflate, unencrypted, with both sizes
        // and the checksum known, since it depends on all three.
        e.deflated = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
                     (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method == ZIP_EM_NONE &&
                     (st.valid & ZIP_STAT_CRC) && (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE);
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        // The first of two members that differ only in case wins, as it would in a lookup by name.
        archive.byName_.emplace(normalise(e.name), archive.entries_.size());
        archive.entries_.push_back(std::move(e));
    }
    return archive;
}

const Entry* ZipArchive::find(std::string_view partName) const {
    const auto it = byName_.find(normalise(partName));
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

std::uint64_t ZipArchive::compressedBound(const Entry& entry) const {
    // A member cannot hold more compressed bytes than the whole archive.
    return std::min(entry.compressedSize, archiveSize_);
}

Result<void> ZipArchive::checkBomb(const Entry& entry) const {
    // The +1 avoids dividing by zero, and the division rounds down. With a limit of 100 and 9,999
    // compressed bytes, 1,000,000 bytes give 100 and pass, while 1,010,000 give 101 and are
    // refused.
    if (entry.size > limits_.ratioFloor && entry.size / (compressedBound(entry) + 1) > limits_.maxRatio)
        return readError(entry.name, 0, "a compression ratio below " + std::to_string(limits_.maxRatio) + ":1");
    return {};
}

// False means the sink has seen nothing and nothing was counted, so read can start again by
// streaming. Keep every failure exit ahead of the sink call.
bool ZipArchive::readWhole(const Entry& entry, const std::function<bool(std::string_view)>& sink) const {
    WholeBuffers& w = wholeBuffers;
    // Compressors grow incompressible data by a few bytes per block at most; more
    // compressed bytes than that are left to the streamed read rather than held.
    const std::uint64_t plausible = entry.size + entry.size / 1024 + 1024;
    if (!entry.deflated || entry.size == 0 || entry.size > limits_.wholeMember || entry.compressedSize > plausible ||
        entry.compressedSize > archiveSize_ || inflatedTotal_ + entry.size > totalBudget_ || w.busy)
        return false;
    if (!w.inflater && !(w.inflater = libdeflate_alloc_decompressor())) return false;
    const auto inSize = static_cast<std::size_t>(entry.compressedSize);
    const auto outSize = static_cast<std::size_t>(entry.size);
    // The extra byte keeps the request above zero, so a buffer exists even for a compressed size
    // of 0.
    char* in = WholeBuffers::ensure(w.in, w.inSize, inSize + 1);
    char* out = WholeBuffers::ensure(w.out, w.outSize, outSize);
    // Fetches the bytes still compressed, so libzip does not verify the content; the length and
    // CRC checks below do that.
    zip_file_t* file = zip_fopen_index(zip_.get(), entry.index, ZIP_FL_COMPRESSED);
    if (!file) return false;
    const zip_int64_t got = zip_fread(file, in, inSize);
    zip_fclose(file);
    if (got != static_cast<zip_int64_t>(inSize)) return false;
    std::size_t produced = 0;
    if (libdeflate_deflate_decompress(w.inflater, in, inSize, out, outSize, &produced) != LIBDEFLATE_SUCCESS ||
        produced != outSize || libdeflate_crc32(0, out, outSize) != entry.crc)
        return false;
    inflatedTotal_ += entry.size;
    w.busy = true;
    // The view is valid only during this call. The sink's answer is ignored because there is no
    // further chunk to stop.
    sink(std::string_view(out, outSize));
    w.busy = false;
    return true;
}

// A sink that returns false ends the read early, and that counts as success. When streaming, an
// error can follow chunks already delivered, so callers must drop partial results. Although const,
// this changes buffer_ and inflatedTotal_, so threads must not share an archive without locking.
Result<void> ZipArchive::read(const Entry& entry, std::uint64_t maxBytes,
                              const std::function<bool(std::string_view)>& sink) const {
    if (entry.size > maxBytes)
        return readError(entry.name, 0, "a part of at most " + std::to_string(maxBytes) + " bytes");
    if (auto bomb = checkBomb(entry); !bomb) return bomb;
    if (readWhole(entry, sink)) return {};
    zip_file_t* file = zip_fopen_index(zip_.get(), entry.index, 0);
    if (!file) return readError(entry.name, 0, "a readable member (" + zipErrorText(zip_get_error(zip_.get())) + ")");
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(file, zip_fclose);
    // One buffer per archive, left uninitialised: members are many and mostly small.
    if (!buffer_) buffer_.reset(new char[kChunk]);
    char* buffer = buffer_.get();
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, kChunk);
        if (n < 0) return readError(entry.name, total, "intact deflate data (" + zipErrorText(zip_file_get_error(file)) + ")");
        if (n == 0) return {};
        total += static_cast<std::uint64_t>(n);
        // Counted and checked before the sink runs, so a chunk that crosses a limit is never
        // delivered.
        inflatedTotal_ += static_cast<std::uint64_t>(n);
        if (inflatedTotal_ > totalBudget_)
            return readError(entry.name, total, "a package inflating to at most " + std::to_string(totalBudget_) + " bytes in all");
        if (total > maxBytes)
            return readError(entry.name, total, "a part of at most " + std::to_string(maxBytes) + " bytes");
        // The declared size may lie; the ratio of what actually came out is what counts.
        if (total > limits_.ratioFloor && total / (compressedBound(entry) + 1) > limits_.maxRatio)
            return readError(entry.name, total, "a compression ratio below " + std::to_string(limits_.maxRatio) + ":1");
        if (!sink(std::string_view(buffer, static_cast<std::size_t>(n)))) return {};
    }
}

Result<std::string> ZipArchive::readAll(const Entry& entry, std::uint64_t maxBytes) const {
    std::string out;
    auto status = read(entry, maxBytes, [&](std::string_view chunk) {
        out.append(chunk);
        return true;
    });
    // Text gathered before a failure is dropped; the sink never stops early, so success means the
    // whole member.
    if (!status) return status.error();
    return out;
}

}  // namespace veskaro::automation::zip
