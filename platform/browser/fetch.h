#pragma once

// Reads the bytes a URL names: a file from the file system, or an http(s) resource through
// libcurl within a time limit (redirects followed, an HTTP error status is a failure); several at
// once with fetch_all. fetch blocks the calling thread for as long as it takes; fetch_all runs
// its transfers on the current loop, which goes on meanwhile (a nested run: timers, sockets and
// posted calls are handled while it waits), so the caller must be ready for that. Pages and their
// scripts are small, and anything larger than k_max_page_bytes, or a file that is not a regular
// one, is refused.

#include "platform/browser/url.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tuvi::browser {

struct Fetched {
    std::string bytes;
    std::string content_type; // the server's Content-Type; empty for files
};

inline constexpr std::chrono::milliseconds k_default_fetch_limit { 10000 };
inline constexpr size_t k_max_page_bytes = size_t(4) << 20;

// Throws tuvi::base::Error naming the address and saying why it could not be read.
Fetched fetch(const Url& url, std::chrono::milliseconds time_limit = k_default_fetch_limit);

// What one of several reads gave: the bytes, or the message fetch would have thrown (code page 949).
struct FetchOutcome {
    std::optional<Fetched> fetched;
    std::string error;
};

// Reads all the URLs at once, each within the time limit, so that a page's scripts and pictures on
// a server that does not answer cost one time limit in all, not one each, and the loop stays live
// meanwhile. Outcomes in the order of `urls`. A loop must be current when an http(s) URL is read.
std::vector<FetchOutcome> fetch_all(const std::vector<Url>& urls, std::chrono::milliseconds time_limit = k_default_fetch_limit);

}
