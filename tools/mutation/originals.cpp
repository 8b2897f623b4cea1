/*
 * Turns a workbook of the corpus into an Original that mutants can be made from. prepareOriginal
 * takes the file apart, writes the untouched pieces back as the base file and tries candidate
 * keywords on it. A keyword stays only if a map locates its bytes and the forked examination finds
 * it in the base. Targets are numbered: a legacy file has just its workbook stream, a binary one
 * has the members listed in mutable_, and the maps follow the same order.
 */
#include "originals.h"

#include "biff12_map.h"
#include "biff_map.h"
#include "keywords.h"

namespace mutation {

namespace {

// The second number bounds the forked examinations per original, which are the slow part of the
// search.
constexpr std::size_t kKeywordsPerOriginal = 2, kCandidatesTried = 8;

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One map per target, in target order. For a binary package the shared strings are searched first,
// because cells in the sheets refer to them by index: the items holding the keyword must be known
// before any sheet is mapped.
std::vector<StreamMap> mapsFor(const Original& o, const std::vector<Bytes>& encodings) {
    if (!o.binary) return {mapBiffStream(o.compound.streams[o.compound.workbook].data, encodings)};
    std::set<std::uint32_t> items;
    for (std::size_t i : o.mutable_)
        if (endsWith(lower(o.members[i].name), "sharedstrings.bin")) items = biff12KeywordItems(o.members[i].data, encodings);
    std::vector<StreamMap> maps;
    for (std::size_t i : o.mutable_) maps.push_back(mapBiff12Part(o.members[i].data, encodings, items));
    return maps;
}

// The shared strings as stored, when the facts name no cell text.
std::vector<std::string> storedTexts(const Original& o) {
    std::vector<std::u16string> texts;
    if (!o.binary) texts = biffSharedStrings(o.compound.streams[o.compound.workbook].data);
    for (std::size_t i : o.mutable_)
        if (endsWith(lower(o.members[i].name), "sharedstrings.bin")) texts = biff12SharedStrings(o.members[i].data);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < texts.size() && i < 200; ++i) out.push_back(utf8FromUtf16(texts[i]));
    return out;
}

// Fills the legacy or the binary half of the original, depending on o.binary, which must be set
// before the call.
bool takeApart(Original& o, const std::string& path, std::string& why) {
    if (!o.binary) {
        auto streams = readCompoundStreams(path, why);
        if (!streams) return false;
        o.compound = std::move(*streams);
        // The container is built anew from its streams, as it is for each variant, so base and
        // mutants share one layout scheme. An empty file means the writer refused.
        o.base = writeCompound(o.compound.streams);
        if (o.base.file.empty()) why = "too large for the compound writer";
        return !o.base.file.empty();
    }
    auto members = readZipMembers(path, why);
    if (!members) return false;
    o.members = std::move(*members);
    // Names are compared in lower case, and indices into members are kept, so they stay valid in a
    // copy of the original.
    for (std::size_t i = 0; i < o.members.size(); ++i) {
        const std::string name = lower(o.members[i].name);
        if (endsWith(name, "xl/workbook.bin") || endsWith(name, "xl/sharedstrings.bin") ||
            (name.find("xl/worksheets/") != std::string::npos && endsWith(name, ".bin")))
            o.mutable_.push_back(i);
    }
    if (o.mutable_.empty()) why = "no binary workbook part";
    return !o.mutable_.empty();
}

}  // namespace

std::optional<Original> prepareOriginal(const std::string& corpus, const std::string& relative,
                                        const std::vector<std::string>& cellTexts, const std::string& workDir,
                                        const Limits& limits, std::string& why) {
    Original o;
    o.relative = relative;
    o.binary = endsWith(lower(relative), ".xlsb");
    if (!takeApart(o, corpus + "/" + relative, why)) return std::nullopt;
    const std::string basePath = workDir + (o.binary ? "/base.xlsb" : "/base.xls");
    // The base goes through writeVariant with target 0's own bytes, so a mutant differs from it by
    // its damage and not by the way it was written.
    if (!writeVariant(o, o.binary ? 0 : o.compound.workbook, targetBytes(o, 0), basePath, why)) return std::nullopt;

    std::size_t tried = 0;
    auto candidates = keywordCandidates(cellTexts);
    // Only when the facts yield no usable word are the file's own shared strings read.
    if (candidates.empty()) candidates = keywordCandidates(storedTexts(o));
    for (const std::string& keyword : candidates) {
        if (o.keywords.size() >= kKeywordsPerOriginal || tried >= kCandidatesTried) break;
        auto maps = mapsFor(o, keywordEncodings(keyword, !o.binary));
        bool located = false;
        for (const auto& m : maps) located = located || !m.keywordBytes.empty();
        // A keyword whose bytes are not located costs no examination, so it does not count as
        // tried.
        if (!located) continue;
        ++tried;
        // If the unchanged base does not yield the keyword, a mutant that misses it would prove
        // nothing.
        if (examineForked(basePath, keyword, limits).kind != Examined::Kind::Found) continue;
        // Both lists grow together: maps[k] belongs to keywords[k].
        o.keywords.push_back(keyword);
        o.maps.push_back(std::move(maps));
    }
    if (o.keywords.empty()) {
        why = candidates.empty() ? "no cell text of four characters or more in the facts or shared strings"
                                 : "no keyword both stored whole and found in the base";
        return std::nullopt;
    }
    return o;
}

// The target number matters only for a binary package. The reference points into the original and
// lasts no longer than it does.
const Bytes& targetBytes(const Original& o, std::size_t target) {
    return o.binary ? o.members[o.mutable_[target]].data : o.compound.streams[o.compound.workbook].data;
}

std::string targetName(const Original& o, std::size_t target) {
    return o.binary ? o.members[o.mutable_[target]].name : o.compound.streams[o.compound.workbook].name;
}

// Works on a copy of the streams or members, so the original can serve the next mutant. The
// replacement may have another size, since the container is laid out or zipped anew around it.
bool writeVariant(const Original& o, std::size_t target, const Bytes& replacement, const std::string& path,
                  std::string& why) {
    if (o.binary) {
        std::vector<NamedStream> members = o.members;
        members[o.mutable_[target]].data = replacement;
        return writeZip(members, path, why);
    }
    std::vector<NamedStream> streams = o.compound.streams;
    streams[o.compound.workbook].data = replacement;
    const CompoundLayout layout = writeCompound(streams);
    if (layout.file.empty()) {
        why = "too large for the compound writer";
        return false;
    }
    if (!writeBytes(layout.file, path)) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace mutation
