/*
 * Translates paths between the server's folders and this computer's by swapping the folder prefix.
 * Parse cleans and checks the written pairs and hands them to add, which keeps them sorted by
 * client folder, longest first. toServer relies on that order and takes the first match, while
 * toClient has to search for the longest server folder itself. Both use the trailing '/' that each
 * stored folder carries.
 */
#include "team/root_map.h"

#include <algorithm>
#include <utility>

namespace veskaro::team {

namespace {

std::string trimmed(std::string s) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return s.substr(i);
}

// Brings a folder to exactly one trailing '/': "/srv//" becomes "/srv/", and "/" stays as it is.
std::string folder(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    if (s != "/") s += '/';
    return s;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// `path` lies in `base` (with its trailing '/') or is the folder itself.
bool within(const std::string& path, const std::string& base) {
    // The '/' at the end of base keeps "/mnt/share2/a" out of "/mnt/share/".
    return startsWith(path, base) || path + "/" == base;
}

// Needs a path that within() accepted. With from "/mnt/share/" and to "/srv/share/",
// "/mnt/share/a.xlsx" becomes "/srv/share/a.xlsx", and the shorter "/mnt/share" becomes
// "/srv/share".
std::string moved(const std::string& path, const std::string& from, const std::string& to) {
    if (path.size() < from.size()) return to == "/" ? to : to.substr(0, to.size() - 1);  // the folder itself
    return to + path.substr(from.size());
}

}  // namespace

RootMap RootMap::Parse(const std::string& text, std::vector<std::string>* refused) {
    RootMap map;
    std::string item;
    auto take = [&](std::string entry) {
        entry = trimmed(std::move(entry));
        if (entry.empty()) return;
        // The first '=' divides the pair, so only the client's path can contain one.
        const auto eq = entry.find('=');
        if (eq == std::string::npos) {
            if (refused) refused->push_back(entry);
            return;
        }
        const std::string server = trimmed(entry.substr(0, eq)), client = trimmed(entry.substr(eq + 1));
        if (server.empty() || client.empty() || server.front() != '/' || client.front() != '/') {
            if (refused) refused->push_back(entry);
            return;
        }
        map.add({folder(server), folder(client)});
    };
    for (const char c : text) {
        if (c == ';' || c == '\n') take(std::exchange(item, {}));
        else item += c;
    }
    // The last entry has no separator after it.
    take(item);
    return map;
}

void RootMap::add(RootPair pair) {
    pairs_.push_back(std::move(pair));
    // The longest folder first, so a pair inside another wins.
    std::stable_sort(pairs_.begin(), pairs_.end(),
                     [](const RootPair& a, const RootPair& b) { return a.client.size() > b.client.size(); });
}

std::optional<std::string> RootMap::toServer(const std::string& clientPath) const {
    if (pairs_.empty()) return clientPath;
    for (const RootPair& p : pairs_)
        if (within(clientPath, p.client)) return moved(clientPath, p.client, p.server);
    // Pairs exist but none covers the path: the server has no name for it. toClient instead
    // returns an unmatched path unchanged.
    return std::nullopt;
}

std::string RootMap::toClient(const std::string& serverPath) const {
    const RootPair* best = nullptr;
    for (const RootPair& p : pairs_)
        if (within(serverPath, p.server) && (!best || p.server.size() > best->server.size())) best = &p;
    return best ? moved(serverPath, best->server, best->client) : serverPath;
}

}  // namespace veskaro::team
