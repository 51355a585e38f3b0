/*
 * Fetches pages by URL: file URLs are read from disk, others go through libcurl, all capped at
 * k_max_page_bytes. fetch runs one transfer synchronously, while fetch_all puts every http(s)
 * transfer on one multi handle driven by LoopTransfers from the current loop, so the loop keeps
 * serving its other work. start_transfer sets a transfer up and finish_transfer turns its result
 * into bytes and a content type or an error. fetch_all turns each failure into a FetchOutcome text
 * instead of throwing.
 */
#include "platform/browser/fetch.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "platform/base/text.h"
#include "platform/base/error.h"
#include "platform/loop/loop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tuvi::browser {

namespace {

Fetched fetch_file(const Url& url)
{
    std::filesystem::path path = url.file_path();
    try {
        // The file read keeps the same cap, and its error is rewrapped with the file's path.
        std::vector<uint8_t> bytes = base::read_file_bytes(path, k_max_page_bytes);
        return { std::string(bytes.begin(), bytes.end()), {} };
    } catch (const base::Error& error) {
        throw base::Error("The page " + path.string() + " cannot be read (" + error.utf8() + ").");
    }
}

// Appends what arrives to the text, refusing (and so ending the transfer) past k_max_page_bytes.
size_t append_bytes(char* data, size_t size, size_t count, void* target)
{
    auto& text = *static_cast<std::string*>(target);
    // Compares with the room left rather than adding to text.size(), so the sum cannot overflow.
    // With 10 bytes of room, a 16-byte chunk returns 0, which libcurl turns into
    // CURLE_WRITE_ERROR.
    if (size * count > k_max_page_bytes - text.size())
        return 0;
    text.append(data, size * count);
    return size * count;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using MultiHandle = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;

// One http(s) transfer: its handle, set up, and where its bytes and error text go.
struct Transfer {
    CurlHandle curl { nullptr, &curl_easy_cleanup };
    std::string address;
    Fetched fetched;
    char error_text[CURL_ERROR_SIZE] = {};
};

std::unique_ptr<Transfer> start_transfer(const Url& url, std::chrono::milliseconds time_limit)
{
    static std::once_flag initialized;
    std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    auto transfer = std::make_unique<Transfer>();
    transfer->curl.reset(curl_easy_init());
    // Built from scheme, authority, path and query only, and kept in the Transfer so error
    // messages can name it.
    transfer->address = url.scheme + "://" + url.authority + url.path + url.query;
    if (!transfer->curl)
        throw base::Error("The page " + url.href() + " cannot be loaded: libcurl cannot start a transfer.");
    CURL* curl = transfer->curl.get();
    curl_easy_setopt(curl, CURLOPT_URL, transfer->address.c_str());
    // Redirects are followed, an HTTP error status ends the transfer as a failure, libcurl uses no
    // signals, and the time limit covers the whole transfer.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
    // The error buffer and write target point into the Transfer, which is why it lives on the heap
    // and must not move while the handle is in use.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer->error_text);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &append_bytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer->fetched.bytes);
    return transfer;
}

// What the transfer brought, once libcurl says it is over with `result`.
Fetched finish_transfer(Transfer& transfer, CURLcode result)
{
    if (result != CURLE_OK) {
        // A write error is taken as append_bytes refusing, reported as the cap in megabytes: a cap
        // of 8 << 20 bytes shows as 8. Otherwise libcurl's own error text is preferred to the
        // generic one.
        std::string reason = result == CURLE_WRITE_ERROR
            ? "it is larger than " + std::to_string(k_max_page_bytes >> 20) + " MB, the most a page or script may be"
            : transfer.error_text[0] ? transfer.error_text : curl_easy_strerror(result);
        throw base::Error("The page " + transfer.address + " cannot be loaded: " + reason + ".");
    }
    char* content_type = nullptr;
    // libcurl owns the content-type string, so it is copied here; a response without one leaves it
    // empty.
    if (curl_easy_getinfo(transfer.curl.get(), CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK && content_type)
        transfer.fetched.content_type = content_type;
    return std::move(transfer.fetched);
}

// Runs the transfers of a multi handle on the current loop: libcurl's sockets are watched there
// and its timeouts kept by the real clock, so its own time limits hold whatever clock the loop
// runs on, while the loop goes on with its other work (timers, sockets, posted calls) meanwhile.
class LoopTransfers {
public:
    // Registers itself as the target of libcurl's socket and timer callbacks, so it must stay in
    // place and outlive every call into the multi handle; copying is deleted.
    explicit LoopTransfers(CURLM* multi)
        : m_multi(multi)
        , m_loop(loop::Loop::current())
    {
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &LoopTransfers::socket_changed);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &LoopTransfers::timer_changed);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    }

    ~LoopTransfers()
    {
        // Detaches the callbacks before anything else so later calls on the multi handle cannot
        // reach this object, then drops every watch still held on the loop.
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, nullptr);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, nullptr);
        for (const auto& [socket, watch] : m_watches)
            m_loop.unwatch_fd(watch);
    }

    LoopTransfers(const LoopTransfers&) = delete;
    LoopTransfers& operator=(const LoopTransfers&) = delete;

    // Runs until no transfer is left, calling `done` for each as it ends.
    void run(const std::function<void(CURL*, CURLcode)>& done)
    {
        m_done = &done;
        // A timeout action on no socket starts every added transfer; libcurl then names the
        // sockets and timeout it wants through the callbacks.
        act(CURL_SOCKET_TIMEOUT, 0);
        // Ends when libcurl reports none running or a socket action fails; the latter leaves
        // unfinished transfers for the caller.
        while (m_running > 0 && !m_failed) {
            m_loop.run_once(wait_ms());
            // The deadline is checked against the steady clock after each pass, and cleared before
            // acting because the action may set a new one through timer_changed.
            if (m_deadline_ms && m_clock.now_ms() >= *m_deadline_ms) {
                m_deadline_ms.reset();
                act(CURL_SOCKET_TIMEOUT, 0);
            }
        }
        m_done = nullptr;
    }

