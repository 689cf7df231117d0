#include "pairing/wos_reference.h"

#include "ei/encoding_marks.h"
#include "ei/export_files.h"
#include "platform/ordered_work.h"
#include "platform/path_text.h"
#include "text/ansi_codec.h"
#include "text/text_arena.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ruvuvov1::WosReference {

namespace {

bool IsTagUnit(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

// A tag's two characters as one number, which every line of a file is
// compared by at once; 0 for no tag.
using Tag = std::uint16_t;
constexpr Tag TagCode(std::string_view tag) {
    return static_cast<Tag>(static_cast<unsigned char>(tag[0]) << 8 | static_cast<unsigned char>(tag[1]));
}
constexpr Tag kPT = TagCode("PT"), kER = TagCode("ER"), kUT = TagCode("UT"), kDI = TagCode("DI"), kPY = TagCode("PY"),
              kBP = TagCode("BP"), kAR = TagCode("AR"), kAU = TagCode("AU"), kAF = TagCode("AF"), kC1 = TagCode("C1"),
              kTI = TagCode("TI"), kC3 = TagCode("C3"), kSN = TagCode("SN"), kEI = TagCode("EI"), kSO = TagCode("SO"),
              kVL = TagCode("VL");

// The tag of a line that begins a field («TI …», «ER»), or 0 for a continuation line.
template <typename Char>
Tag TagOf(std::basic_string_view<Char> line) {
    if (line.size() < 2 || !IsTagUnit(static_cast<unsigned char>(line[0])) ||
        !IsTagUnit(static_cast<unsigned char>(line[1])))
        return 0;
    if (line.size() > 2 && line[2] != Char(' ')) return 0;
    return static_cast<Tag>(line[0] << 8 | line[1]);
}

TextView Trimmed(TextView text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r')) text.remove_suffix(1);
    return text;
}

// «[A; B] address» as its names and its address.
Address AddressOf(TextView line) {
    Address address{{}, line};
    if (line.empty() || line[0] != u'[') return address;
    std::size_t close = line.find(u']');
    if (close == TextView::npos) return address;
    TextView names = line.substr(1, close - 1);
    for (std::size_t from = 0; from <= names.size();) {
        std::size_t end = names.find(u';', from);
        if (end == TextView::npos) end = names.size();
        if (TextView name = Trimmed(names.substr(from, end - from)); !name.empty()) address.authors.push_back(name);
        from = end + 1;
    }
    address.text = Trimmed(line.substr(close + 1));
    return address;
}

// One record's fields as its lines come.
class PaperBuilder {
public:
    void Line(Tag tag, TextView value) {
        if (tag) tag_ = tag;
        switch (tag_) {
            case kUT: paper_.ut = value; break;
            case kDI: paper_.doi = value; break;
            case kPY: paper_.year = value; break;
            case kBP: paper_.firstPage = value; break;
            case kAR: paper_.articleNumber = value; break;
            case kSN: paper_.issn = value; break;
            case kEI: paper_.eIssn = value; break;
            case kSO: Join(paper_.source, value); break;
            case kVL: paper_.volume = value; break;
            case kAU: paper_.au.push_back(value); break;
            case kAF: paper_.af.push_back(value); break;
            case kC1: paper_.addresses.push_back(AddressOf(value)); break;
            case kTI: Join(paper_.title, value); break;
            case kC3: Join(c3_, value); break;  // «A; B; C», wrapped where WOS wraps it
            default: break;
        }
    }

    Paper Take() {
        for (std::size_t from = 0; from <= c3_.size();) {
            std::size_t end = c3_.find(u"; ", from);
            if (end == Text::npos) end = c3_.size();
            if (TextView name = Trimmed(TextView(c3_).substr(from, end - from)); !name.empty()) paper_.c3.emplace_back(name);
            from = end + 2;
        }
        c3_.clear();
        tag_ = 0;
        Paper paper = std::move(paper_);
        paper_ = {};
        return paper;
    }

private:
    static void Join(Text& text, TextView line) {
        if (!text.empty()) text += u' ';
        text += line;
    }

    Tag tag_ = 0;
    Paper paper_;
    Text c3_;
};


}  // namespace

bool IsOwnUt(TextView ut) {
    if (!ut.starts_with(u"WOS:")) return false;
    TextView number = ut.substr(4);
    auto all = [](TextView text, auto test) {
        for (char16_t c : text)
            if (!test(c)) return false;
        return !text.empty();
    };
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    auto hex = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); };
    // WOS's own have 15 digits; this program writes EI's and Inspec's accession numbers, or «EI» and a hash.
    if (number.size() == 15 && all(number, digit)) return false;
    return number.empty() || all(number, digit) || (number.size() == 15 && number.starts_with(u"EI") && all(number.substr(2), hex));
}

