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

}  // namespace

std::string JoinTargets(const std::vector<std::string>& targets) {
    std::string text;
    for (std::size_t i = 0; i < targets.size(); ++i) text += (i ? "\n" : "") + targets[i];
    return text;
}

Acceptance AcceptRequest(const RawRequest& raw) {
    Acceptance out;
    worker::SearchRequest& request = out.request;
    rules::SplitWords(' ', text::Trim(raw.keywordText), &request.searchWords);
    out.refusals = RefusalRows(raw.text || raw.sheetNames || raw.fileNames, raw.targetText, raw.keywordText);
    if (!out.accepted()) return out;

    request.memoList = rules::SplitLines(raw.targetText);
    if (raw.absoluteTargets)
        for (std::string& target : request.memoList)
            if (!target.empty()) target = absolute(target);
    request.keywordBoxText = raw.keywordText;
    request.chkText = raw.text;
    request.chkSheetname = raw.sheetNames;
    request.chkFilename = raw.fileNames;
    request.excelVersion = raw.excelVersion;
    request.jobs = raw.jobs;
    return out;
}

}  // namespace veskaro::intake
