#pragma once
// What a run may know of workbooks from an earlier one: a store (the local index)
// answers for a workbook whose file is the one it read before, and is handed what
// the run reads of the others. The store proposes, the run's own examination
// decides: a stored workbook is examined like a file, through the same rules, and
// the only workbooks passed over are those the store shows cannot give a row.
//
// recall() and the walk's calls come from the run's own thread, in the order of the
// walk; remember() comes from every examining thread, perhaps at once.
#include <memory>
#include <string>
#include <vector>

#include "automation/open/open_book.h"
#include "automation/stored/stored_book.h"
#include "worker/file_system.h"
#include "worker/search_request.h"

namespace veskaro::worker {

struct Recall {
    enum class Kind {
        Unknown,        // examine the file
        NothingToFind,  // the stored workbook opens, gives no row and no message
        Stored,         // examine the stored workbook through `source`
    };
    Kind kind = Kind::Unknown;
    std::shared_ptr<automation::BookSource> source;
};

class BookStore {
public:
    virtual ~BookStore() = default;

    // The run begins: the store may look up what the request's keywords can hit.
    virtual void begin(const SearchRequest& /*request*/, bool /*tracing*/) {}
    virtual Recall recall(const std::string& /*path*/, const FileIdentity& /*identity*/) { return {}; }
    // Whether workbooks examined from their files are to be recorded and handed over.
    virtual bool remembers() const { return false; }
    virtual void remember(const std::string& /*path*/, const FileIdentity& /*identity*/,
                          automation::stored::BookRecord /*record*/) {}
    // A workbook examined whole whose record is not kept (too large to hold, or
    // ended by a failure its record does not hold): it is read from its file each time.
    virtual void unkept(const std::string& /*path*/, const FileIdentity& /*identity*/) {}
    // A folder walked to its end, and the workbook paths met under it.
    virtual void walked(const std::string& /*folder*/, std::vector<std::string> /*books*/) {}
    // A path named directly that is no workbook file any more.
    virtual void gone(const std::string& /*path*/) {}
    // The run is over; `completed` when it was not stopped.
    virtual void end(bool /*completed*/) {}
};

}  // namespace veskaro::worker
