#include "tests/automation/xls/biff_builder.h"

namespace veskaro::automation::xls::build {

namespace {

void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

Art atom(std::uint16_t type, std::uint16_t instance, Bytes body, bool cut = false) {
    return Art{type, static_cast<std::uint16_t>(instance << 4), std::move(body), {}, cut};
}

Art container(std::uint16_t type, std::vector<Art> children) {
    return Art{type, 0x000F, {}, std::move(children), false};
}

Art fsp(std::uint32_t id, std::uint16_t shapeType, std::uint32_t flags) {
    Bytes body;
    put32(body, id);
    put32(body, flags);
    return atom(0xF00A, shapeType, std::move(body));
}

// A simple property first (text id 0), so the name is not the table's only entry.
Art fopt(const std::u16string& name) {
    Bytes body;
    const bool named = !name.empty();
    put16(body, 0x0080);
    put32(body, 0);
    if (named) {
        put16(body, 0x8000 | 0x0380);
        put32(body, static_cast<std::uint32_t>(2 * (name.size() + 1)));
        for (char16_t c : name) put16(body, c);
        put16(body, 0);
    }
    return atom(0xF00B, named ? 2 : 1, std::move(body));
}

Art clientAnchor(std::uint16_t lastColumn, std::uint16_t lastRow) {
    Bytes body;
    put16(body, 0x0002);
    for (std::uint16_t v : {std::uint16_t(0), std::uint16_t(0), std::uint16_t(0), std::uint16_t(0), lastColumn,
                            std::uint16_t(0), lastRow, std::uint16_t(0)})
        put16(body, v);
    return atom(0xF010, 0, std::move(body));
}

Art childAnchor() {
    Bytes body(16, 0);
    return atom(0xF00F, 0, std::move(body));
}

void write(const Art& art, Drawing& out) {
    Bytes body = art.body;
    if ((art.verInstance & 0xF) == 0xF) {
        Drawing inner;
        for (const Art& child : art.children) write(child, inner);
        const std::size_t base = out.bytes.size() + 8;
        for (std::size_t cut : inner.cuts) out.cuts.push_back(base + cut);
        body = std::move(inner.bytes);
    }
    put16(out.bytes, art.verInstance);
    put16(out.bytes, art.type);
    put32(out.bytes, static_cast<std::uint32_t>(body.size()));
    out.bytes.insert(out.bytes.end(), body.begin(), body.end());
    if (art.cutAfter) out.cuts.push_back(out.bytes.size());
}

}  // namespace

std::vector<Bytes> Drawing::pieces() const {
    std::vector<Bytes> out;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        out.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        from = cut;
    }
    if (from < bytes.size()) out.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
    return out;
}

Art shape(const ShapeSpec& spec) {
    std::vector<Art> records;
    records.push_back(fsp(spec.id, spec.shapeType, 0x0A00));
    records.push_back(fopt(spec.name));
    records.push_back(spec.anchored ? clientAnchor(spec.lastColumn, spec.lastRow) : childAnchor());
    records.push_back(atom(0xF011, 0, {}, true));
    if (spec.textbox) records.push_back(atom(0xF00D, 0, {}, true));
    return container(0xF004, std::move(records));
}

Art group(const ShapeSpec& groupShape, std::vector<Art> members) {
    std::vector<Art> groupRecords;
    groupRecords.push_back(atom(0xF009, 0, Bytes(16, 0)));  // the group's own coordinate space
    groupRecords.push_back(fsp(groupShape.id, 0, 0x0A01));
    groupRecords.push_back(fopt(groupShape.name));
    groupRecords.push_back(groupShape.anchored ? clientAnchor(groupShape.lastColumn, groupShape.lastRow) : childAnchor());
    groupRecords.push_back(atom(0xF011, 0, {}, true));
    std::vector<Art> children;
    children.push_back(container(0xF004, std::move(groupRecords)));
    for (Art& member : members) children.push_back(std::move(member));
    return container(0xF003, std::move(children));
}