namespace {

// A file's lines, one by one, into papers.
class LineReader {
public:
    explicit LineReader(std::uint32_t file) : file_(file) {}

    // One line, without its line end.
    void Line(TextView line) {
        if (!line.empty() && line[0] == u'\uFEFF') line.remove_prefix(1);
        Tag tag = TagOf(line);
        TextView value = Trimmed(line.size() > 3 ? line.substr(3) : TextView());
        if (tag == kPT) {
            inRecord_ = true;
        } else if (!inRecord_) {
            return;
        } else if (tag == kER) {
            inRecord_ = false;
            papers_.push_back(builder_.Take());
            papers_.back().file = file_;
        } else if (tag || line.starts_with(u"   ")) {
            builder_.Line(tag, value);
        }
    }

    std::vector<Paper> Take() { return std::move(papers_); }

private:
    std::uint32_t file_;
    PaperBuilder builder_;
    bool inRecord_ = false;
    std::vector<Paper> papers_;
};

// Calls visit(line) for each line of the stretch, its line end («\n», «\r\n») taken off.
template <typename Char, typename Visit>
void ForEachLine(std::basic_string_view<Char> text, Visit visit) {
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find(Char('\n'), from);
        if (end == std::basic_string_view<Char>::npos) end = text.size();
        std::basic_string_view<Char> line = text.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == Char('\r')) line.remove_suffix(1);
        visit(line);
    }
}

// Calls visit(line) for each line of a text whose lines end in LF or CR
// LF, or, where it holds no LF at all (saved so by an old editor), in CR:
// a lone CR among LF line ends ends no line, as WOS readers take it.
template <typename Visit>
void ForEachLineOfAnyEnds(TextView text, Visit visit) {
    if (text.find(u'\n') != TextView::npos) return ForEachLine(text, visit);
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = std::min(text.find(u'\r', from), text.size());
        visit(text.substr(from, end - from));
        from = end + 1;
    }
}

// The papers of a stretch of a file that begins at a line's start.
std::vector<Paper> PapersIn(TextView text, std::uint32_t file) {
    LineReader reader(file);
    ForEachLineOfAnyEnds(text, [&](TextView line) { reader.Line(line); });
    return reader.Take();
}

// «[Li, M; Wang, W] Tsinghua Univ, …; [Zhang, S] Peking Univ, …»: the
// addresses of a tab-delimited record's C1, cut at «; » outside brackets.
template <typename Visit>
void ForEachJoinedAddress(TextView text, Visit visit) {
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == u'[') ++depth;
        if (i < text.size() && text[i] == u']' && depth > 0) --depth;
        if (i < text.size() && (text[i] != u';' || depth > 0)) continue;
        if (TextView address = Trimmed(text.substr(from, i - from)); !address.empty()) visit(address);
        from = i + 1;
    }
}

