/*
 * Opens the workbook named by a connection string and keeps its reader for later use. The checks
 * run from cheap to costly, first the string, then the provider and the data source, and the file
 * is opened last; a failed check throws EDatabaseError.
 */
#include "automation/probe/ado_connection.h"

#include "automation/open/open_book.h"
#include "automation/probe/connection_string.h"

namespace veskaro::automation {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

}  // namespace

void TADOConnection::Open() {
    // The old state is cleared first, so a failed reopening leaves the connection closed and
    // without the earlier book.
    connected_ = false;
    probed_ = ProbedBook{};
    const auto attributes = ParseConnectionString(ConnectionString);
    if (!attributes) throw EDatabaseError("The connection string cannot be parsed");
    const auto provider = attributes->find("provider");
    // Either provider name is accepted, whatever the case of its letters.
    if (provider == attributes->end() ||
        !(equalsIgnoringCase(provider->second, kJetProvider) || equalsIgnoringCase(provider->second, kAceProvider)))
        throw EDatabaseError("The provider is not registered");
    const auto source = attributes->find("data source");
    if (source == attributes->end() || source->second.empty()) throw EDatabaseError("No data source");
    // Reading the sheet list is what a provider does first; a workbook that gets that
    // far can be searched.
    OpenedBook book = openWorkbook(source->second, Options);
    if (!book.reader) throw EDatabaseError(std::string(describe(book.problem)) + ": " + book.error.describe());
    probed_ = ProbedBook(source->second, book.stamp, std::move(book.reader));
    // Set last, so the flag is true only once the reader has been stored.
    connected_ = true;
}

}  // namespace veskaro::automation
