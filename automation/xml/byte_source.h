#pragma once
// Where a document's bytes come from, without saying from what: the reader above
// hands a zip member, a file or text in memory alike.
#include <functional>
#include <string_view>

#include "automation/book/read_error.h"

namespace veskaro::automation::xml {

// Takes the next piece of the document; false ends the reading early, without an error.
using ByteSink = std::function<bool(std::string_view)>;
// Hands the document's bytes to the sink in order, in one or more pieces.
using ByteSource = std::function<Result<void>(const ByteSink&)>;

}  // namespace veskaro::automation::xml