// The papers of WOS's tab-delimited download: a header row of tags, then a
// record a line, its fields in the header's order; names «; »-joined.
std::vector<Paper> PapersOfTabDelimited(TextView text, std::uint32_t file) {
    std::vector<Tag> columns;
    std::vector<Paper> papers;
    PaperBuilder builder;
    ForEachLineOfAnyEnds(text, [&](TextView line) {
        if (!line.empty() && line[0] == u'\uFEFF') line.remove_prefix(1);
        std::vector<TextView> fields;
        for (std::size_t from = 0; from <= line.size();) {
            std::size_t end = std::min(line.find(u'\t', from), line.size());
            fields.push_back(line.substr(from, end - from));
            from = end + 1;
        }
        if (columns.empty()) {  // the header row
            for (TextView field : fields) columns.push_back(TagOf(Trimmed(field)));
            return;
        }
        bool record = false;
        for (std::size_t i = 0; i < fields.size() && i < columns.size(); ++i) {
            TextView value = Trimmed(fields[i]);
            if (value.empty() || columns[i] == 0) continue;
            record = record || columns[i] == kPT;
            if (columns[i] == kAU || columns[i] == kAF) {
                for (std::size_t from = 0; from <= value.size();) {
                    std::size_t end = std::min(value.find(u';', from), value.size());
                    if (TextView name = Trimmed(value.substr(from, end - from)); !name.empty()) builder.Line(columns[i], name);
                    from = end + 1;
                }
            } else if (columns[i] == kC1) {
                ForEachJoinedAddress(value, [&](TextView address) { builder.Line(kC1, address); });
            } else {
                builder.Line(columns[i], value);
            }
        }
        Paper paper = builder.Take();
        if (!record) return;
        paper.file = file;
        papers.push_back(std::move(paper));
    });
    return papers;
}

// Whether a file's decoded text is a tab-delimited download.
bool IsTabDelimited(TextView text) {
    if (!text.empty() && text[0] == u'\uFEFF') text.remove_prefix(1);
    return text.starts_with(u"PT\tAU\t");
}

// The fields a paper takes; the others (abstracts, cited references, which
// are most of a full record) are never decoded, nor held.
constexpr std::array<Tag, 16> kKeptTags{kAF, kAR, kAU, kBP, kC1, kC3, kDI, kEI, kER, kPT, kPY, kSN, kSO, kTI, kUT, kVL};

// The papers of UTF-8 bytes handed on a piece at a time, cut anywhere:
// only the lines of the kept fields are decoded, into `arena`, whose text
// never moves.
class Utf8PaperReader {
public:
    Utf8PaperReader(std::uint32_t file, TextArena& arena) : reader_(file), arena_(arena) {}

    void Feed(std::string_view bytes) {
        if (!carry_.empty()) {  // the line begun in the piece before
            std::size_t end = bytes.find('\n');
            carry_.append(bytes.substr(0, end));
            if (end == std::string_view::npos) return;
            LineCarried();
            bytes.remove_prefix(end + 1);
        }
        std::size_t last = bytes.rfind('\n');
        if (last == std::string_view::npos) return void(carry_.assign(bytes));
        ForEachLine(bytes.substr(0, last + 1), [this](std::string_view line) { Line(line); });
        carry_.assign(bytes.substr(last + 1));
    }

    std::vector<Paper> Finish() {
        if (!carry_.empty()) LineCarried();
        return reader_.Take();
    }

private:
    // The line gathered from the pieces, its line end taken off as ForEachLine() takes it off.
    void LineCarried() {
        std::string_view line = carry_;
        if (line.ends_with('\r')) line.remove_suffix(1);
        Line(line);
        carry_.clear();
    }

    void Line(std::string_view line) {
        if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // a file joined to another's end: as the text reading
        if (Tag tag = TagOf(line)) {
            kept_ = std::find(kKeptTags.begin(), kKeptTags.end(), tag) != kKeptTags.end();
            // A field not kept still ends the one before it, whose lines that follow are no longer its own.
            if (!kept_) {
                const char16_t alone[2] = {static_cast<char16_t>(line[0]), static_cast<char16_t>(line[1])};
                reader_.Line(TextView(alone, 2));
            }
        } else if (!line.starts_with("   ")) {
            return;
        }
        if (!kept_) return;
        char16_t* at = arena_.Allocate(line.size());  // a byte gives one unit at most
        std::size_t units = AnsiCodec::DecodeUtf8Into(line, at);
        arena_.Shrink(at, units);
        reader_.Line(TextView(at, units));
    }