Art sheetDrawing(std::vector<Art> shapes) {
    Bytes fdg;
    put32(fdg, static_cast<std::uint32_t>(shapes.size() + 1));
    put32(fdg, 1024 + static_cast<std::uint32_t>(shapes.size()));
    std::vector<Art> patriarch;
    patriarch.push_back(atom(0xF009, 0, Bytes(16, 0)));
    patriarch.push_back(fsp(1024, 0, 0x0005));
    std::vector<Art> top;
    top.push_back(container(0xF004, std::move(patriarch)));
    for (Art& s : shapes) top.push_back(std::move(s));
    std::vector<Art> dg;
    dg.push_back(atom(0xF008, 1, std::move(fdg)));
    dg.push_back(container(0xF003, std::move(top)));
    return container(0xF002, std::move(dg));
}

Drawing serialise(const Art& art) {
    Drawing out;
    write(art, out);
    return out;
}

Bytes obj8(std::uint16_t kind, std::uint16_t id) {
    Bytes out;
    put16(out, 0x15);
    put16(out, 18);
    put16(out, kind);
    put16(out, id);
    put16(out, 0x6011);
    out.resize(out.size() + 12, 0);
    put32(out, 0);  // ftEnd
    return out;
}

Bytes txo(std::uint16_t characters, std::uint16_t runBytes) {
    Bytes out;
    put16(out, 0x0212);
    put16(out, 0);
    out.resize(out.size() + 6, 0);
    put16(out, characters);
    put16(out, runBytes);
    out.resize(out.size() + 4, 0);
    return out;
}

Bytes compressedPiece(std::string_view latin1) {
    Bytes out{0};
    out.insert(out.end(), latin1.begin(), latin1.end());
    return out;
}

Bytes widePiece(std::u16string_view text) {
    Bytes out{1};
    for (char16_t c : text) put16(out, c);
    return out;
}

Bytes runs(std::uint16_t characters) {
    Bytes out;
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put16(out, characters);
    put16(out, 0);
    put32(out, 0);
    return out;
}

Bytes note8(std::uint16_t row, std::uint16_t column, std::uint16_t objectId, std::string_view author) {
    Bytes out;
    put16(out, row);
    put16(out, column);
    put16(out, 0);
    put16(out, objectId);
    put16(out, static_cast<std::uint32_t>(author.size()));
    out.push_back(0);
    out.insert(out.end(), author.begin(), author.end());
    out.push_back(0);
    return out;
}

Bytes bof(std::uint16_t version, std::uint16_t kind) {
    Bytes out;
    put16(out, version);
    put16(out, kind);
    put16(out, 0x1AA2);
    put16(out, 0x07CC);
    if (version == 0x0600) out.resize(16, 0);
    return out;
}

Sheet& Sheet::add(std::uint16_t type, Bytes data) {
    records_.emplace_back(type, std::move(data));
    return *this;
}

Sheet& Sheet::text8(std::uint16_t characters, std::vector<Bytes> pieces) {
    add(kTxo, txo(characters));
    for (Bytes& piece : pieces) add(kContinue, std::move(piece));
    return add(kContinue, runs(characters));
}

Sheet& Sheet::drawing(const Drawing& drawing,
                      const std::vector<std::vector<std::pair<std::uint16_t, Bytes>>>& between) {
    const auto pieces = drawing.pieces();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        add(kMsoDrawing, pieces[k]);
        if (k < between.size())
            for (const auto& [type, data] : between[k]) add(type, data);
    }
    return *this;
}

std::vector<BiffRecord> Sheet::records() const {
    std::vector<BiffRecord> out;
    std::uint64_t offset = 0;
    for (const auto& [type, data] : records_) {
        out.push_back(BiffRecord{type, std::span<const unsigned char>(data), offset, {}});
        offset += 4 + data.size();
    }
    return out;
}

Bytes Sheet::stream() const {
    Bytes out;
    for (const auto& [type, data] : records_) {
        put16(out, type);
        put16(out, static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

}  // namespace veskaro::automation::xls::build
