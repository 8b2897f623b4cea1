/*
 * Reads legacy workbooks into streams and binary packages into inflated members, and writes
 * packages and plain bytes back to disk. The functions that take why fill it when they fail.
 * Contents are held whole in memory, so callers can replace one piece and write the rest
 * unchanged.
 */
#include "workbook_files.h"

#include <zip.h>

#include <fstream>

#include "automation/cfb/compound_file.h"

namespace mutation {

namespace {

bool sameAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

std::optional<Streams> readCompoundStreams(const std::string& path, std::string& why) {
    using namespace veskaro::automation::cfb;
    auto file = CompoundFile::openFile(path);
    if (!file) {
        why = "no compound file: " + file.error().describe();
        return std::nullopt;
    }
    Streams out;
    bool found = false;
    // Entry 0 is the root, so only streams directly beneath it are taken; storages and what they
    // hold are left out.
    for (std::uint32_t id : file->children(0)) {
        const DirEntry& e = file->entries()[id];
        if (e.type != kStreamEntry) continue;
        auto data = file->readStream(e, 256u << 20);
        // A stream that cannot be read is dropped and the others are kept; if it was the workbook,
        // the check after the loop reports it as not found.
        if (!data) continue;
        if (!found && (sameAscii(e.name, "Workbook") || sameAscii(e.name, "Book"))) {
            // Taken before the push, so it is the index this stream is about to get. The first
            // match wins if both names occur.
            out.workbook = out.streams.size();
            found = true;
        }
        out.streams.push_back({e.name, Bytes(data->begin(), data->end())});
    }
    if (!found) {
        why = "no Workbook or Book stream";
        return std::nullopt;
    }
    return out;
}

// All or nothing: one unreadable or short member fails the whole package. Members keep the
// package's order.
std::optional<std::vector<NamedStream>> readZipMembers(const std::string& path, std::string& why) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) {
        why = "no zip package (libzip error " + std::to_string(error) + ")";
        return std::nullopt;
    }
    std::vector<NamedStream> members;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_file_t* f = nullptr;
        if (zip_stat_index(z, i, 0, &st) != 0 || !(f = zip_fopen_index(z, i, 0))) {
            why = "member " + std::to_string(i) + " unreadable: " + zip_strerror(z);
            zip_discard(z);
            return std::nullopt;
        }
        // Sized from the directory's inflated size; reading fewer bytes than that counts as an
        // error.
        Bytes data(st.size, '\0');
        const zip_int64_t n = zip_fread(f, data.data(), data.size());
        zip_fclose(f);
        if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) {
            why = std::string("member ") + st.name + " short";
            zip_discard(z);
            return std::nullopt;
        }
        members.push_back({st.name, std::move(data)});
    }
    // Closes the archive without writing, which suits one that was only read.
    zip_discard(z);
    return members;
}

bool writeZip(const std::vector<NamedStream>& members, const std::string& path, std::string& why) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) {
        why = "cannot create " + path + " (libzip error " + std::to_string(error) + ")";
        return false;
    }
    for (const NamedStream& m : members) {
        // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
        // members must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(z, m.data.data(), m.data.size(), 0);
        const zip_int64_t index = src ? zip_file_add(z, m.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // The archive owns a source only once it has been added, so after a failed add it is
            // freed here.
            if (src) zip_source_free(src);
            why = "cannot add " + m.name + ": " + zip_strerror(z);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // The compressing and writing happen here, so a full disk shows up only now. A failed close
    // leaves the archive open, hence the discard.
    if (zip_close(z) != 0) {
        why = std::string("cannot write ") + path + ": " + zip_strerror(z);
        zip_discard(z);
        return false;
    }
    return true;
}

bool writeBytes(const Bytes& bytes, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check covers opening, writing and flushing, since a failure in an earlier step stays set
    // in the stream.
    return static_cast<bool>(out.flush());
}

}  // namespace mutation