    LineReader reader_;
    TextArena& arena_;
    std::string carry_;
    bool kept_ = false;
};

std::vector<Paper> PapersInUtf8(std::string_view bytes, std::uint32_t file, std::size_t blockBytes, TextArena& arena) {
    Utf8PaperReader reader(file, arena);
    for (std::size_t at = 0; at < bytes.size(); at += blockBytes) reader.Feed(bytes.substr(at, blockBytes));
    return reader.Finish();
}

// Where the first «ER» line that begins at or after `from` ends (after its
// line break), in bytes of a file that begin at its offset `base`; nothing
// where they end first. A record ends there, and the next may be read on
// its own: a line that begins a stretch begins no field of a record before it.
std::optional<std::uint64_t> EndOfErLine(std::string_view bytes, std::uint64_t base, std::uint64_t from) {
    constexpr std::string_view kStart = "\nER";
    if (from <= base) return std::nullopt;  // the line break before the line is not in the bytes
    for (std::size_t at = bytes.find(kStart, static_cast<std::size_t>(from - base - 1)); at != std::string_view::npos;
         at = bytes.find(kStart, at + 1)) {
        std::string_view rest = bytes.substr(at + kStart.size());
        if (rest.starts_with("\n")) return base + at + kStart.size() + 1;
        if (rest.starts_with("\r\n")) return base + at + kStart.size() + 2;
        if (rest.empty() || rest == "\r") return std::nullopt;  // more bytes tell
    }
    return std::nullopt;
}

// Where a file of `size` bytes is cut into `parts` stretches, each after a record's «ER» line.
std::vector<std::size_t> Cuts(std::string_view bytes, unsigned parts) {
    std::vector<std::size_t> cuts{0};
    for (unsigned part = 1; part < parts; ++part)
        cuts.push_back(static_cast<std::size_t>(EndOfErLine(bytes, 0, bytes.size() / parts * part).value_or(bytes.size())));
    cuts.push_back(bytes.size());
    return cuts;
}

// How many parts a file of `size` bytes is read in.
unsigned PartsFor(std::size_t size, unsigned threads) {
    constexpr std::size_t kPartBytes = 1 << 20;  // a file shorter than this is read on one thread
    return static_cast<unsigned>(std::clamp<std::size_t>(size / kPartBytes, 1, std::max(threads, 1u)));
}

// Takes the file's papers into the reference, each WOS record once; false,
// and none taken, where they carry this program's own UTs.
bool Adopt(std::vector<Paper>& papers, Reference& reference) {
    for (const Paper& paper : papers)
        if (IsOwnUt(paper.ut)) return false;
    std::unordered_set<TextView> known;
    known.reserve(reference.papers.size() + papers.size());
    reference.papers.reserve(reference.papers.size() + papers.size());
    for (const Paper& paper : reference.papers) known.insert(paper.ut);
    for (Paper& paper : papers)
        if (paper.ut.empty() || known.insert(paper.ut).second) reference.papers.push_back(std::move(paper));
    return true;
}

// A stretch of a file: its text, and the papers that view it.
struct Part {
    std::unique_ptr<TextArena> text;
    std::vector<Paper> papers;
};

// Takes the papers of a file's stretches, in their order, as Adopt() does;
// their texts go with them.
bool AdoptParts(std::vector<Part>& parts, Reference& reference) {
    std::vector<Paper> papers;
    for (Part& part : parts) std::move(part.papers.begin(), part.papers.end(), std::back_inserter(papers));
    if (!Adopt(papers, reference)) return false;
    for (Part& part : parts)
        if (part.text) reference.texts.push_back(std::move(part.text));
    return true;
}

