#include "automation/xls/sheet_objects.h"

#include <algorithm>
#include <unordered_map>

#include "automation/cfb/little_endian.h"
#include "automation/book/limits.h"
#include "automation/xls/obj_record.h"
#include "automation/xls/office_art.h"
#include "automation/xls/txo_text.h"

namespace veskaro::automation::xls {

namespace {

using cfb::le16;

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kMsoDrawing = 0x00EC;
constexpr std::uint16_t kObj = 0x005D;
constexpr std::uint16_t kTxo = 0x01B6;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kNote = 0x001C;
constexpr std::uint16_t kChartSubstream = 0x0020;  // BOF's substream type

// BIFF5/7 notes longer than one record go on in NOTE records with this row.
constexpr std::uint16_t kNoteContinuation = 0xFFFF;

// What a CONTINUE record continues.
enum class Owner { None, Drawing, Obj, Txo };

struct SheetObject {
    ObjRecord obj;
    std::uint64_t drawingAt = 0;  // bytes of drawing before the OBJ record
    bool ownLayout = false;  // the BIFF5/7 layout: anchor and text in the record
    std::vector<unsigned char> record;  // of that layout: the OBJ with its CONTINUE records
    bool hasTxo = false;
    TxoText txo;
};

struct Note5 {
    std::uint16_t row = 0, column = 0;
    std::string bytes;
};

struct DrawingPiece {
    std::uint64_t at = 0;      // in the joined drawing
    std::uint64_t offset = 0;  // of the payload in the stream
};

class SheetWalk {
public:
    SheetWalk(bool biff8, const ByteTextDecoder& decode) : biff8_(biff8), decode_(decode) {}

    SheetObjects run(std::span<const BiffRecord> records) {
        collect(records);
        return assemble();
    }

private:
    // Takes the records of the sheet itself; a substream nested in it (an embedded
    // chart, BOF to EOF) keeps its own drawing and objects, which are not the sheet's.
    void collect(std::span<const BiffRecord> records) {
        // A chart sheet anchors its objects within the chart, not to cells.
        chartSheet_ = !records.empty() && records[0].type == kBof && records[0].data.size() >= 4 &&
                      le16(records[0].data.data() + 2) == kChartSubstream;
        std::size_t depth = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const BiffRecord& record = records[i];
            if (record.type == kBof) {
                if (i > 0) ++depth;
                continue;
            }
            if (record.type == kEof) {
                if (depth == 0) return;
                --depth;
                continue;
            }
            if (depth == 0) take(record);
        }
    }

    void take(const BiffRecord& record) {
        switch (record.type) {
            case kMsoDrawing:
                appendDrawing(record);
                break;
            case kContinue:
                takeContinue(record);
                break;
            case kObj:
                takeObj(record);
                break;
            case kTxo:
                owner_ = Owner::None;
                if (objects_.empty() || objects_.back().hasTxo) break;  // text of no object
                objects_.back().hasTxo = objects_.back().txo.begin(record.data, biff8_);
                if (objects_.back().hasTxo) owner_ = Owner::Txo;
                break;
            case kNote:
                takeNote(record);
                owner_ = Owner::None;
                break;
            default:
                owner_ = Owner::None;
                break;
        }
    }

    void takeContinue(const BiffRecord& record) {
        switch (owner_) {
            case Owner::Drawing:
                appendDrawing(record);
                break;
            case Owner::Obj:
                if (!objects_.back().ownLayout) {
                    takeLaterDrawing(record);
                } else {
                    auto& bytes = objects_.back().record;
                    bytes.insert(bytes.end(), record.data.begin(), record.data.end());
                }
                break;
            case Owner::Txo: {
                // Runs never start like an OfficeArt record (their font index would
                // be past 61,439), so the drawing going on is told apart from them.
                TxoText& txo = objects_.back().txo;
                if (txo.claimedNone() && !looksLikeDrawing(record.data)) {
                    if (txo.addUnclaimed(record.data))
                        damage(record.offset, "a TXO record counting the characters its CONTINUE records hold");
                    break;
                }
                if (txo.wantsText() || (txo.wantsRuns() && !looksLikeDrawing(record.data))) txo.add(record.data);
                else takeLaterDrawing(record);
                break;
            }
            case Owner::None:
                break;
        }
    }

