#include "automation/xls/office_art.h"

#include "automation/cfb/little_endian.h"
#include "automation/book/limits.h"
#include "text/utf.h"

namespace veskaro::automation::xls {

namespace {

using cfb::le16;
using cfb::le32;

constexpr std::uint16_t kDgContainer = 0xF002;
constexpr std::uint16_t kSpgrContainer = 0xF003;
constexpr std::uint16_t kSpContainer = 0xF004;
constexpr std::uint16_t kFsp = 0xF00A;
constexpr std::uint16_t kFopt = 0xF00B;
constexpr std::uint16_t kTertiaryFopt = 0xF122;
constexpr std::uint16_t kClientTextbox = 0xF00D;
constexpr std::uint16_t kClientAnchor = 0xF010;
constexpr std::uint16_t kClientData = 0xF011;

constexpr std::uint16_t kNameProperty = 0x0380;  // wzName
constexpr std::uint32_t kGroupFlag = 0x1;        // OfficeArtFSP fGroup

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kSheetAnchorSize = 18;  // flags and the eight corner fields

struct Frame {
    std::uint16_t type = 0;
    std::uint64_t end = 0;
    // Of a group container: the anchor of its group shape, which its members share.
    std::uint32_t bottomRow = 0, rightColumn = 0;
};

struct PendingShape {
    DrawnShape shape;
    bool group = false;
    bool anchored = false;
    bool clientData = false;
};

std::string nameFrom(std::span<const unsigned char> bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(le16(bytes.data() + i));
        if (unit == 0) break;  // the name is stored with its terminator
        units.push_back(unit);
    }
    std::string name = text::ToUtf8(units);
    if (name.size() > kMaxTextBytes) name.resize(kMaxTextBytes);
    return name;
}

// Of the properties only the name matters here; complex values follow the property
// table in its order, each as long as its property says.
void readProperties(std::span<const unsigned char> body, std::uint16_t count, DrawnShape& shape) {
    const std::uint64_t table = std::uint64_t{count} * 6;
    if (table > body.size()) return;
    std::uint64_t complexAt = table;
    for (std::uint64_t at = 0; at < table; at += 6) {
        const std::uint16_t id = le16(body.data() + at);
        if ((id & 0x8000) == 0) continue;
        const std::uint32_t size = le32(body.data() + at + 2);
        if (size > body.size() - complexAt) return;  // a value past the record: stop, keep the shape
        if ((id & 0x3FFF) == kNameProperty) shape.name = nameFrom(body.subspan(complexAt, size));
        complexAt += size;
    }
}

class DrawingWalk {
public:
    explicit DrawingWalk(std::span<const unsigned char> drawing) : drawing_(drawing) {}

    DrawingShapes run() {
        frames_.push_back(Frame{0, drawing_.size()});
        std::uint64_t at = 0;
        while (!out_.damageAt) {
            while (frames_.size() > 1 && at >= frames_.back().end) close();
            if (at >= frames_.back().end) break;
            at = step(at);
        }
        return std::move(out_);
    }

private:
    // Reads the record at `at`; returns where the next one starts (always further on).
    std::uint64_t step(std::uint64_t at) {
        const std::uint64_t room = frames_.back().end - at;
        if (room < kHeaderSize) return damage(at, "an OfficeArt record header of 8 bytes");
        const std::uint16_t verInstance = le16(drawing_.data() + at);
        const std::uint16_t type = le16(drawing_.data() + at + 2);
        const std::uint32_t length = le32(drawing_.data() + at + 4);
        const std::uint64_t body = at + kHeaderSize;
        if (length > room - kHeaderSize)
            return damage(at, "an OfficeArt record that ends within its container");
        if ((verInstance & 0xF) == 0xF && (type == kDgContainer || type == kSpgrContainer || type == kSpContainer)) {
            if (frames_.size() > kMaxDrawingDepth)
                return damage(at, "containers nested at most " + std::to_string(kMaxDrawingDepth) + " deep");
            open(type, body + length);
            return body;
        }
        atom(type, static_cast<std::uint16_t>(verInstance >> 4), drawing_.subspan(body, length));
        if (type == kClientData && shape_) {
            shape_->clientData = true;
            shape_->shape.clientDataEnd = body + length;
        }
        return body + length;
    }

    void open(std::uint16_t type, std::uint64_t end) {
        Frame frame{type, end, frames_.back().bottomRow, frames_.back().rightColumn};
        frames_.push_back(frame);
        if (type == kSpContainer) shape_ = PendingShape{};
    }

    void close() {
        const Frame frame = frames_.back();
        frames_.pop_back();
        if (frame.type != kSpContainer || !shape_) return;
        PendingShape pending = std::move(*shape_);
        shape_.reset();
        Frame& around = frames_.back();
        if (pending.group && pending.anchored && around.type == kSpgrContainer) {
            // The group shape comes first in its container: its members lie within it.
            around.bottomRow = pending.shape.bottomRow;
            around.rightColumn = pending.shape.rightColumn;
        }
        if (!pending.anchored) {
            pending.shape.bottomRow = around.bottomRow;
            pending.shape.rightColumn = around.rightColumn;
        }
        if (!pending.clientData) return;
        if (out_.shapes.size() >= kMaxShapes) {
            damage(frame.end, "at most " + std::to_string(kMaxShapes) + " shapes");
            return;
        }
        out_.shapes.push_back(std::move(pending.shape));
    }

    void atom(std::uint16_t type, std::uint16_t instance, std::span<const unsigned char> body) {
        if (!shape_) return;
        DrawnShape& shape = shape_->shape;
        switch (type) {
            case kFsp:
                if (body.size() >= 8) shape_->group = (le32(body.data() + 4) & kGroupFlag) != 0;
                break;
            case kFopt:
            case kTertiaryFopt:
                readProperties(body, instance, shape);
                break;
            case kClientAnchor:
                if (body.size() >= kSheetAnchorSize) {
                    shape.rightColumn = std::uint32_t{le16(body.data() + 10)} + 1;
                    shape.bottomRow = std::uint32_t{le16(body.data() + 14)} + 1;
                    shape_->anchored = true;
                }
                break;
            case kClientTextbox:
                shape.textbox = true;
                break;
            default:
                break;
        }
    }

    std::uint64_t damage(std::uint64_t at, std::string expected) {
        if (!out_.damageAt) {
            out_.damageAt = at;
            out_.expected = std::move(expected);
        }
        return drawing_.size();
    }

    std::span<const unsigned char> drawing_;
    std::vector<Frame> frames_;
    std::optional<PendingShape> shape_;
    DrawingShapes out_;
};

}  // namespace

DrawingShapes readDrawingShapes(std::span<const unsigned char> drawing) { return DrawingWalk(drawing).run(); }

}  // namespace veskaro::automation::xls
