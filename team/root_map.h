#pragma once
// Where the server's folders are on this computer: "/srv/share=/mnt/share", one
// pair a line or separated by ';'. The server names its workbooks by its own
// paths; the desktop walks its own.
#include <optional>
#include <string>
#include <vector>

namespace veskaro::team {

struct RootPair {
    std::string server;  // with a trailing '/'
    std::string client;  // with a trailing '/'
};

class RootMap {
public:
    // Pairs that are not "absolute=absolute" are named in `refused`.
    static RootMap Parse(const std::string& text, std::vector<std::string>* refused = nullptr);
    void add(RootPair pair);
    bool empty() const { return pairs_.empty(); }
    const std::vector<RootPair>& pairs() const { return pairs_; }

    // The server's path of a client path, by the longest client folder it lies in;
    // without pairs, paths are the same on both sides.
    std::optional<std::string> toServer(const std::string& clientPath) const;
    std::string toClient(const std::string& serverPath) const;

private:
    std::vector<RootPair> pairs_;
};

}  // namespace veskaro::team
