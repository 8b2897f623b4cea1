#include "automation/stored/stored_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "automation/book/limits.h"

namespace veskaro::automation::stored {

namespace {

// A format version in front of every value: bytes of another layout are refused,
// never read as this one.
constexpr std::uint8_t kOutlineTag = 0xB1, kDetailTag = 0xD1, kChunkTag = 0xC2;

// Writes into a buffer it grows itself: a chunk is millions of one-byte numbers, and
// a string's push_back checks and terminates each.
class Writer {
public:
    void byte(std::uint8_t b) { *room(1) = static_cast<char>(b); }
    void number(std::uint64_t v) {
        char* at = room(kMaxVarint);
        std::size_t n = 0;
        while (v >= 0x80) {
            at[n++] = static_cast<char>(v | 0x80);
            v >>= 7;
        }
        at[n++] = static_cast<char>(v);
        used_ -= kMaxVarint - n;
    }
    // Rows and columns as a difference from the cell before, mostly 0 or 1.
    void signedNumber(std::int64_t v) {
        number((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    void text(std::string_view t) {
        number(t.size());
        raw(t);
    }
    void raw(std::string_view t) {
        if (!t.empty()) std::memcpy(room(t.size()), t.data(), t.size());
    }
    void reserve(std::size_t n) {
        if (n > out_.size()) out_.resize(n);
    }
    void error(const ReadError& e) {
        text(e.part);
        number(e.offset);
        text(e.expected);
    }
    void optionalError(const std::optional<ReadError>& e) {
        byte(e ? 1 : 0);
        if (e) error(*e);
    }
    std::string take() {
        out_.resize(used_);
        used_ = 0;
        return std::move(out_);
    }

private:
    static constexpr std::size_t kMaxVarint = 10;  // 64 bits, seven a byte
    char* room(std::size_t n) {
        if (out_.size() - used_ < n) out_.resize(std::max(out_.size() * 2, used_ + n + 64));
        char* at = out_.data() + used_;
        used_ += n;
        return at;
    }

    std::string out_;
    std::size_t used_ = 0;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return ok_ && at_ == in_.size(); }

    std::uint8_t byte() {
        if (at_ >= in_.size()) return fail(), 0;
        return static_cast<std::uint8_t>(in_[at_++]);
    }
    std::uint64_t number() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            if (!ok_) return 0;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return v;
        }
        return fail(), 0;
    }
    std::uint32_t number32() {
        const std::uint64_t v = number();
        if (v > UINT32_MAX) return fail(), 0;
        return static_cast<std::uint32_t>(v);
    }
    std::int64_t signedNumber() {
        const std::uint64_t v = number();
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    // A count of things each at least `each` bytes long: never more than the bytes
    // left can hold, so a damaged count cannot make a huge allocation.
    std::size_t count(std::size_t each = 1) {
        const std::uint64_t n = number();
        if (!ok_ || n > (in_.size() - at_) / each) return fail(), 0;
        return static_cast<std::size_t>(n);
    }
    std::string text() { return bytes(number()); }
    std::size_t at() const { return at_; }
    // The next `n` bytes, when that many are left.
    std::string_view view(std::uint64_t n) {
        if (!ok_ || n > in_.size() - at_) return fail(), std::string_view();
        const std::string_view v = in_.substr(at_, static_cast<std::size_t>(n));
        at_ += static_cast<std::size_t>(n);
        return v;
    }
    // `n` bytes, when that many are left.
    std::string bytes(std::uint64_t n) { return std::string(view(n)); }
    ReadError error() {
        ReadError e;
        e.part = text();
        e.offset = number();
        e.expected = text();
        return e;
    }
    std::optional<ReadError> optionalError() {
        const std::uint8_t has = byte();
        if (has > 1) return fail(), std::nullopt;
        if (!has) return std::nullopt;
        return error();
    }
    void fail() { ok_ = false; }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Half the cells of a table are numbers, and their texts are digits LZ4 cannot
// pack: a text that is a plain decimal is kept as its digits' value and scale.
// The low bit of the head tells the two apart.
constexpr unsigned kMaxDecimalDigits = 19;  // what a uint64 holds, whatever the digits

// Written from the last digit back into `buffer`; a repeat search makes millions.
constexpr std::size_t kDecimalRoom = 2 * kMaxDecimalDigits + 8;
std::string_view formatDecimal(char (&buffer)[kDecimalRoom], bool negative, unsigned scale, std::uint64_t digits) {
    char* const end = buffer + kDecimalRoom;
    char* at = end;
    unsigned written = 0;
    do {
        if (scale != 0 && written == scale) *--at = '.';
        *--at = static_cast<char>('0' + digits % 10);
        digits /= 10;
        ++written;
    } while (digits != 0 || written <= scale);
    if (negative) *--at = '-';
    return {at, static_cast<std::size_t>(end - at)};
}

// The value and scale of `t` when it is a decimal that prints back as itself.
bool asDecimal(std::string_view t, std::uint64_t& digits, unsigned& scale, bool& negative) {
    std::string_view body = t;
    negative = !body.empty() && body.front() == '-';
    if (negative) body.remove_prefix(1);
    if (body.empty() || body.size() > kMaxDecimalDigits + 1) return false;
    digits = 0;
    scale = 0;
    bool point = false;
    unsigned count = 0;
    for (const char ch : body) {
        if (ch == '.' && !point) {
            point = true;
            continue;
        }
        if (ch < '0' || ch > '9' || ++count > kMaxDecimalDigits) return false;
        digits = digits * 10 + static_cast<unsigned>(ch - '0');
        if (point) ++scale;
    }
    char buffer[kDecimalRoom];
    return formatDecimal(buffer, negative, scale, digits) == t;
}

void writeCellText(Writer& out, std::string_view t) {
    std::uint64_t digits = 0;
    unsigned scale = 0;
    bool negative = false;
    if (asDecimal(t, digits, scale, negative)) {
        out.number((static_cast<std::uint64_t>(scale * 2 + (negative ? 1 : 0)) << 1) | 1);
        out.number(digits);
        return;
    }
    out.number(static_cast<std::uint64_t>(t.size()) << 1);
    out.raw(t);
}

// Steps over one text, checking what it holds.
void skipCellText(Reader& in) {
    const std::uint64_t head = in.number();
    if ((head & 1) == 0) return (void)in.view(head >> 1);
    if ((head >> 2) > kMaxDecimalDigits) return in.fail();
    (void)in.number();
}

// One text whose head is at the start of `in`, which was checked by skipCellText.
std::string_view viewCellText(Reader in, std::string& buffer) {
    const std::uint64_t head = in.number();
    if ((head & 1) == 0) return in.view(head >> 1);
    char digits[kDecimalRoom];
    const std::uint64_t value = in.number();
    buffer = formatDecimal(digits, ((head >> 1) & 1) != 0, static_cast<unsigned>(head >> 2), value);
    return buffer;
}

template <class T>
std::optional<T> finished(Reader& in, T value) {
    if (!in.atEnd()) return std::nullopt;
    return value;
}

template <class E>
bool enumIn(std::uint8_t v, E last) {
    return v <= static_cast<std::uint8_t>(last);
}

}  // namespace

std::string EncodeOutline(const BookOutline& o) {
    Writer out;
    out.byte(kOutlineTag);
    out.byte(static_cast<std::uint8_t>(o.problem));
    out.error(o.openError);
    out.byte(o.plain ? 1 : 0);
    out.number(o.sheets.size());
    for (std::size_t i = 0; i < o.sheets.size(); ++i) {
        out.text(o.sheets[i].name);
        out.byte(static_cast<std::uint8_t>(o.sheets[i].kind));
        out.byte(static_cast<std::uint8_t>(o.sheets[i].visibility));
        out.number(i < o.cellSource.size() ? o.cellSource[i] : 0);
    }
    out.number(o.sources.size());
    for (const SourceScan& s : o.sources) {
        out.number(s.firstChunk);
        out.number(s.chunks);
        out.optionalError(s.end);
    }
    out.number(o.chunkCount);
    return out.take();
}

std::optional<BookOutline> DecodeOutline(std::string_view bytes) {
    Reader in(bytes);
    BookOutline o;
    if (in.byte() != kOutlineTag) return std::nullopt;
    const std::uint8_t problem = in.byte();
    if (!enumIn(problem, OpenProblem::Damaged)) return std::nullopt;
    o.problem = static_cast<OpenProblem>(problem);
    o.openError = in.error();
    const std::uint8_t plain = in.byte();
    if (plain > 1) return std::nullopt;
    o.plain = plain == 1;
    const std::size_t sheets = in.count(4);
    if (sheets > kMaxSheets) return std::nullopt;
    for (std::size_t i = 0; i < sheets && in.ok(); ++i) {
        SheetEntry entry;
        entry.name = in.text();
        const std::uint8_t kind = in.byte(), visibility = in.byte();
        if (!enumIn(kind, SheetKind::Macrosheet) || !enumIn(visibility, SheetVisibility::VeryHidden)) return std::nullopt;
        entry.kind = static_cast<SheetKind>(kind);
        entry.visibility = static_cast<SheetVisibility>(visibility);
        o.sheets.push_back(std::move(entry));
        o.cellSource.push_back(in.number32());
    }
    const std::size_t sources = in.count(3);
    for (std::size_t i = 0; i < sources && in.ok(); ++i) {
        SourceScan s;
        s.firstChunk = in.number32();
        s.chunks = in.number32();
        s.end = in.optionalError();
        o.sources.push_back(std::move(s));
    }
    o.chunkCount = in.number32();
    if (!in.ok()) return std::nullopt;
    // Every sheet names a source that is there, and every source's chunks are the
    // workbook's: what the reader indexes with these numbers is within bounds.
    for (const std::uint32_t source : o.cellSource)
        if (source >= o.sources.size()) return std::nullopt;
    for (const SourceScan& s : o.sources)
        if (s.firstChunk > o.chunkCount || s.chunks > o.chunkCount - s.firstChunk) return std::nullopt;
    return finished(in, std::move(o));
}

namespace {

void encodeShape(Writer& out, const ShapeEntry& s) {
    out.text(s.name);
    out.text(s.text);
    out.byte(static_cast<std::uint8_t>((s.nameStored ? 1 : 0) | (s.hasTextFrame ? 2 : 0) | (s.note ? 4 : 0)));
    out.number(s.bottomRow);
    out.number(s.rightColumn);
}

ShapeEntry decodeShape(Reader& in) {
    ShapeEntry s;
    s.name = in.text();
    s.text = in.text();
    const std::uint8_t flags = in.byte();
    if (flags > 7) in.fail();
    s.nameStored = flags & 1;
    s.hasTextFrame = flags & 2;
    s.note = flags & 4;
    s.bottomRow = in.number32();
    s.rightColumn = in.number32();
    return s;
}

void encodeErrors(Writer& out, const std::vector<ReadError>& errors) {
    out.number(errors.size());
    for (const ReadError& e : errors) out.error(e);
}

std::vector<ReadError> decodeErrors(Reader& in) {
    std::vector<ReadError> errors;
    const std::size_t n = in.count(3);
    for (std::size_t i = 0; i < n && in.ok(); ++i) errors.push_back(in.error());
    return errors;
}

}  // namespace

std::string EncodeDetail(const BookDetail& d) {
    Writer out;
    out.byte(kDetailTag);
    out.optionalError(d.sharedError);
    out.number(d.damage.size());
    for (const StepDamage& s : d.damage) {
        out.byte(static_cast<std::uint8_t>(s.step));
        out.number(s.index);
        out.error(s.error);
        out.number(s.position);
    }
    out.number(d.groups.size());
    for (const ShapeGroup& g : d.groups) {
        out.number(g.bytes);
        out.number(g.shapes.size());
        for (const ShapeEntry& s : g.shapes) encodeShape(out, s);
    }
    out.number(d.sheetShapes.size());
    for (const SheetShapesRecord& s : d.sheetShapes) {
        out.number(s.groups.size());
        for (const std::uint32_t g : s.groups) out.number(g);
        encodeErrors(out, s.unreadable);
    }
    return out.take();
}

std::optional<BookDetail> DecodeDetail(std::string_view bytes) {
    Reader in(bytes);
    BookDetail d;
    if (in.byte() != kDetailTag) return std::nullopt;
    d.sharedError = in.optionalError();
    const std::size_t damage = in.count(6);
    for (std::size_t i = 0; i < damage && in.ok(); ++i) {
        StepDamage s;
        const std::uint8_t step = in.byte();
        if (!enumIn(step, Step::Shapes)) return std::nullopt;
        s.step = static_cast<Step>(step);
        s.index = in.number32();
        s.error = in.error();
        s.position = in.number();
        d.damage.push_back(std::move(s));
    }
    const std::size_t groups = in.count(2);
    for (std::size_t i = 0; i < groups && in.ok(); ++i) {
        ShapeGroup g;
        g.bytes = in.number();
        const std::size_t shapes = in.count(5);
        for (std::size_t k = 0; k < shapes && in.ok(); ++k) g.shapes.push_back(decodeShape(in));
        d.groups.push_back(std::move(g));
    }
    const std::size_t sheets = in.count(2);
    for (std::size_t i = 0; i < sheets && in.ok(); ++i) {
        SheetShapesRecord s;
        const std::size_t n = in.count();
        for (std::size_t k = 0; k < n && in.ok(); ++k) {
            const std::uint32_t g = in.number32();
            if (g >= d.groups.size()) return std::nullopt;
            s.groups.push_back(g);
        }
        s.unreadable = decodeErrors(in);
        d.sheetShapes.push_back(std::move(s));
    }
    if (!in.ok()) return std::nullopt;
    return finished(in, std::move(d));
}

std::string EncodeChunk(const CellChunk& chunk) {
    Writer out;
    // Room for the texts and a few bytes a cell: one allocation, not one per doubling.
    std::size_t room = 16 + chunk.cells.size() * 4;
    for (const std::string& t : chunk.texts) room += t.size() + 2;
    out.reserve(room);
    out.byte(kChunkTag);
    out.number(chunk.texts.size());
    for (const std::string& t : chunk.texts) writeCellText(out, t);
    out.number(chunk.cells.size());
    std::int64_t row = 0, column = 0;
    std::uint32_t nextNew = 0;
    for (const StoredCell& c : chunk.cells) {
        const std::int64_t rowStep = static_cast<std::int64_t>(c.row) - row;
        out.signedNumber(rowStep);
        // Along a row the next cell is mostly the next column; a new row starts
        // over at its first column.
        if (rowStep == 0)
            out.signedNumber(static_cast<std::int64_t>(c.column) - column - 1);
        else
            out.number(c.column);
        // Most texts are met first where they are used: 0 takes the next unused one.
        if (c.text == nextNew) {
            out.number(0);
            ++nextNew;
        } else {
            out.number(std::uint64_t{c.text} + 1);
        }
        row = c.row;
        column = c.column;
    }
    return out.take();
}

std::optional<ChunkView> DecodeChunkView(std::string bytes) {
    ChunkView view;
    view.bytes_ = std::move(bytes);
    // Offsets of texts are kept in 32 bits.
    if (view.bytes_.size() > UINT32_MAX) return std::nullopt;
    Reader in(view.bytes_);
    if (in.byte() != kChunkTag) return std::nullopt;
    const std::size_t texts = in.count();
    view.textAt_.reserve(texts);
    for (std::size_t i = 0; i < texts && in.ok(); ++i) {
        view.textAt_.push_back(static_cast<std::uint32_t>(in.at()));
        skipCellText(in);
    }
    const std::size_t cells = in.count(3);
    view.cells_.reserve(cells);
    std::int64_t row = 0, column = 0;
    std::uint64_t nextNew = 0;
    for (std::size_t i = 0; i < cells && in.ok(); ++i) {
        const std::int64_t rowStep = in.signedNumber();
        row += rowStep;
        if (rowStep == 0)
            column += in.signedNumber() + 1;
        else
            column = static_cast<std::int64_t>(std::min<std::uint64_t>(in.number(), UINT32_MAX + 1ull));
        const std::uint64_t ref = in.number();
        const std::uint64_t text = ref == 0 ? nextNew++ : ref - 1;
        if (row < 0 || row > UINT32_MAX || column < 0 || column > UINT32_MAX || text >= texts) return std::nullopt;
        view.cells_.push_back(
            {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(text)});
    }
    if (!in.atEnd()) return std::nullopt;
    return view;
}

std::optional<CellChunk> DecodeChunk(std::string_view bytes) {
    std::optional<ChunkView> view = DecodeChunkView(std::string(bytes));
    if (!view) return std::nullopt;
    CellChunk chunk;
    chunk.texts.reserve(view->textCount());
    std::string buffer;
    for (std::uint32_t i = 0; i < view->textCount(); ++i) chunk.texts.emplace_back(view->text(i, buffer));
    chunk.cells = view->cells();
    return chunk;
}

std::string_view ChunkView::text(std::uint32_t index, std::string& buffer) const {
    if (index >= textAt_.size()) return {};
    return viewCellText(Reader(std::string_view(bytes_).substr(textAt_[index])), buffer);
}

}  // namespace veskaro::automation::stored
