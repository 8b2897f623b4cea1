// Damages the corpus's legacy (.xls) and binary (.xlsb) workbooks in thousands of
// seeded ways and asks the real engine, in a limited child process, whether each
// mutant's keyword is still found or the damage is said; a mutant that is neither,
// with the keyword's bytes and their frame untouched, is SILENT: text lost with no
// word to the user. See tools/README.md.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "mutation/keywords.h"
#include "mutation/mutators.h"
#include "mutation/originals.h"

namespace fs = std::filesystem;
using namespace mutation;

namespace {

// Each field but out has a default here, so a run needs only --out. The limits go to both the
// preparing of originals and the examining of mutants.
struct Options {
    std::string corpus = VESKARO_CORPUS_DIR;
    std::string out;
    std::uint64_t seed = 1;
    std::size_t xls = 3000, xlsb = 3000;
    std::string only;
    Limits limits;
};

const char* kUsage =
    "usage: mutation_run --out DIR [--corpus DIR] [--seed N] [--xls N] [--xlsb N] [--only TEXT]\n"
    "                    [--cpu SECONDS] [--memory MIB]\n"
    "Mutates the corpus's .xls and .xlsb workbooks (N mutants of each format, 3000 by\n"
    "default; --only keeps the originals whose path holds TEXT) and examines each mutant\n"
    "with the engine in a child limited to --cpu seconds (10) and --memory MiB (1024).\n"
    "Writes DIR/mutants.tsv (every mutant), DIR/silent.tsv and the silent, crashing and\n"
    "timed-out mutants' files under DIR/kept/; prints the counts per format and class.\n";

// Each flag must be followed by a value, so a turn of the loop eats two arguments. A last flag
// with no value, an unknown flag or a missing --out gives nullopt, and main then prints the usage.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string v = argv[++i];
        if (a == "--out") o.out = v;
        else if (a == "--corpus") o.corpus = v;
        else if (a == "--seed") o.seed = std::stoull(v);
        else if (a == "--xls") o.xls = std::stoul(v);
        else if (a == "--xlsb") o.xlsb = std::stoul(v);
        else if (a == "--only") o.only = v;
        else if (a == "--cpu") o.limits.cpuSeconds = std::stoi(v);
        else if (a == "--memory") o.limits.memoryMiB = std::stol(v);
        else return std::nullopt;
    }
    if (o.out.empty()) return std::nullopt;
    return o;
}

// A SplitMix64 step: neighbouring inputs come out as unrelated 64-bit values, so mutants with
// consecutive indexes do not get similar random sequences.
std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> corpusFiles(const Options& o, bool binary) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(o.corpus)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = lower(e.path().extension().string());
        // The whole extension is compared, so .xlsx and .xlsb files are not taken for .xls.
        if (ext != (binary ? ".xlsb" : ".xls")) continue;
        // The --only filter looks at the path below the corpus folder, so the name of the corpus
        // folder itself cannot match.
        const std::string rel = fs::relative(e.path(), o.corpus).string();
        if (o.only.empty() || rel.find(o.only) != std::string::npos) files.push_back(rel);
    }
    // Directory iteration has no fixed order. mutant() picks originals by position, so without the
    // sort one seed could give other mutants on another machine.
    std::sort(files.begin(), files.end());
    return files;
}

// A mutant's class once the engine has spoken: what was found or said comes first;
// only then do the keyword's bytes and their frame decide between lost content and
// silent damage.
struct Verdict {
    // One of the names in kClasses; mutant() compares it as text to decide which files to keep.
    std::string name;
    std::string detail;
};

Verdict judge(const Examined& e, bool keywordTouched, bool frameTouched) {
    switch (e.kind) {
        case Examined::Kind::Found: return {"found", e.detail};
        case Examined::Kind::Reported: return {"reported", e.detail};
        case Examined::Kind::Crash: return {"crash", e.detail};
        case Examined::Kind::Timeout: return {"timeout", e.detail};
        case Examined::Kind::OverMemory: return {"over-memory", e.detail};
        case Examined::Kind::Quiet: break;
    }
    // Only a Quiet result gets here. The keyword is checked first, so a mutant that hit both the
    // keyword and its frame counts as keyword-touched.
    if (keywordTouched) return {"keyword-touched", ""};
    if (frameTouched) return {"content-changed", ""};
    return {"SILENT", ""};
}