private:
    // How long the loop may wait for something to happen before libcurl wants to be asked again.
    int wait_ms() const
    {
        if (!m_deadline_ms)
            return k_idle_wait_ms;
        // A deadline 250 ms away waits 100, one already past waits 0.
        return static_cast<int>(std::clamp<int64_t>(*m_deadline_ms - m_clock.now_ms(), 0, k_idle_wait_ms));
    }

    void act(curl_socket_t socket, int events)
    {
        if (curl_multi_socket_action(m_multi, socket, events, &m_running) != CURLM_OK) {
            m_failed = true;
            return;
        }
        // Reads every finished-transfer message after each action; both fields are passed by value
        // before done removes the handle.
        for (int left = 0; CURLMsg* message = curl_multi_info_read(m_multi, &left);) {
            if (message->msg == CURLMSG_DONE)
                (*m_done)(message->easy_handle, message->data.result);
        }
    }

    static int socket_changed(CURL*, curl_socket_t socket, int what, void* self, void*)
    {
        static_cast<LoopTransfers*>(self)->watch(socket, what);
        return 0;
    }

    static int timer_changed(CURLM*, long timeout_ms, void* self)
    {
        auto& transfers = *static_cast<LoopTransfers*>(self);
        // A negative timeout means libcurl wants no timer; 0 makes wait_ms return 0 so the next
        // pass acts at once.
        if (timeout_ms < 0)
            transfers.m_deadline_ms.reset();
        else
            transfers.m_deadline_ms = transfers.m_clock.now_ms() + timeout_ms;
        return 0;
    }

    void watch(curl_socket_t socket, int what)
    {
        auto found = m_watches.find(socket);
        if (what == CURL_POLL_REMOVE) {
            if (found != m_watches.end()) {
                m_loop.unwatch_fd(found->second);
                m_watches.erase(found);
            }
            return;
        }
        unsigned events = (what & CURL_POLL_IN ? loop::Loop::readable : 0u) | (what & CURL_POLL_OUT ? loop::Loop::writable : 0u);
        if (found != m_watches.end()) {
            m_loop.change_fd_events(found->second, events);
            return;
        }
        // The loop calls act with the socket and what became ready, which may change or remove
        // this very watch through socket_changed.
        m_watches[socket] = m_loop.watch_fd(socket, events, [this, socket](unsigned ready) {
            act(socket, (ready & loop::Loop::readable ? CURL_CSELECT_IN : 0) | (ready & loop::Loop::writable ? CURL_CSELECT_OUT : 0));
        });
    }

    // The longest the loop waits at a time while libcurl has set no timeout.
    static constexpr int k_idle_wait_ms = 100;

    CURLM* m_multi;
    loop::Loop& m_loop;
    loop::SteadyClock m_clock;
    std::map<curl_socket_t, int> m_watches; // socket -> the loop's watch
    std::optional<int64_t> m_deadline_ms;
    const std::function<void(CURL*, CURLcode)>* m_done { nullptr };
    int m_running { 0 };
    bool m_failed { false };
};

