/*
 * Sniffs the first bytes of a workbook and routes it to the reader for its format. Zip packages go
 * through fromArchive, compound files and bare BIFF streams through fromSource, and the rest
 * becomes a refusal in byFormat. On POSIX one descriptor serves the checks, the sniffing and the
 * reading, so all of them see the same file even if the path is replaced meanwhile. Files up to
 * kMaxReadWhole are loaded into memory, while larger ones are read through the descriptor, whose
 * ownership then passes to the source or archive.
 */
#include "automation/open/open_book.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "automation/book/limits.h"
#include "automation/cfb/compound_file.h"
#include "automation/ooxml/ooxml_book.h"
#include "automation/sniff/format_sniff.h"
#include "automation/xls/old_biff_book.h"
#include "automation/xls/xls_book.h"
#include "automation/xlsb/xlsb_book.h"

namespace veskaro::automation {

namespace {

OpenedBook failed(OpenProblem problem, ReadError error) {
    OpenedBook out;
    out.problem = problem;
    out.error = std::move(error);
    return out;
}

// Moves only the ReaderOpening part across; the stamp keeps its default until openBook fills it
// in.
OpenedBook fromOpening(ReaderOpening opening) {
    OpenedBook out;
    static_cast<ReaderOpening&>(out) = std::move(opening);
    return out;
}

// A zip that cannot be opened is reported as damaged, because its head already said it was a zip.
// The binary check must come before the archive is moved into either reader.
OpenedBook fromArchive(Result<zip::ZipArchive> archive) {
    if (!archive) return failed(OpenProblem::Damaged, archive.error());
    if (xlsb::isBinaryPackage(archive.value())) return fromOpening(xlsb::openXlsbBook(std::move(archive.value())));
    return fromOpening(ooxml::openOoxmlBook(std::move(archive.value())));
}

// Gives the refusal for a format that no reader takes. Both the sniffed head and the compound
// directory lead here, so an encrypted package found inside a compound file gets the Encrypted
// problem, not NotWorkbook.
OpenedBook byFormat(BookFormat format) {
    switch (format) {
        case BookFormat::EncryptedOoxml:
            return failed(OpenProblem::Encrypted, readError("EncryptionInfo", 0, "an unencrypted workbook"));
        case BookFormat::Empty:
            return failed(OpenProblem::NotWorkbook, readError("file", 0, "a non-empty file"));
        default:
            return failed(OpenProblem::NotWorkbook, readError("file", 0, "a zip package or a compound file"));
    }
}

// Only the compound file's directory tells a legacy workbook from an encrypted
// package or some other document.
OpenedBook fromCompound(std::shared_ptr<const cfb::ByteSource> source, const OpenOptions& options) {
    auto file = cfb::CompoundFile::open(std::move(source));
    if (!file) return failed(OpenProblem::Damaged, file.error());
    // Classified while `file` still holds the compound file; the next branch moves it into the
    // reader.
    const BookFormat format = classifyCompound(file.value());
    if (format == BookFormat::LegacyXls)
        return fromOpening(xls::openXlsBook(std::move(file.value()), kMaxReadWhole, options));
    return byFormat(format);
}

// Formats read through the file's bytes as they lie: a compound file, or a bare BIFF
// stream of any version.
bool readFromSource(BookFormat format) {
    return format == BookFormat::OtherCompound || format == BookFormat::LegacyXls || format == BookFormat::OldBiff ||
           format == BookFormat::BiffStream;
}

// Expects a format that readFromSource accepts. Whatever is not a bare stream is treated as a
// compound file, including LegacyXls, which fromCompound confirms from the directory.
OpenedBook fromSource(BookFormat format, std::shared_ptr<const cfb::ByteSource> source, const OpenOptions& options) {
    if (format == BookFormat::OldBiff)
        return fromOpening(xls::openOldBiffBook(xls::WorkbookStream(std::move(source)), options.legacyCodePage));
    if (format == BookFormat::BiffStream) return fromOpening(xls::openBareWorkbookStream(std::move(source), options));
    return fromCompound(std::move(source), options);
}

}  // namespace

#ifdef _WIN32

OpenedBook openBook(const std::string& path, const OpenOptions& options) {
    // Taken before the file is read: if the file changes during opening, the stamp is the older
    // one and a later comparison sees a difference. Taken afterwards, it could vouch for content
    // that was not read.
    const auto stamp = StampOf(path);
    auto format = sniffFile(path);
    if (!format) return failed(OpenProblem::Unreadable, format.error());
    OpenedBook out;
    if (format.value() == BookFormat::Ooxml) out = fromArchive(zip::ZipArchive::openFile(path));
    else if (readFromSource(format.value())) out = fromSource(format.value(), cfb::openFileSource(path), options);
    else out = byFormat(format.value());
    // Without a stamp the book still opens, with the default stamp of zero size and time.
    if (stamp) out.stamp = *stamp;
    return out;
}

#else

namespace {

// Closes the descriptor on every early return. Whoever hands the descriptor on must set `fd` to
// -1, or it would be closed under its new owner.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The whole file in one call; a file cut short since it was looked at gives fewer
// bytes, and the container's reader says what is missing.
std::optional<std::size_t> readWhole(int fd, void* dst, std::size_t size) {
    // pread may return less than asked, so the loop continues from `have`. For a size of 100,
    // reads of 60 and 40 give 100; if the file now ends at 70, reads of 60, 10 and 0 give 70. An
    // interrupted call is repeated, and any other error gives nullopt with errno still set for
    // systemError.
    std::size_t have = 0;
    while (have < size) {
        const ssize_t n = ::pread(fd, static_cast<char*>(dst) + have, size - have, static_cast<off_t>(have));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    return have;
}

// Reads errno, so it must be called right after the failed call, before another one can change it.
ReadError systemError(const char* expected) {
    return readError("file", 0, std::string(expected) + " (" + std::strerror(errno) + ")");
}

}  // namespace

OpenedBook openBook(const std::string& path, const OpenOptions& options) {
    Descriptor file;
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) return failed(OpenProblem::Unreadable, systemError("a file that can be opened"));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return failed(OpenProblem::Unreadable, systemError("a file that can be read"));
    // Whatever the path said, what was opened is what counts: a file swapped for a
    // FIFO after the walk looked at it is refused here.
    if (!S_ISREG(st.st_mode)) return failed(OpenProblem::NotWorkbook, readError("file", 0, "a regular file"));
    // The flag was needed only for opening. It is cleared once the file is known to be regular, so
    // that later readers get a descriptor in ordinary blocking mode.
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failed(OpenProblem::Unreadable, systemError("a file that can be read"));
    // Uses the same formula as StampOf, so an unchanged file compares equal whichever of the two
    // made the stamp. It comes from the open descriptor and thus describes the file actually read.
    const FileStamp stamp{static_cast<std::uint64_t>(st.st_size),
                          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};

