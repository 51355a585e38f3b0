#include "platform/browser/fetch.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "platform/base/text.h"
#include "platform/browser/utf8_error.h"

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
        std::vector<uint8_t> bytes = base::read_file_bytes(path, k_max_page_bytes);
        return { std::string(bytes.begin(), bytes.end()), {} };
    } catch (const base::Error& error) {
        throw utf8_error("The page " + path.string() + " cannot be read (" + error.utf8() + ").");
    }
}

// Appends what arrives to the text, refusing (and so ending the transfer) past k_max_page_bytes.
size_t append_bytes(char* data, size_t size, size_t count, void* target)
{
    auto& text = *static_cast<std::string*>(target);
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
    transfer->address = url.scheme + "://" + url.authority + url.path + url.query;
    if (!transfer->curl)
        throw utf8_error("The page " + url.href() + " cannot be loaded: libcurl cannot start a transfer.");
    CURL* curl = transfer->curl.get();
    curl_easy_setopt(curl, CURLOPT_URL, transfer->address.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer->error_text);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &append_bytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer->fetched.bytes);
    return transfer;
}

// What the transfer brought, once libcurl says it is over with `result`.
Fetched finish_transfer(Transfer& transfer, CURLcode result)
{
    if (result != CURLE_OK) {
        std::string reason = result == CURLE_WRITE_ERROR
            ? "it is larger than " + std::to_string(k_max_page_bytes >> 20) + " MB, the most a page or script may be"
            : transfer.error_text[0] ? transfer.error_text : curl_easy_strerror(result);
        throw utf8_error("The page " + transfer.address + " cannot be loaded: " + reason + ".");
    }
    char* content_type = nullptr;
    if (curl_easy_getinfo(transfer.curl.get(), CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK && content_type)
        transfer.fetched.content_type = content_type;
    return std::move(transfer.fetched);
}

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
    return finish_transfer(*transfer, curl_easy_perform(transfer->curl.get()));
}

std::vector<FetchOutcome> fetch_all(const std::vector<Url>& urls, std::chrono::milliseconds time_limit)
{
    std::vector<FetchOutcome> outcomes(urls.size());
    MultiHandle multi(curl_multi_init(), &curl_multi_cleanup);
    std::vector<std::unique_ptr<Transfer>> transfers(urls.size());
    std::map<CURL*, size_t> index_of;
    for (size_t i = 0; i < urls.size(); ++i) {
        if (urls[i].is_file() || !multi) {
            outcomes[i] = outcome_of([&] { return fetch(urls[i], time_limit); });
            continue;
        }
        outcomes[i] = outcome_of([&] {
            transfers[i] = start_transfer(urls[i], time_limit);
            return Fetched {};
        });
        if (!transfers[i])
            continue;
        curl_multi_add_handle(multi.get(), transfers[i]->curl.get());
        index_of[transfers[i]->curl.get()] = i;
    }
    // Every transfer keeps its own time limit, so the wait ends when the slowest one's does.
    constexpr int k_poll_ms = 100;
    for (int running = int(index_of.size()); running > 0;) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        for (int left = 0; CURLMsg* message = curl_multi_info_read(multi.get(), &left);) {
            if (message->msg != CURLMSG_DONE)
                continue;
            size_t i = index_of.at(message->easy_handle);
            CURLcode result = message->data.result;
            outcomes[i] = outcome_of([&] { return finish_transfer(*transfers[i], result); });
            curl_multi_remove_handle(multi.get(), message->easy_handle);
            index_of.erase(message->easy_handle);
        }
        if (running > 0)
            curl_multi_poll(multi.get(), nullptr, 0, k_poll_ms, nullptr);
    }
    for (auto& [handle, i] : index_of) {
        curl_multi_remove_handle(multi.get(), handle);
        outcomes[i] = { std::nullopt, "The page " + transfers[i]->address + " cannot be loaded: the transfer broke off." };
    }
    return outcomes;
}

}
