#include "test_folder.h"

#include "text/path_text.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace ruvuvov1::testing {

namespace fs = std::filesystem;

TestFolder::TestFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("ruvuvov1-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a test folder");
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

// Names are UTF-8, on Windows too.
fs::path TestFolder::Write(const std::string& name, const std::string& bytes) const {
    fs::path file = path_ / PathFromText(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return file;
}

std::string TestFolder::Read(const std::string& name) const {
    std::ifstream in(path_ / PathFromText(name), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TestFolder::Exists(const std::string& name) const {
    return fs::exists(fs::symlink_status(path_ / PathFromText(name)));
}

std::vector<std::string> TestFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(PathText(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Utf8Lines(TextView text) { return SplitCrLf(S(text)); }

void WriteProgramTextFiles(const TestFolder& folder) {
    std::ifstream instructions(std::filesystem::path(RUVUVOV1_PACKAGING) / PathFromText("使用说明.txt"), std::ios::binary);
    if (!instructions) throw std::runtime_error("the instructions are missing from the source tree");
    folder.Write("使用说明.txt", std::string(std::istreambuf_iterator<char>(instructions), {}));
    folder.Write("THIRD-PARTY-NOTICES.txt",
                 CrLfLines({"zlib", "", "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                            "Upstream-Name: zlib", "Source: http://zlib.net/ contrib/amd64 contrib/asm686", "",
                            "Files: *", "Copyright: 1995-2013 Jean-loup Gailly and Mark Adler", "License: Zlib",
                            " This software is provided 'as-is'."}));
}

std::string CrLfLines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

std::string ExportedRecord::ValueOf(const std::string& label) const {
    for (const auto& [l, value] : fields)
        if (l == label) return value;
    return {};
}

std::vector<ExportedRecord> ExportedRecords(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".txt" && entry.path().filename() != "EI.txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<ExportedRecord> records;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        for (const std::string& line : SplitCrLf(std::string(std::istreambuf_iterator<char>(in), {}))) {
            std::size_t colon = line.find(':');
            bool labelled = colon != std::string::npos && colon > 0 && std::isupper(static_cast<unsigned char>(line[0])) &&
                            line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ().,/-") ==
                                colon;
            if (!labelled) continue;
            std::string label = line.substr(0, colon), value = line.substr(colon + 1);
            value.erase(value.find_last_not_of(' ') + 1);
            if (label == "Accession number") records.push_back({value, {}});
            if (!records.empty()) records.back().fields.emplace_back(label, value);
        }
    }
    return records;
}

fs::path LongPathForm(const fs::path& path) {
#ifdef _WIN32
    std::wstring text = fs::absolute(path).wstring();
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    return text.starts_with(L"\\\\?\\") ? fs::path(text) : fs::path(L"\\\\?\\" + text);
#else
    return path;
#endif
}

AnsiCodec Utf8Codec() {
    Error error;
    return *AnsiCodec::Named("UTF-8", error);
}

}  // namespace ruvuvov1::testing