// Where the first «ER» line at or after `at` ends in the file (its end, where
// none does): read from there a little at a time until it shows.
Error FindRecordEnd(InputFile& file, std::uint64_t size, std::uint64_t at, std::uint64_t& end) {
    constexpr std::size_t kLook = 1 << 16;
    std::uint64_t base = at - 1;  // the line break before a line that begins at `at`
    std::string bytes, more;
    for (end = size; base + bytes.size() < size;) {
        if (Error error = file.ReadAt(base + bytes.size(), kLook, more)) return error;
        if (more.empty()) return {};  // a file that shrank ends where it does
        bytes += more;
        if (std::optional<std::uint64_t> found = EndOfErLine(bytes, base, at)) {
            end = *found;
            return {};
        }
    }
    return {};
}

// One stretch of a file, read on its own thread through its own handle
// (a Windows handle reads from one position at a time), `blockBytes` at a
// time: from the end of the first «ER» line at or after `from` (the file's
// start for 0) to the end of the first at or after `to` (or the file's end).
Error ReadStretch(const Folder& folder, const std::string& name, std::uint64_t size, std::uint64_t from,
                  std::uint64_t to, std::uint32_t index, std::size_t blockBytes, Part& part) {
    InputFile file;
    if (Error error = file.Open(folder, name)) return error;
    std::uint64_t start = 0, end = size;
    if (from > 0)
        if (Error error = FindRecordEnd(file, size, from, start)) return error;
    if (to < size)
        if (Error error = FindRecordEnd(file, size, to, end)) return error;
    part.text = std::make_unique<TextArena>();
    Utf8PaperReader reader(index, *part.text);
    std::string block;
    for (std::uint64_t at = start; at < end; at += block.size()) {
        if (Error error = file.ReadAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, end - at)), block))
            return error;
        if (block.empty()) break;  // a file that shrank is read as far as it goes
        std::string_view bytes = block;
        if (at == 0 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        reader.Feed(bytes);
    }
    part.papers = reader.Finish();
    return {};
}

// A file WOS wrote as it writes its plain text: UTF-8 (a mark aside), its
// lines ended by LF or CR LF; read in stretches. Any other (UTF-16, CR line
// ends, the tab-delimited download) is read whole.
bool IsPlainUtf8(std::string_view start) {
    if (EiExportReader::ByteOrderMark(start).codePage && !start.starts_with(EiExportReader::kUtf8Mark)) return false;
    if (EiExportReader::Utf16WithoutMark(start, start.size()).codePage) return false;
    if (EiExportReader::IsWosTabDelimited(start)) return false;
    return start.find('\n') != std::string_view::npos || start.find('\r') == std::string_view::npos;
}

// The whole file, decoded by its mark or its NUL bytes (UTF-8 otherwise), into `text`.
Error ReadDecoded(const Folder& folder, const std::string& name, Text& text) {
    InputFile file;
    if (Error error = file.Open(folder, name)) return error;
    std::string bytes, block;
    constexpr std::size_t kBlock = 1 << 20;
    for (std::uint64_t at = 0;; at += block.size()) {
        if (Error error = file.ReadAt(at, kBlock, block)) return error;
        bytes += block;
        if (block.size() < kBlock) break;
    }
    EiExportReader::Marked marked = EiExportReader::ByteOrderMark(bytes);
    if (!marked.codePage) marked = EiExportReader::Utf16WithoutMark(bytes, 1 << 16);
    std::string_view body = std::string_view(bytes).substr(marked.markBytes);
    text = marked.codePage ? EiExportReader::NamedCodec(marked.codePage).Decode(body) : AnsiCodec::DecodeUtf8(body);
    return {};
}

// A file read whole, in any form; false as Adopt() says; `found` its papers.
bool ReadFileWhole(const Folder& folder, const FolderEntry& entry, std::uint32_t index, Reference& reference,
                   std::size_t& found, Error& error) {
    Text text;
    if ((error = ReadDecoded(folder, entry.name, text))) return false;
    std::vector<Paper> papers = IsTabDelimited(text) ? PapersOfTabDelimited(text, index) : PapersIn(text, index);
    found = papers.size();
    auto arena = std::make_unique<TextArena>();
    arena->Adopt(std::move(text));  // the papers view it: it never moves
    if (!Adopt(papers, reference)) return false;
    reference.texts.push_back(std::move(arena));
    return true;
}