// The columns of the summary, in print order. A name that judge() returns but this list lacks
// would be missing from the table and from its total.
const std::vector<std::string> kClasses = {"found", "reported", "SILENT", "content-changed", "keyword-touched",
                                           "crash", "timeout", "over-memory"};

struct Tally {
    std::map<std::string, std::map<std::string, std::size_t>> perFormat;             // format -> class -> n
    // The outer key is the format and the class joined by a space, such as "xls SILENT", which is
    // why summary() searches it for the class name instead of comparing the whole key.
    std::map<std::string, std::map<std::string, std::size_t>> kindsOf;               // class -> kind -> n
};

// Runs the whole job: go() opens the tables, prepares the originals of one format at a time, makes
// and judges the wanted number of mutants, and prints the tallies last. Mutants run one after
// another, and each adds to the shared tables and tally_.
class Run {
public:
    explicit Run(Options o) : o_(std::move(o)) {}

    int go() {
        fs::create_directories(o_.out + "/kept");
        fs::create_directories(o_.out + "/work");
        all_.open(o_.out + "/mutants.tsv");
        silent_.open(o_.out + "/silent.tsv");
        const std::string head = "id\tformat\toriginal\tkeyword\tseed\tkind\tmutation\tclass\tdetail\n";
        all_ << head;
        silent_ << head;
        const auto facts = cellTextFacts(o_.corpus + "/expected.tsv");
        for (bool binary : {false, true}) {
            const std::size_t wanted = binary ? o_.xlsb : o_.xls;
            // A count of 0 skips the format before the costlier step of preparing its originals.
            if (wanted == 0) continue;
            std::vector<Original> originals = prepare(corpusFiles(o_, binary), facts);
            std::cerr << (binary ? "xlsb" : "xls") << ": " << originals.size() << " originals with keywords\n";
            if (originals.empty()) continue;
            for (std::size_t i = 0; i < wanted; ++i) mutant(originals, binary, i);
        }
        summary();
        return 0;
    }

private:
    // An original that cannot be prepared is named on stderr with the reason and left out, so the
    // rest of the run goes on. A file without an entry in facts is still tried, with an empty
    // list.
    std::vector<Original> prepare(const std::vector<std::string>& files,
                                  const std::map<std::string, std::vector<std::string>>& facts) {
        std::vector<Original> out;
        for (const std::string& rel : files) {
            std::string why;
            auto it = facts.find(rel);
            const std::vector<std::string> none;
            auto o = prepareOriginal(o_.corpus, rel, it == facts.end() ? none : it->second, o_.out + "/work", o_.limits, why);
            if (o) out.push_back(std::move(*o));
            else std::cerr << "  skipped " << rel << ": " << why << "\n";
        }
        return out;
    }