// Only base::Error becomes an outcome with its text; other exceptions still propagate.
FetchOutcome outcome_of(const std::function<Fetched()>& read)
{
    try {
        return { read(), {} };
    } catch (const base::Error& error) {
        return { std::nullopt, error.utf8() };
    }
}

}

Fetched fetch(const Url& url, std::chrono::milliseconds time_limit)
{
    if (url.is_file())
        return fetch_file(url);
    std::unique_ptr<Transfer> transfer = start_transfer(url, time_limit);
    // curl_easy_perform blocks this thread, and the loop with it, until the transfer ends or its
    // time limit passes.
    return finish_transfer(*transfer, curl_easy_perform(transfer->curl.get()));
}

std::vector<FetchOutcome> fetch_all(const std::vector<Url>& urls, std::chrono::milliseconds time_limit)
{
    std::vector<FetchOutcome> outcomes(urls.size());
    MultiHandle multi(curl_multi_init(), &curl_multi_cleanup);
    std::vector<std::unique_ptr<Transfer>> transfers(urls.size());
    std::map<CURL*, size_t> index_of;
    for (size_t i = 0; i < urls.size(); ++i) {
        // File URLs, and every URL when the multi handle could not be made, are fetched one by one
        // at once, blocking.
        if (urls[i].is_file() || !multi) {
            outcomes[i] = outcome_of([&] { return fetch(urls[i], time_limit); });
            continue;
        }
        // A setup failure becomes that URL's outcome and leaves its transfer null; a success
        // stores a placeholder the completion overwrites.
        outcomes[i] = outcome_of([&] {
            transfers[i] = start_transfer(urls[i], time_limit);
            return Fetched {};
        });
        if (!transfers[i])
            continue;
        index_of[transfers[i]->curl.get()] = i;
    }
    if (index_of.empty())
        return outcomes;
    // Set up before handles are added, so its callbacks are in place for the first timer notice
    // adding a handle brings.
    LoopTransfers loop_transfers(multi.get());
    for (const auto& [handle, i] : index_of)
        curl_multi_add_handle(multi.get(), handle);
    // Every transfer keeps its own time limit, so the wait ends when the slowest one's does.
    loop_transfers.run([&](CURL* handle, CURLcode result) {
        // Erasing here leaves in index_of, after run, only transfers that never reported an end,
        // which happens when a socket action fails.
        size_t i = index_of.at(handle);
        outcomes[i] = outcome_of([&] { return finish_transfer(*transfers[i], result); });
        curl_multi_remove_handle(multi.get(), handle);
        index_of.erase(handle);
    });
    for (auto& [handle, i] : index_of) {
        curl_multi_remove_handle(multi.get(), handle);
        outcomes[i] = { std::nullopt, "The page " + transfers[i]->address + " cannot be loaded: the transfer broke off." };
    }
    return outcomes;
}

}
