// HTTP and HTTPS on libcurl: the one client of the program and the
// libraries (downloads, the translation service, REST services).
//
// TLS is always verified (peer and host name) against the system's CA store;
// the environment variable CORVANE_CA_FILE or HttpOptions::caFile names
// another CA file (tests trust the CA they make).  Only http and https are
// spoken; redirects are not followed unless asked, and never from https to
// http.  Every request has a connect and a total time limit and a size limit
// for its answer; downloads are streamed to disk.  Traces name the method and
// the URL without query or user information, never a header value, a token
// or a body, so keys and passwords sent as query values or headers never
// reach a trace.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A request that did not complete, or an answer refused.  The text names the
// URL without its query and the reason; it never holds a secret of the
// request.
class NetError : public std::runtime_error {
public:
    enum class Kind {
        Url,       // not an http or https URL, or malformed
        Connect,   // name resolution or connection failed
        Tls,       // handshake or certificate verification failed
        Timeout,   // a time limit ran out
        TooLarge,  // the answer exceeds its size limit
        Broken,    // the connection broke off during the transfer
        Http,      // the server answered a status outside 200..299
        Aborted,   // the caller's progress function stopped the transfer
        Io,        // the local file could not be written
        Other,
    };
    NetError(Kind kind, const std::string& message, long status = 0)
        : std::runtime_error(message), kind_(kind), status_(status) {}
    Kind GetKind() const { return kind_; }
    // The HTTP status for Kind::Http, else 0.
    long Status() const { return status_; }

private:
    Kind kind_;
    long status_;
};

struct HttpOptions {
    // CA certificates (PEM) to verify servers with; empty: CORVANE_CA_FILE
    // when set, else the system store.
    std::filesystem::path caFile;
    std::chrono::milliseconds connectTimeout{15000};
    // The whole request, answer included.
    std::chrono::milliseconds totalTimeout{120000};
    // A transfer slower than one byte a second for this long is given up.
    std::chrono::milliseconds stallTimeout{30000};
    // The largest answer Send keeps in memory.
    std::uint64_t maxResponseBytes = std::uint64_t(64) << 20;
    bool followRedirects = false;
    int maxRedirects = 5;
    std::string userAgent = "corvane/0.1";
    // Receives one line per request and one per answer (method, URL without
    // query, status, size); nothing secret.
    std::function<void(std::string_view)> trace;
};

struct HttpHeader {
    std::string name;
    std::string value;
};

// One part of a multipart/form-data body: data in memory, or a file that is
// read while sending.
struct MultipartPart {
    std::string name;
    std::string data;
    std::filesystem::path file;  // used instead of data when not empty
    std::string fileName;        // the file name the server is told; optional
    std::string contentType;     // optional
};

struct HttpRequest {
    std::string method = "GET";
    // The full URL; query values and path segments already encoded with
    // EncodeQueryValue / EncodePathSegment / BuildQuery.
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;
    std::string contentType;  // of body
    std::vector<MultipartPart> multipart;
    // "Authorization: Bearer <token>" when not empty.
    std::string bearerToken;
    // Basic authentication when the user is not empty.
    std::string basicUser;
    std::string basicPassword;

    static HttpRequest Get(std::string url);
    // A request with a JSON body (Content-Type application/json; charset=utf-8).
    static HttpRequest Json(std::string method, std::string url, std::string jsonBody);
    HttpRequest& Header(std::string name, std::string value);
};

struct HttpResponse {
    long status = 0;
    std::vector<HttpHeader> headers;  // in the order received
    std::string body;

    bool Ok() const { return status >= 200 && status <= 299; }
    // The first header of that name (case ignored).
    std::optional<std::string> Header(std::string_view name) const;
};

// Called while a body arrives: bytes so far and the announced total (none
// for a chunked answer or one without a positive Content-Length).  Returning
// false stops the transfer (NetError::Kind::Aborted).
using ProgressFunction =
    std::function<bool(std::uint64_t received, std::optional<std::uint64_t> total)>;

class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpOptions& Options() const { return options_; }

    // Sends the request and returns the answer whatever its status (REST
    // clients read error bodies).  Throws NetError when the request does not
    // complete or the answer exceeds maxResponseBytes.
    HttpResponse Send(const HttpRequest& request);

    // Send, then NetError::Kind::Http for a status outside 200..299.
    HttpResponse SendOk(const HttpRequest& request);

    // Streams the answer's body into target: into a temporary file in the
    // same folder that replaces target only when the whole body arrived with
    // a status in 200..299.  On any failure the temporary file is removed and
    // target is left as it was.  maxBytes bounds the body (announced or
    // received).  New files get mode 0644, never execute
    // bits.  Returns the number of bytes written.
    std::uint64_t Download(const HttpRequest& request, const std::filesystem::path& target,
                           std::uint64_t maxBytes, const ProgressFunction& progress = {});

private:
    struct Handle;
    HttpOptions options_;
    std::unique_ptr<Handle> handle_;
};

// NetError::Kind::Http naming the status and the URL without query, unless
// the status is in 200..299.
void ThrowUnlessOk(const HttpResponse& response, std::string_view url);

// Percent-encoding of UTF-8 text: everything but A-Z a-z 0-9 - . _ ~ becomes
// %XX (upper-case hex digits), a space %20.  The same rule serves query
// names, query values and path segments.
std::string PercentEncode(std::string_view text);
inline std::string EncodeQueryValue(std::string_view text) {
    return PercentEncode(text);
}
inline std::string EncodePathSegment(std::string_view text) {
    return PercentEncode(text);
}
// "name=value&name=value" with every name and value encoded.
std::string BuildQuery(const std::vector<std::pair<std::string, std::string>>& parameters);

// The URL for traces and messages: without user information, query and
// fragment ("?..." marks a dropped query).
std::string UrlForTrace(std::string_view url);

}  // namespace platform
