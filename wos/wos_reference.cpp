#include "wos/wos_reference.h"

#include "ei/export_files.h"
#include "text/ansi_codec.h"
#include "text/ordered_work.h"
#include "text/path_text.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ruvuvov1::WosReference {

namespace {

bool IsTagUnit(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

// The tag of a line that begins a field («TI …», «ER»), or nothing for a continuation line.
TextView TagOf(TextView line) {
    if (line.size() < 2 || !IsTagUnit(line[0]) || !IsTagUnit(line[1])) return {};
    if (line.size() > 2 && line[2] != u' ') return {};
    return line.substr(0, 2);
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
    void Line(TextView tag, TextView value) {
        if (!tag.empty()) tag_ = tag;
        if (tag_ == u"UT") paper_.ut = value;
        else if (tag_ == u"DI") paper_.doi = value;
        else if (tag_ == u"PY") paper_.year = value;
        else if (tag_ == u"BP") paper_.firstPage = value;
        else if (tag_ == u"AR") paper_.articleNumber = value;
        else if (tag_ == u"AU") paper_.au.push_back(value);
        else if (tag_ == u"AF") paper_.af.push_back(value);
        else if (tag_ == u"C1") paper_.addresses.push_back(AddressOf(value));
        else if (tag_ == u"TI") Join(paper_.title, value);
        else if (tag_ == u"C3") Join(c3_, value);  // «A; B; C», wrapped where WOS wraps it
    }

    Paper Take() {
        for (std::size_t from = 0; from <= c3_.size();) {
            std::size_t end = c3_.find(u"; ", from);
            if (end == Text::npos) end = c3_.size();
            if (TextView name = Trimmed(TextView(c3_).substr(from, end - from)); !name.empty()) paper_.c3.emplace_back(name);
            from = end + 2;
        }
        c3_.clear();
        tag_ = {};
        Paper paper = std::move(paper_);
        paper_ = {};
        return paper;
    }

private:
    static void Join(Text& text, TextView line) {
        if (!text.empty()) text += u' ';
        text += line;
    }

    TextView tag_;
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
        TextView tag = TagOf(line);
        TextView value = Trimmed(line.size() > 3 ? line.substr(3) : TextView());
        if (tag == u"PT") {
            inRecord_ = true;
        } else if (!inRecord_) {
            return;
        } else if (tag == u"ER") {
            inRecord_ = false;
            papers_.push_back(builder_.Take());
            papers_.back().file = file_;
        } else if (!tag.empty() || line.starts_with(u"   ")) {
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

// The papers of a stretch of a file that begins at a line's start.
std::vector<Paper> PapersIn(TextView text, std::uint32_t file) {
    LineReader reader(file);
    ForEachLine(text, [&](TextView line) { reader.Line(line); });
    return reader.Take();
}

// The fields a paper takes; the others (abstracts, cited references, which
// are most of a full record) are never decoded, nor held.
constexpr std::array<std::string_view, 12> kKeptTags{"AF", "AR", "AU", "BP", "C1", "C3", "DI", "ER", "PT", "PY", "TI", "UT"};

// The same for UTF-8 bytes: only the lines of the kept fields are decoded, into `arena`.
std::vector<Paper> PapersInUtf8(std::string_view bytes, std::uint32_t file, Text& arena) {
    auto forEachKeptLine = [&](auto visit) {
        bool kept = false;
        ForEachLine(bytes, [&](std::string_view line) {
            bool tagged = line.size() >= 2 && IsTagUnit(static_cast<unsigned char>(line[0])) &&
                          IsTagUnit(static_cast<unsigned char>(line[1])) && (line.size() == 2 || line[2] == ' ');
            if (tagged) kept = std::binary_search(kKeptTags.begin(), kKeptTags.end(), line.substr(0, 2));
            else if (!line.starts_with("   ")) return;
            if (kept) visit(line);
        });
    };
    // The room first, so that the text the papers view never moves: a byte gives one unit at most.
    std::size_t units = 0;
    forEachKeptLine([&](std::string_view line) { units += line.size(); });
    arena.reserve(units);
    LineReader reader(file);
    forEachKeptLine([&](std::string_view line) {
        std::size_t at = arena.size();
        AnsiCodec::DecodeUtf8Append(line, arena);
        reader.Line(TextView(arena).substr(at));
    });
    return reader.Take();
}

// Where the file is cut into `parts` stretches, each after a record's «ER» line.
std::vector<std::size_t> Cuts(std::string_view bytes, unsigned parts) {
    std::vector<std::size_t> cuts{0};
    for (unsigned part = 1; part < parts; ++part) {
        std::size_t at = bytes.find("\nER", std::max(cuts.back(), bytes.size() / parts * part));
        while (at != std::string_view::npos && at + 3 < bytes.size() && bytes[at + 3] != '\n' && bytes[at + 3] != '\r')
            at = bytes.find("\nER", at + 3);
        std::size_t next = at == std::string_view::npos ? at : bytes.find('\n', at + 1);
        if (next == std::string_view::npos) break;
        cuts.push_back(next + 1);  // after the «ER» line
    }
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
    for (const Paper& paper : reference.papers) known.insert(paper.ut);
    for (Paper& paper : papers)
        if (paper.ut.empty() || known.insert(paper.ut).second) reference.papers.push_back(std::move(paper));
    return true;
}

// A stretch of a file: its text, and the papers that view it.
struct Part {
    std::unique_ptr<Text> text;
    std::vector<Paper> papers;
};

}  // namespace

bool Parse(TextView text, std::uint32_t file, Reference& reference) {
    std::vector<Paper> papers = PapersIn(text, file);
    return Adopt(papers, reference);
}

bool ParseUtf8(std::string_view bytes, std::uint32_t file, Reference& reference, unsigned threads) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<std::size_t> cuts = Cuts(bytes, PartsFor(bytes.size(), threads));
    std::vector<Paper> papers;
    std::vector<std::unique_ptr<Text>> texts;
    OrderedWork<Part> work(static_cast<unsigned>(cuts.size() - 1), [&](Part& part) {
        for (Paper& paper : part.papers) papers.push_back(std::move(paper));
        texts.push_back(std::move(part.text));
    });
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        work.Submit([=] {
            Part part{std::make_unique<Text>(), {}};
            part.papers = PapersInUtf8(bytes.substr(cuts[i], cuts[i + 1] - cuts[i]), file, *part.text);
            return part;
        });
    work.Finish();
    if (!Adopt(papers, reference)) return false;
    for (auto& text : texts) reference.texts.push_back(std::move(text));
    return true;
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

Error Read(const Folder& folder, const std::vector<FolderEntry>& files, Reference& reference, unsigned threads) {
    for (const FolderEntry& entry : files) {
        InputFile file;
        std::string bytes;
        if (Error error = file.Open(folder, entry.name)) return error;
        if (Error error = file.ReadAt(0, static_cast<std::size_t>(file.Size()), bytes)) return error;
        std::filesystem::path path = folder.PathOf(entry.name);
        if (ParseUtf8(bytes, static_cast<std::uint32_t>(reference.files.size()), reference, threads)) {
            reference.files.push_back(path);
        } else {
            reference.copies.push_back(path);
        }
    }
    return {};
}

}  // namespace ruvuvov1::WosReference
