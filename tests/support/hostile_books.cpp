#include "tests/support/hostile_books.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "tests/support/minimal_ooxml.h"
#include "tools/xml_escape.h"

namespace veskaro::fixtures {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";

std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRelNs) + "/" + std::string(type) +
           "\" Target=\"" + std::string(target) + "\"/>";
}

std::string relationships(const std::string& body) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

// A workbook of `sheets` sheets, sheet i related to the part `sheetPart(i)`.
MinimalOoxml manySheets(int sheets, const std::function<std::string(int)>& sheetPart) {
    MinimalOoxml book = minimalOoxml();
    std::string list, rels;
    for (int i = 1; i <= sheets; ++i) {
        const std::string n = std::to_string(i);
        list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += relationship("rId" + n, "worksheet", sheetPart(i));
    }
    book.workbook.bytes = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                          std::string(kRelNs) + "\"><sheets>" + list + "</sheets></workbook>";
    book.workbookRels.bytes = relationships(rels);
    return book;
}

void check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

void write(const fs::path& path, const std::vector<ZipEntry>& entries) {
    std::string why;
    if (!writeZip(path, entries, ZipMethod::Deflated, &why)) throw std::runtime_error(why);
}

// Removes a tree whose paths may be longer than the system takes whole.
void removeAt(int parent, const char* name) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            std::vector<std::string> names;
            while (dirent* e = ::readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
            for (const auto& n : names) removeAt(::dirfd(dir), n.c_str());
            ::closedir(dir);
        } else {
            ::close(fd);
        }
        ::unlinkat(parent, name, AT_REMOVEDIR);
    } else {
        ::unlinkat(parent, name, 0);
    }
}

}  // namespace

std::vector<ZipEntry> sheetsSharingADrawing(int sheets, int shapes) {
    MinimalOoxml book = manySheets(sheets, [](int i) { return "worksheets/sheet" + std::to_string(i) + ".xml"; });
    book.sheet.bytes = worksheetXml("");
    for (int i = 2; i <= sheets; ++i)
        book.extraParts.push_back({"xl/worksheets/sheet" + std::to_string(i) + ".xml", worksheetXml("")});
    for (int i = 1; i <= sheets; ++i)
        book.extraParts.push_back({"xl/worksheets/_rels/sheet" + std::to_string(i) + ".xml.rels",
                                   relationships(relationship("rId1", "drawing", "../drawings/drawing1.xml"))});
    std::string drawing = "<xdr:wsDr xmlns:xdr=\"" + std::string(kDrawingNs) + "\">";
    drawing.reserve(drawing.size() + static_cast<std::size_t>(shapes) * 9 + 16);
    for (int k = 0; k < shapes; ++k) drawing += "<xdr:sp/>";
    book.extraParts.push_back({"xl/drawings/drawing1.xml", drawing + "</xdr:wsDr>"});
    return book.entries();
}

std::vector<ZipEntry> sheetsSharingOnePart(int sheets, int cells, std::string_view text) {
    MinimalOoxml book = manySheets(sheets, [](int) { return "worksheets/sheet1.xml"; });
    std::string rows;
    for (int r = 1; r <= cells; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + xmlEscape(text) + " " + n +
                "</t></is></c></row>";
    }
    book.sheet.bytes = worksheetXml(rows);
    return book.entries();
}

std::vector<ZipEntry> bookWithUnreadableDrawing(std::string_view text) {
    MinimalOoxml book =
        minimalOoxml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + xmlEscape(text) + "</t></is></c></row>");
    book.extraParts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                               relationships(relationship("rId1", "drawing", "../drawings/drawing1.xml"))});
    book.extraParts.push_back(
        {"xl/drawings/drawing1.xml", "<!DOCTYPE wsDr [<!ENTITY e \"x\">]><xdr:wsDr xmlns:xdr=\"" +
                                         std::string(kDrawingNs) + "\"><xdr:sp/></xdr:wsDr>"});
    return book.entries();
}

