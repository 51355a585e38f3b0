#include "platform/browser/fetch.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "platform/base/text.h"
#include "platform/browser/utf8_error.h"

#include <cerrno>
#include <cstring>
#include <curl/curl.h>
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
        throw utf8_error("The page " + path.string() + " cannot be read (" + base::ansi_to_utf8(error.message()) + ").");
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

Fetched fetch_http(const Url& url, std::chrono::milliseconds time_limit)
{
    static std::once_flag initialized;
    std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw utf8_error("The page " + url.href() + " cannot be loaded: libcurl cannot start a transfer.");
    std::string address = url.scheme + "://" + url.authority + url.path + url.query;
    char error_text[CURL_ERROR_SIZE] = {};
    Fetched fetched;
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &append_bytes);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &fetched.bytes);
    CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK) {
        std::string reason = result == CURLE_WRITE_ERROR
            ? "it is larger than " + std::to_string(k_max_page_bytes >> 20) + " MB, the most a page or script may be"
            : error_text[0] ? error_text : curl_easy_strerror(result);
        throw utf8_error("The page " + address + " cannot be loaded: " + reason + ".");
    }
    char* content_type = nullptr;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK && content_type)
        fetched.content_type = content_type;
    return fetched;
}

}

Fetched fetch(const Url& url, std::chrono::milliseconds time_limit)
{
    return url.is_file() ? fetch_file(url) : fetch_http(url, time_limit);
}

}
