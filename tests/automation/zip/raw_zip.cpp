#include "tests/automation/zip/raw_zip.h"

#include <zlib.h>

#include <stdexcept>

namespace veskaro::fixtures::rawzip {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint64_t kMax32 = 0xFFFFFFFE;

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Only the fields whose 32-bit slot says 0xFFFFFFFF are in the zip64 field, in
// this order.
std::string zip64Extra(const RawEntry& e) {
    std::string body;
    if (e.size > kMax32) put64(body, e.size);
    if (e.compressedSize > kMax32) put64(body, e.compressedSize);
    if (body.empty()) return {};
    std::string extra;
    put16(extra, 0x0001);
    put16(extra, static_cast<std::uint16_t>(body.size()));
    return extra + body;
}

std::uint32_t slot32(std::uint64_t v) { return v > kMax32 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v); }

// The fields local and central headers share, from "version needed" to the extra length.
void putCommon(std::string& out, const RawEntry& e, const std::string& extra) {
    put16(out, extra.empty() ? 20 : 45);
    put16(out, e.flags);
    put16(out, e.method);
    put16(out, 0);       // time
    put16(out, 0x5021);  // date: 2020-01-01
    put32(out, e.crc);
    put32(out, slot32(e.compressedSize));
    put32(out, slot32(e.size));
    put16(out, static_cast<std::uint16_t>(e.name.size()));
    put16(out, static_cast<std::uint16_t>(extra.size()));
}

class RawDeflater {
public:
    RawDeflater() {
        if (deflateInit2(&z_, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2 failed");
    }
    ~RawDeflater() { deflateEnd(&z_); }

    void add(std::string_view bytes, bool last) {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z_.avail_in = static_cast<uInt>(bytes.size());
        char buffer[1 << 16];
        int rc = Z_OK;
        do {
            z_.next_out = reinterpret_cast<Bytef*>(buffer);
            z_.avail_out = sizeof buffer;
            rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
            out.append(buffer, sizeof buffer - z_.avail_out);
        } while (z_.avail_out == 0 || (last && rc != Z_STREAM_END));
    }

    std::string out;

private:
    z_stream z_{};
};

}  // namespace

std::uint32_t crc32Of(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

RawEntry stored(std::string name, std::string_view bytes) {
    RawEntry e{.name = std::move(name), .data = std::string(bytes), .method = kStored};
    e.crc = crc32Of(bytes);
    e.compressedSize = e.size = bytes.size();
    return e;
}

RawEntry deflated(std::string name, std::string_view bytes) {
    return deflatedFill(std::move(name), bytes, ' ', 0, {});
}

RawEntry deflatedRepeat(std::string name, char byte, std::uint64_t count) {
    return deflatedFill(std::move(name), {}, byte, count, {});
}

RawEntry deflatedFill(std::string name, std::string_view head, char byte, std::uint64_t count, std::string_view tail) {
    RawDeflater deflater;
    uLong crc = ::crc32(0, nullptr, 0);
    auto feed = [&](std::string_view bytes) {
        if (bytes.empty()) return;  // zlib answers a null buffer with the initial CRC
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        deflater.add(bytes, false);
    };
    feed(head);
    const std::string block(1 << 20, byte);
    for (std::uint64_t left = count; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        feed(std::string_view(block).substr(0, n));
        left -= n;
    }
    feed(tail);
    deflater.add({}, true);
    RawEntry e{.name = std::move(name), .data = std::move(deflater.out), .method = kDeflated};
    e.crc = static_cast<std::uint32_t>(crc);
    e.compressedSize = e.data.size();
    e.size = head.size() + count + tail.size();
    return e;
}

std::string archive(const std::vector<RawEntry>& entries) {
    std::string out, central;
    for (const auto& e : entries) {
        const std::string extra = zip64Extra(e);
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, kLocalSignature);
        putCommon(out, e, extra);
        out += e.name + extra + e.data;

        put32(central, kCentralSignature);
        put16(central, 0x031E);  // made by: unix, 3.0
        putCommon(central, e, extra);
        put16(central, 0);  // comment length
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, offset);
        central += e.name + extra;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, kEndSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint16_t>(entries.size()));
    put16(out, static_cast<std::uint16_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

}  // namespace veskaro::fixtures::rawzip