    void mutant(const std::vector<Original>& originals, bool binary, std::size_t i) {
        // Indexes go round the originals first and move to the next keyword after each full round.
        // With 3 originals, index 7 is original 1 in round 2, and if that one has 2 keywords it
        // uses keyword 0. Every original must hold at least one keyword, or the modulo below
        // divides by zero.
        const Original& o = originals[i % originals.size()];
        const std::size_t k = (i / originals.size()) % o.keywords.size();
        // The seed depends only on the run's seed, the format and the index, so one mutant can be
        // made again without the others. The 1 << 40 term keeps .xls and .xlsb mutants of the same
        // index apart.
        const std::uint64_t seed = splitmix(o_.seed * 1000003 + (binary ? 1ull << 40 : 0) + i);
        Rng rng(seed);
        char id[16];
        // Gives ids such as x00042 or b00042; the padding keeps file names in index order.
        std::snprintf(id, sizeof id, "%c%05zu", binary ? 'b' : 'x', i);
        const std::string path = o_.out + "/work/" + id + (binary ? ".xlsb" : ".xls");

        Mutation m;
        bool keywordTouched = false, frameTouched = false;
        std::string why;
        // About one .xls mutant in ten damages the compound file around the records. Both flags
        // stay false on this branch, so a quiet result is classed SILENT.
        if (!binary && rng() % 10 == 0) {
            m = mutateContainer(o.base, rng);
            m.description = "compound file: " + m.description;
            if (!writeBytes(applyEdits(o.base.file, m.edits), path)) why = "cannot write " + path;
        } else {
            // An .xlsb keeps its records in several parts, so one is drawn at random; an .xls uses
            // target 0.
            const std::size_t target = binary ? rng() % o.mutable_.size() : 0;
            const StreamMap& map = o.maps[k][target];
            const Bytes& original = targetBytes(o, target);
            m = mutateRecords(original, map.records, binary ? RecordFormat::Biff12 : RecordFormat::Biff, rng);
            keywordTouched = touchesAny(m.edits, map.keywordBytes);
            // The itemOrder ranges count only when the mutation acts on a whole record; an edit
            // inside a record is held against the frame alone.
            frameTouched = touchesAny(m.edits, map.contentFrame) || (m.wholeRecord && touchesAny(m.edits, map.itemOrder));
            const std::string part = targetName(o, target);
            // For .xlsb the kind starts with the part's stem, so a part named sheet1.bin gives
            // "sheet1:" and the summary counts kinds per part.
            m.kind = (binary ? fs::path(part).stem().string() + ":" : "") + m.kind;
            m.description = part + ": " + m.description;
            writeVariant(o, target, applyEdits(original, m.edits), path, why);
        }
        // A mutant that could not be written is reported and left out of the tables and tallies,
        // since there is no file to examine.
        if (!why.empty()) {
            std::cerr << id << ": " << why << "\n";
            return;
        }
        const Verdict v = judge(examineForked(path, o.keywords[k], o_.limits), keywordTouched, frameTouched);
        const std::string format = binary ? "xlsb" : "xls";
        tally_.perFormat[format][v.name]++;
        tally_.kindsOf[format + " " + v.name][m.kind]++;
        const std::string row = std::string(id) + "\t" + format + "\t" + o.relative + "\t" + o.keywords[k] + "\t" +
                                std::to_string(seed) + "\t" + m.kind + "\t" + m.description + "\t" + v.name + "\t" +
                                v.detail + "\n";
        all_ << row;
        if (v.name == "SILENT") silent_ << row;
        // The copy must come before the removal below. Its name joins id and original file name,
        // because many mutants share an original.
        if (v.name == "SILENT" || v.name == "crash" || v.name == "timeout" || v.name == "over-memory")
            fs::copy_file(path, o_.out + "/kept/" + id + "-" + fs::path(o.relative).filename().string(),
                          fs::copy_options::overwrite_existing);
        fs::remove(path);
        if ((i + 1) % 500 == 0) std::cerr << format << ": " << (i + 1) << " mutants\n";
    }

    void summary() {
        std::cout << "format";
        for (const auto& c : kClasses) std::cout << "\t" << c;
        std::cout << "\ttotal\n";
        for (const auto& [format, counts] : tally_.perFormat) {
            std::size_t total = 0;
            std::cout << format;
            for (const auto& c : kClasses) {
                // A class that never occurred has no entry in the map and prints as 0, so the rows
                // keep their columns.
                const auto it = counts.find(c);
                const std::size_t n = it == counts.end() ? 0 : it->second;
                total += n;
                std::cout << "\t" << n;
            }
            std::cout << "\t" << total << "\n";
        }
        for (const auto& [cls, kinds] : tally_.kindsOf) {
            if (cls.find("SILENT") == std::string::npos && cls.find("crash") == std::string::npos &&
                cls.find("timeout") == std::string::npos && cls.find("over-memory") == std::string::npos)
                continue;
            std::vector<std::pair<std::size_t, std::string>> sorted;
            for (const auto& [kind, n] : kinds) sorted.push_back({n, kind});
            // Sorting through reverse iterators puts the largest count first; equal counts come in
            // reverse order of name.
            std::sort(sorted.rbegin(), sorted.rend());
            std::cout << "\n" << cls << " by mutation:\n";
            for (const auto& [n, kind] : sorted) std::cout << "  " << n << "\t" << kind << "\n";
        }
    }

    Options o_;
    std::ofstream all_, silent_;
    Tally tally_;
};

}  // namespace

// Returns 2 for bad usage. A finished run returns 0 even with SILENT or crashing mutants, so a
// caller has to read the tables.
int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    return Run(*options).go();
}