    unsigned char head[kSniffHeadSize] = {};
    ssize_t got = 0;
    do {
        // Reading at an explicit offset leaves the file position at 0, where the stream made by
        // fdopen further down begins.
        got = ::pread(file.fd, head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return failed(OpenProblem::Unreadable, systemError("a file that can be read"));
    // Only the bytes actually read are passed on, so the zero padding of a short file is not
    // sniffed as content.
    BookFormat format = sniffHead(std::span<const unsigned char>(head, static_cast<std::size_t>(got)));

    OpenedBook out;
    // Refused formats are settled first, before memory is allocated for the whole file.
    if (format != BookFormat::Ooxml && !readFromSource(format)) {
        out = byFormat(format);
    } else if (stamp.size <= kMaxReadWhole) {
        const auto size = static_cast<std::size_t>(stamp.size);
        if (format == BookFormat::Ooxml) {
            // Left uninitialised because readWhole overwrites it; only the first *have bytes are
            // handed on as valid.
            auto bytes = std::make_unique_for_overwrite<char[]>(size);
            const auto have = readWhole(file.fd, bytes.get(), size);
            if (!have) return failed(OpenProblem::Unreadable, systemError("a file that can be read"));
            out = fromArchive(zip::ZipArchive::openOwned(std::move(bytes), *have));
        } else {
            std::vector<unsigned char> bytes(size);
            const auto have = readWhole(file.fd, bytes.data(), size);
            if (!have) return failed(OpenProblem::Unreadable, systemError("a file that can be read"));
            // Drops the zeroed tail when the file turned out shorter than its stamp, so the reader
            // does not take padding for data.
            bytes.resize(*have);
            out = fromSource(format, cfb::memorySource(std::move(bytes)), options);
        }
    } else if (readFromSource(format)) {
        // Too large to load, so the source reads from the descriptor on demand for as long as the
        // book is in use.
        out = fromSource(format, cfb::descriptorSource(file.fd, stamp.size), options);
        file.fd = -1;  // the source owns it now
    } else {
        // When fdopen fails it does not take the descriptor, so `file` still closes it on return.
        std::FILE* stream = ::fdopen(file.fd, "rb");
        if (!stream) return failed(OpenProblem::Unreadable, systemError("a file that can be read"));
        file.fd = -1;  // the stream, then the archive, owns it now
        out = fromArchive(zip::ZipArchive::openStream(stream, stamp.size));
    }
    out.stamp = stamp;
    return out;
}

#endif

// Sniffs and routes like openBook but leaves the stamp at its default, as there is no file. Source
// formats get their own copy of the bytes, whereas the zip archive is given the caller's pointer;
// that is the case in which the buffer's lifetime matters.
OpenedBook openBookBytes(const void* data, std::size_t size, const OpenOptions& options) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const BookFormat format = sniffHead(std::span<const unsigned char>(bytes, size));
    if (readFromSource(format))
        return fromSource(format, cfb::memorySource(std::vector<unsigned char>(bytes, bytes + size)), options);
    if (format != BookFormat::Ooxml) return byFormat(format);
    return fromArchive(zip::ZipArchive::openBytes(data, size));
}

const char* describe(OpenProblem problem) {
    switch (problem) {
        case OpenProblem::None: return "opened";
        case OpenProblem::Unreadable: return "the file cannot be read";
        case OpenProblem::Encrypted: return "the workbook is encrypted with a password";
        case OpenProblem::Unsupported: return "the workbook format is not supported yet";
        case OpenProblem::NotWorkbook: return "the file is not a workbook";
        case OpenProblem::Damaged: return "the workbook is damaged";
    }
    // Reached only by a value outside the enumeration, since each named problem returns above.
    return "unknown";
}

}  // namespace veskaro::automation
