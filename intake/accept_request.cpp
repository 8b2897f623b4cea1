#include "intake/accept_request.h"

#include <filesystem>

#include "intake/request_check.h"
#include "rules/split_words.h"
#include "text/text_units.h"
#include "worker/file_system.h"

namespace veskaro::intake {

namespace {

std::string absolute(const std::string& target) {
    std::error_code ec;
    const auto path = std::filesystem::absolute(worker::toFsPath(target), ec);
    return ec ? target : worker::fromFsPath(path.lexically_normal());
}

// The list as the box would hold it, only to judge whether any target was given:
// a lone empty item is none, two are a blank line's worth, as in the box.
std::string asBoxText(const std::vector<std::string>& targets) {
    std::string text;
    for (std::size_t i = 0; i < targets.size(); ++i) text += (i ? "\n" : "") + targets[i];
    return text;
}

}  // namespace

Acceptance AcceptRequest(const RawRequest& raw) {
    Acceptance out;
    worker::SearchRequest& request = out.request;
    rules::SplitWords(' ', text::Trim(raw.keywordText), &request.searchWords);
    const std::string boxText = raw.targetList ? asBoxText(*raw.targetList) : raw.targetText;
    out.refusals = RefusalRows(raw.text || raw.sheetNames || raw.fileNames, boxText, raw.keywordText);
    if (!out.accepted()) return out;

    request.memoList = raw.targetList ? *raw.targetList : rules::SplitLines(raw.targetText);
    if (raw.absoluteTargets)
        for (std::string& target : request.memoList)
            if (!target.empty()) target = absolute(target);
    request.keywordBoxText = raw.keywordText;
    request.chkText = raw.text;
    request.chkSheetname = raw.sheetNames;
    request.chkFilename = raw.fileNames;
    request.excelVersion = raw.excelVersion;
    request.jobs = raw.jobs;
    request.legacyCodePage = raw.legacyCodePage;
    return out;
}

}  // namespace veskaro::intake
