#include "platform/browser/fetch.h"

#include "platform/browser/utf8_error.h"

#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace tuvi::browser {

namespace {

Fetched fetch_file(const Url& url)
{
    std::filesystem::path path = url.file_path();
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw utf8_error("The page " + path.string() + " cannot be read: it is a directory.");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw utf8_error("The page " + path.string() + " cannot be read: " + std::strerror(errno) + ".");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return { bytes.str(), {} };
}

size_t append_bytes(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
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
        std::string reason = error_text[0] ? error_text : curl_easy_strerror(result);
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
