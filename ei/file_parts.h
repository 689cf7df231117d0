// A large export file read in parts at once: cut at record starts, each
// part's bytes decoded as the reading of the whole file decodes them.
#pragma once

#include "ei/encoding_marks.h"
#include "ei/line_cutter.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "text/ansi_codec.h"
#include "text/code_page_judge.h"
#include "text/error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ruvuvov1::EiExportReader {

// What a file's first bytes tell, which every part of it is read by.
struct FileForm {
    Marked mark;  // a byte-order mark, or UTF-16 without one; none
    LineEnds ends = LineEnds::kCrLf;
};

// The code page of a file without a mark, judged on its bytes from the
// first that is not ASCII to its end: judged once, by the first of its parts
// that meets such a byte, for every part.
class SharedJudgement {
public:
    // Judges where no part has yet, while the other parts that ask wait.
    Error Get(const std::function<Error(CodePageVerdict&)>& judge, CodePageVerdict& verdict, bool& judgedHere);

private:
    Mutex mutex_;
    std::optional<CodePageVerdict> verdict_;
    Error error_;
};

struct FilePlan {
    FileForm form;
    std::vector<std::uint64_t> starts;  // of the parts, in order: 0, then record starts
    SharedJudgement judgement;
};

// The parts a file of the folder is read in, of about `partBytes` each:
// none (a null plan) where it is not larger, is no export, cannot be opened
// here, or is in a form whose bytes are not cut safely: where a line break
// may be a byte of another character, or what a byte means depends on the
// bytes before it. `candidates` are the reading's.
std::shared_ptr<FilePlan> PlanParts(const Folder& folder, const FolderEntry& file, const AnsiCodec& codec,
                                    const CodePageCandidates& candidates, std::uint64_t partBytes);

}  // namespace ruvuvov1::EiExportReader