HostileFolder::HostileFolder(const TempDir& dir, std::string_view keyword, bool lockedFolder) {
    root_ = dir.path() / "hostile";
    fs::create_directories(root_);
    ordinary_ = root_ / "ordinary.xlsx";
    write(ordinary_, minimalOoxml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + xmlEscape(keyword) +
                                  "</t></is></c></row>")
                         .entries());

    // Asks for far more work than its size: found in bounded time, not reported.
    write(root_ / "one-part-many-sheets.xlsx", sheetsSharingOnePart(4000, 30000, "row"));

    // Searched as far as they can be read, and reported.
    const fs::path shapes = root_ / "shapes-bomb.xlsx";
    write(shapes, sheetsSharingADrawing(2000, 100'000));
    const fs::path drawing = root_ / "unreadable-drawing.xlsx";
    write(drawing, bookWithUnreadableDrawing("text"));
    const fs::path ratio = root_ / "ratio-bomb.xlsx";
    MinimalOoxml bomb = minimalOoxml();
    bomb.sheet.bytes = worksheetXml(std::string(24u << 20, ' '));
    write(ratio, bomb.entries());

    // Folder entries that are no workbook files, whatever their names say.
    const fs::path fifo = root_ / "pipe.xlsx";
    check(::mkfifo(fifo.c_str(), 0644) == 0, "mkfifo");
    const fs::path linkToFifo = root_ / "link-to-pipe.xlsx";
    fs::create_symlink(fifo, linkToFifo);
    const fs::path device = root_ / "device.xlsx";
    fs::create_symlink("/dev/null", device);
    const fs::path dangling = root_ / "dangling.xlsx";
    fs::create_symlink(root_ / "gone.xlsx", dangling);
    const fs::path socket = root_ / "socket.xlsx";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        check(fd >= 0, "socket");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socket.native().size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
        std::strcpy(address.sun_path, socket.c_str());
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        check(bound, "bind");
    }
    reported_ = {shapes, drawing, ratio, fifo, linkToFifo, device, dangling, socket};

    if (lockedFolder) {
        locked_ = root_ / "locked";
        fs::create_directories(locked_);
        write(locked_ / "inside.xlsx", minimalOoxml().entries());
        check(::chmod(locked_.c_str(), 0) == 0, "chmod");
        reported_.push_back(locked_);
    }
    makeDeepFolder();
    reported_.push_back(missingTarget());
}

// Folders nested until their path is longer than the system takes: the walk meets a
// folder it cannot name.
void HostileFolder::makeDeepFolder() {
    deep_ = root_ / "deep";
    fs::create_directories(deep_);
    const std::string name(200, 'd');
    int fd = ::open(deep_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(fd >= 0, "open");
    std::string path = deep_.string();
    bool tooLongFound = false;
    while (path.size() < PATH_MAX + name.size()) {
        check(::mkdirat(fd, name.c_str(), 0755) == 0, "mkdirat");
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        check(next >= 0, "openat");
        fd = next;
        path += "/" + name;
        // The walk lists a folder by its path with a separator after it.
        if (!tooLongFound && path.size() + 1 >= PATH_MAX) {
            reported_.push_back(path);
            tooLongFound = true;
        }
    }
    ::close(fd);
}

void HostileFolder::openToEveryone() const {
    for (fs::path p = root_; p != root_.root_path(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && (st.st_mode & 0005) != 0005) ::chmod(p.c_str(), (st.st_mode & 07777) | 0755);
        if (p == fs::temp_directory_path()) break;
    }
}

HostileFolder::~HostileFolder() {
    if (!locked_.empty()) ::chmod(locked_.c_str(), 0755);
    if (!deep_.empty()) {
        const int parent = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent >= 0) {
            removeAt(parent, "deep");
            ::close(parent);
        }
    }
}

}  // namespace veskaro::fixtures