    // Once a sheet's drawing has filled one record's worth, the application goes on
    // with it in CONTINUE records even after an OBJ or a TXO's text; such a record
    // starts with an OfficeArt record of its own.
    void takeLaterDrawing(const BiffRecord& record) {
        if (looksLikeDrawing(record.data)) appendDrawing(record);
    }

    static bool looksLikeDrawing(std::span<const unsigned char> data) {
        if (data.size() < 8) return false;
        const std::uint16_t type = le16(data.data() + 2);
        return type >= 0xF000 && type <= 0xF1FF;
    }

    void appendDrawing(const BiffRecord& record) {
        pieces_.push_back({drawing_.size(), record.offset + 4});
        drawing_.insert(drawing_.end(), record.data.begin(), record.data.end());
        owner_ = Owner::Drawing;
    }

    void takeObj(const BiffRecord& record) {
        owner_ = Owner::None;
        auto obj = biff8_ ? readObj8(record.data) : std::nullopt;
        // Some writers of BIFF8 files give OBJ records in the BIFF5 layout, without
        // drawing records; those hold their anchor and text themselves.
        const bool ownLayout = !obj;
        if (ownLayout) obj = readObj5(record.data);
        if (!obj) {
            damage(record.offset, "an OBJ record that starts with its kind and id");
            return;
        }
        if (objects_.size() >= kMaxShapes) {
            damage(record.offset, "at most " + std::to_string(kMaxShapes) + " objects");
            return;
        }
        SheetObject object;
        object.obj = *obj;
        object.drawingAt = drawing_.size();
        object.ownLayout = ownLayout;
        if (ownLayout) object.record.assign(record.data.begin(), record.data.end());
        objects_.push_back(std::move(object));
        owner_ = Owner::Obj;
    }

    void takeNote(const BiffRecord& record) {
        const auto data = record.data;
        if (biff8_) {
            // Row, column, flags, then the id of the comment object that holds the text.
            if (data.size() < 8) return damage(record.offset, "a NOTE record of at least 8 bytes");
            noteCells_.emplace(le16(data.data() + 6), std::pair{le16(data.data()), le16(data.data() + 2)});
            return;
        }
        // Row, column, length, then the text in the code page; a long text goes on in
        // NOTE records with no cell of their own.
        if (data.size() < 6) return damage(record.offset, "a NOTE record of at least 6 bytes");
        const std::uint16_t row = le16(data.data());
        const std::size_t length = std::min<std::size_t>(le16(data.data() + 4), data.size() - 6);
        if (row != kNoteContinuation) {
            if (notes5_.size() >= kMaxShapes)
                return damage(record.offset, "at most " + std::to_string(kMaxShapes) + " notes");
            notes5_.push_back({row, le16(data.data() + 2), {}});
        } else if (notes5_.empty()) {
            return;
        }
        notes5_.back().bytes.append(reinterpret_cast<const char*>(data.data() + 6), length);
    }

    SheetObjects assemble() {
        DrawingShapes drawn;
        if (!drawing_.empty()) drawn = readDrawingShapes(drawing_);
        if (drawn.damageAt) damage(streamOffset(*drawn.damageAt), drawn.expected);
        std::size_t next = 0;  // drawn shapes before it are taken
        for (SheetObject& object : objects_) {
            if (object.ownLayout) {
                if (object.obj.kind != kGroupObject) out_.shapes.push_back(ownLayoutEntry(object));
                continue;
            }
            const DrawnShape* shape = shapeOf(drawn.shapes, object.drawingAt, next);
            if (object.obj.kind != kGroupObject) out_.shapes.push_back(drawnEntry(object, shape));
        }
        addNotes5();
        return std::move(out_);
    }

    ShapeEntry drawnEntry(SheetObject& object, const DrawnShape* shape) const {
        ShapeEntry entry;
        entry.nameStored = shape && !shape->name.empty();
        entry.name = entry.nameStored ? shape->name : defaultName(object.obj);
        entry.text = object.hasTxo ? object.txo.finish(decode_) : std::string{};
        entry.hasTextFrame = object.hasTxo || (shape && shape->textbox) || holdsText(object.obj.kind);
        if (object.obj.kind == kNoteObject) {
            entry.note = true;
            if (auto cell = noteCells_.find(object.obj.id); cell != noteCells_.end()) {
                entry.bottomRow = std::uint32_t{cell->second.first} + 1;
                entry.rightColumn = std::uint32_t{cell->second.second} + 1;
            }
        } else if (shape && !chartSheet_) {
            entry.bottomRow = shape->bottomRow;
            entry.rightColumn = shape->rightColumn;
        }
        return entry;
    }

