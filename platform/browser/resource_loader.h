#pragma once

// What a page's layout reads besides the page: its style sheets and pictures, by address. The
// view notes every address its document names (want) and has them all read before it lays the
// page out or draws it (load_wanted); layout and drawing only take what has been read
// (outcome), so nothing is read in the middle of layout. The browser hands a loader to the view
// it makes. Outcomes are kept for the loader's life. UI thread only.

#include "platform/browser/fetch.h"
#include "platform/browser/url.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tuvi::browser {

class ResourceLoader {
public:
    virtual ~ResourceLoader() = default;

    // Notes an address to read, unless it has been read or noted already.
    void want(const Url& address);
    // Whether a noted address waits to be read.
    bool wanting() const { return !m_wanted.empty(); }
    // Reads every noted address, all at once.
    void load_wanted();
    // What reading the address gave, or null when it has not been read.
    const FetchOutcome* outcome(const Url& address) const;

protected:
    // Reads the addresses; outcomes in their order.
    virtual std::vector<FetchOutcome> read(const std::vector<Url>& addresses) = 0;

private:
    std::vector<Url> m_wanted;
    std::map<std::string, FetchOutcome> m_outcomes; // by address
};

// Reads with fetch_all, each address within the time limit.
class FetchLoader final : public ResourceLoader {
public:
    explicit FetchLoader(std::chrono::milliseconds time_limit)
        : m_time_limit(time_limit)
    {
    }

private:
    std::vector<FetchOutcome> read(const std::vector<Url>& addresses) override
    {
        return fetch_all(addresses, m_time_limit);
    }

    std::chrono::milliseconds m_time_limit;
};

}