// The papers of a file of `size` bytes (as it was listed), its stretches
// read at once; false as Adopt() says; `found` its papers.
bool ReadFileInParts(const Folder& folder, const FolderEntry& entry, std::uint32_t index, Reference& reference,
                     unsigned threads, std::size_t blockBytes, std::size_t& found, Error& error) {
    {
        InputFile file;
        std::string start;
        if ((error = file.Open(folder, entry.name)) || (error = file.ReadAt(0, 1 << 16, start))) return false;
        if (!IsPlainUtf8(start)) return ReadFileWhole(folder, entry, index, reference, found, error);
    }
    const std::uint64_t size = entry.size;
    unsigned count = PartsFor(static_cast<std::size_t>(size), threads);
    std::vector<Part> parts;
    OrderedWork<std::pair<Error, Part>> work(ThreadsForPieces(count), [&](std::pair<Error, Part>& done) {
        if (!error) error = done.first;
        parts.push_back(std::move(done.second));
    });
    for (unsigned i = 0; i < count; ++i)
        work.Submit([&, from = size / count * i, to = i + 1 == count ? size : size / count * (i + 1)] {
            std::pair<Error, Part> done;
            done.first = ReadStretch(folder, entry.name, size, from, to, index, blockBytes, done.second);
            return done;
        });
    work.Finish();
    found = 0;
    for (const Part& part : parts) found += part.papers.size();
    return !error && AdoptParts(parts, reference);
}

}  // namespace

bool Parse(TextView text, std::uint32_t file, Reference& reference) {
    std::vector<Paper> papers = IsTabDelimited(text) ? PapersOfTabDelimited(text, file) : PapersIn(text, file);
    return Adopt(papers, reference);
}

bool ParseUtf8(std::string_view bytes, std::uint32_t file, Reference& reference, unsigned threads,
               std::size_t blockBytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<std::size_t> cuts = Cuts(bytes, PartsFor(bytes.size(), threads));
    std::vector<Part> parts;
    OrderedWork<Part> work(ThreadsForPieces(cuts.size() - 1), [&](Part& part) { parts.push_back(std::move(part)); });
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        work.Submit([=] {
            Part part{std::make_unique<TextArena>(), {}};
            part.papers = PapersInUtf8(bytes.substr(cuts[i], cuts[i + 1] - cuts[i]), file, blockBytes, *part.text);
            return part;
        });
    work.Finish();
    return AdoptParts(parts, reference);
}

FolderFiles FindFiles(const Folder& folder, Error& error) {
    FolderFiles found;
    std::vector<FolderEntry> files = EiExportReader::ListExportFiles(folder, error);
    if (error) return {};
    for (FolderEntry& entry : files) {
        if (EiExportReader::IsOwnOutput(folder, entry)) continue;
        InputFile file;
        std::string start;
        // A file that cannot be read is the record reader's to report.
        bool wos = !file.Open(folder, entry.name) && !file.ReadAt(0, EiExportReader::kTextOutputCheckBytes, start) &&
                   EiExportReader::IsWosFile(start);
        if (wos) found.wos.push_back(std::move(entry));
        else found.otherBytes += entry.size;
    }
    return found;
}

Error Read(const Folder& folder, const std::vector<FolderEntry>& files, Reference& reference, unsigned threads,
           std::size_t blockBytes) {
    for (const FolderEntry& entry : files) {
        Error error;
        std::size_t found = 0;
        bool own = ReadFileInParts(folder, entry, static_cast<std::uint32_t>(reference.files.size()), reference,
                                   threads, blockBytes, found, error);
        if (error) return error;
        // A file that shows no record is named as unread, never as read.
        std::vector<std::filesystem::path>& list = !own ? reference.copies : found > 0 ? reference.files : reference.unread;
        list.push_back(folder.PathOf(entry.name));
    }
    return {};
}

}  // namespace ruvuvov1::WosReference
