#include "automation/open/open_book.h"

#include <cstdio>

#include "automation/ooxml/ooxml_book.h"
#include "automation/sniff/format_sniff.h"

namespace veskaro::automation {

namespace {

OpenedBook failed(OpenProblem problem, ReadError error) {
    OpenedBook out;
    out.problem = problem;
    out.error = std::move(error);
    return out;
}

OpenedBook fromArchive(Result<zip::ZipArchive> archive) {
    if (!archive) return failed(OpenProblem::Damaged, archive.error());
    auto book = ooxml::OoxmlBook::open(std::move(archive.value()));
    if (!book) return failed(OpenProblem::Damaged, book.error());
    OpenedBook out;
    out.reader = std::move(book.value());
    return out;
}

OpenedBook byFormat(BookFormat format) {
    switch (format) {
        case BookFormat::EncryptedOoxml:
            return failed(OpenProblem::Encrypted, readError("EncryptionInfo", 0, "an unencrypted workbook"));
        case BookFormat::LegacyXls:
            return failed(OpenProblem::Unsupported, readError("Workbook", 0, "a workbook format this reader knows"));
        case BookFormat::Empty:
            return failed(OpenProblem::NotWorkbook, readError("file", 0, "a non-empty file"));
        default:
            return failed(OpenProblem::NotWorkbook, readError("file", 0, "a zip package or a compound file"));
    }
}

}  // namespace

OpenedBook openBook(const std::string& path) {
    auto format = sniffFile(path);
    if (!format) return failed(OpenProblem::Unreadable, format.error());
    if (format.value() != BookFormat::Ooxml) return byFormat(format.value());
    return fromArchive(zip::ZipArchive::openFile(path));
}

OpenedBook openBookBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const BookFormat format = sniffHead(std::span<const unsigned char>(bytes, size));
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
    return "unknown";
}

}  // namespace veskaro::automation