    ShapeEntry ownLayoutEntry(SheetObject& object) const {
        ShapeEntry entry;
        entry.name = defaultName(object.obj);
        if (object.hasTxo) entry.text = object.txo.finish(decode_);
        else if (const auto text = obj5Text(object.record, object.obj.kind); !text.empty()) entry.text = decoded(text);
        entry.hasTextFrame = object.hasTxo || holdsText(object.obj.kind);
        entry.bottomRow = object.obj.bottomRow;
        entry.rightColumn = object.obj.rightColumn;
        return entry;
    }

    // The drawn shape whose client data the OBJ record follows: the one that ends
    // right where the record stands, or else, for writers that give the drawing in
    // one piece and the OBJ records after it, the next one in order.
    static const DrawnShape* shapeOf(const std::vector<DrawnShape>& shapes, std::uint64_t at, std::size_t& next) {
        const auto found = std::lower_bound(shapes.begin() + static_cast<std::ptrdiff_t>(next), shapes.end(), at,
                                            [](const DrawnShape& s, std::uint64_t v) { return s.clientDataEnd < v; });
        if (found != shapes.end() && found->clientDataEnd == at) {
            next = static_cast<std::size_t>(found - shapes.begin()) + 1;
            return &*found;
        }
        if (next < shapes.size() && shapes[next].clientDataEnd <= at) return &shapes[next++];
        return nullptr;
    }

    void addNotes5() {
        std::uint32_t number = 0;
        for (const Note5& note : notes5_) {
            if (out_.shapes.size() >= kMaxShapes) {
                damage(0, "at most " + std::to_string(kMaxShapes) + " objects and notes");
                return;
            }
            ShapeEntry entry;
            entry.name = "Comment " + std::to_string(++number);
            entry.text = decoded(std::span(reinterpret_cast<const unsigned char*>(note.bytes.data()), note.bytes.size()));
            entry.hasTextFrame = entry.note = true;
            entry.bottomRow = std::uint32_t{note.row} + 1;
            entry.rightColumn = std::uint32_t{note.column} + 1;
            out_.shapes.push_back(std::move(entry));
        }
    }

    std::string decoded(std::span<const unsigned char> bytes) const {
        if (bytes.empty() || !decode_) return {};
        std::string text = decode_(bytes);
        if (text.size() > kMaxTextBytes) text.resize(kMaxTextBytes);
        return text;
    }

    static std::string defaultName(const ObjRecord& obj) {
        return std::string(objectKindName(obj.kind)) + " " + std::to_string(obj.id);
    }

    std::uint64_t streamOffset(std::uint64_t at) const {
        const auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), at,
                                            [](std::uint64_t v, const DrawingPiece& p) { return v < p.at; });
        if (piece == pieces_.begin()) return 0;
        const DrawingPiece& p = *std::prev(piece);
        return p.offset + (at - p.at);
    }

    void damage(std::uint64_t offset, std::string expected) {
        if (!out_.error) out_.error = readError(biff8_ ? "Workbook" : "Book", offset, std::move(expected));
    }

    bool biff8_;
    bool chartSheet_ = false;
    const ByteTextDecoder& decode_;
    Owner owner_ = Owner::None;
    std::vector<unsigned char> drawing_;
    std::vector<DrawingPiece> pieces_;
    std::vector<SheetObject> objects_;
    std::unordered_map<std::uint16_t, std::pair<std::uint16_t, std::uint16_t>> noteCells_;
    std::vector<Note5> notes5_;
    SheetObjects out_;
};

}  // namespace

SheetObjects readSheetObjects(std::span<const BiffRecord> records, bool biff8, const ByteTextDecoder& decode) {
    return SheetWalk(biff8, decode).run(records);
}

}  // namespace veskaro::automation::xls
