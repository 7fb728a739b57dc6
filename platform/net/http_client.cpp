/*
 * Sends HTTP requests through one libcurl handle per client and returns the answer in memory or
 * stores it in a file. Send and Download each fill a Transfer, Prepare checks the request and sets
 * the handle up, and Perform runs it while OnHeader, OnBody and OnProgress work on the Transfer.
 * The callbacks note in it why they stopped, and Perform turns that into a NetError. Handle and
 * error buffer are shared by a client's calls, so two calls on one client must not overlap. The
 * request's URL passes through UrlForTrace before it enters a trace line or message.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/base/text.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// An error body kept for the message of a refused download.
constexpr std::size_t kKeptErrorBody = 4096;

// If the start fails, the exception leaves the flag unset, so the next client tries again.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw NetError(NetError::Kind::Other, "the HTTP library could not start");
        }
    });
}

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeFree {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistFree>;
using Mime = std::unique_ptr<curl_mime, MimeFree>;

// A NUL counts as well, because the texts go to libcurl as C strings and would end there. A line
// break in a header value would start a further header line.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos ||
           text.find('\0') != std::string_view::npos;
}

// Where a body goes and what the transfer met.
struct Transfer {
    CURL* curl = nullptr;
    std::uint64_t limit = 0;
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool aborted = false;
    std::string ioError;
    // Send: the body in memory.  Download: the file, unless the status is
    // not a success, then the start of the body for the message.
    std::string* memory = nullptr;
    // At -1 OnBody leaves the status alone, so Send also keeps the body of an error answer.
    int fd = -1;
    bool statusKnown = false;
    bool statusOk = true;
    std::string errorBody;
    const ProgressFunction* progress = nullptr;
    std::vector<HttpHeader>* headers = nullptr;
};

// Repeats until all bytes are out, since write may take only part of them: 1000 bytes may go as
// 600 and then 400. On false, errno holds the reason, which OnBody stores.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// libcurl calls this for each piece of the body, and returning less than bytes makes it stop with
// a write error. The reason is therefore left in the Transfer, where Perform looks before it
// judges libcurl's code.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The status is looked up once, at the first piece of a download's body. An answer without a
    // body does not get here, so Download tests the status itself too.
    if (t.fd >= 0 && !t.statusKnown) {
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        t.statusKnown = true;
        t.statusOk = status >= 200 && status <= 299;
    }
    // The subtraction cannot wrap, because the transfer stops once 4096 bytes are kept: pieces of
    // 3000 and 2000 bytes store 3000 and 1096, and the second call returns 0.
    if (t.fd >= 0 && !t.statusOk) {
        // Only the start of a refusal is kept, for the message; the rest is
        // not waited for.
        t.errorBody.append(data, std::min(bytes, kKeptErrorBody - t.errorBody.size()));
        return t.errorBody.size() < kKeptErrorBody ? bytes : 0;
    }
    // Checked before anything is stored, so a piece that would pass the limit is dropped whole. At
    // a limit of 1000 with 900 received, 100 more bytes pass and 101 stop the transfer.
    if (t.received + bytes > t.limit) {
        t.tooLarge = true;
        return 0;  // stops the transfer
    }
    t.received += bytes;
    if (t.memory) {
        t.memory->append(data, bytes);
    } else if (t.fd >= 0 && !WriteAll(t.fd, data, bytes)) {
        t.ioError = std::strerror(errno);
        return 0;
    }
    return bytes;
}

// Called with one complete header line at a time. The name ends at the first colon, so "Location:
// a:b" gives the value "a:b"; the blank line that ends the headers has no colon and is skipped.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        t.headers->clear();  // a new answer (after a redirect or 100 Continue)
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        t.headers->push_back(HttpHeader{std::string(line.substr(0, colon)), std::string(value)});
    }
    return bytes;
}

// Returning 1 makes libcurl end the transfer; aborted tells Perform that the caller asked for it.
// A total of 0 means that libcurl knows no length, so the caller then gets an empty optional.
int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (!t.progress || !*t.progress || !t.statusOk) return 0;
    std::optional<std::uint64_t> announced;
    if (total > 0) announced = static_cast<std::uint64_t>(total);
    if (!(*t.progress)(static_cast<std::uint64_t>(now < 0 ? 0 : now), announced)) {
        t.aborted = true;
        return 1;
    }
    return 0;
}

NetError::Kind KindOf(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return NetError::Kind::Url;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return NetError::Kind::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return NetError::Kind::Timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return NetError::Kind::Tls;
        case CURLE_FILESIZE_EXCEEDED:
            return NetError::Kind::TooLarge;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return NetError::Kind::Broken;
        case CURLE_ABORTED_BY_CALLBACK:
            return NetError::Kind::Aborted;
        case CURLE_TOO_MANY_REDIRECTS:
            return NetError::Kind::Http;
        default:
            return NetError::Kind::Other;
    }
}

bool IsHttpUrl(std::string_view url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

std::string DescribeLimit(std::uint64_t bytes) {
    return std::to_string(bytes) + " bytes";
}

}  // namespace

struct HttpClient::Handle {
    CURL* curl = nullptr;
    // Lives as long as the handle, which keeps pointing at it.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

HttpRequest HttpRequest::Json(std::string method, std::string url, std::string jsonBody) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.body = std::move(jsonBody);
    request.contentType = "application/json; charset=utf-8";
    return request;
}

HttpRequest& HttpRequest::Header(std::string name, std::string value) {
    headers.push_back(HttpHeader{std::move(name), std::move(value)});
    return *this;
}

// Gives the first match only; further values of a repeated header have to be read from headers.
// After redirects these are the headers of the last answer, since OnHeader starts afresh at each
// status line.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const HttpHeader& header : headers) {
        if (EqualsNoCase(header.name, name)) return header.value;
    }
    return std::nullopt;
}

HttpClient::HttpClient(HttpOptions options)
    : options_(std::move(options)), handle_(std::make_unique<Handle>()) {
    // Has to come before curl_easy_init, which would otherwise do the global start itself, outside
    // the once flag.
    InitCurlOnce();
    handle_->curl = curl_easy_init();
    if (!handle_->curl) throw NetError(NetError::Kind::Other, "the HTTP library could not start");
}

HttpClient::~HttpClient() = default;

namespace {

// Everything a request needs that must live until curl_easy_perform returns.
struct Prepared {
    // libcurl keeps just the pointer to this list and to the mime tree, while it copies string
    // options such as the URL.
    HeaderList headers;
    Mime mime;
    std::string authorization;
};

void Fail(NetError::Kind kind, const std::string& url, const std::string& reason) {
    throw NetError(kind, UrlForTrace(url) + ": " + reason);
}

// Checks the request and turns it, with the options, into settings of the handle. It throws before
// any connection is made, and Send and Download call it outside their try blocks, so such a
// failure writes no "failed" trace line. The caller must keep the result until Perform is done.
Prepared Prepare(CURL* curl, const HttpRequest& request, const HttpOptions& options,
                 Transfer& transfer, std::vector<HttpHeader>& responseHeaders, char* errorBuffer) {
    if (!IsHttpUrl(request.url) || HasLineBreak(request.url)) {
        Fail(NetError::Kind::Url, request.url, "not an http or https URL");
    }
    if (request.method.empty() || HasLineBreak(request.method) ||
        request.method.find(' ') != std::string::npos) {
        Fail(NetError::Kind::Url, request.url, "invalid request method");
    }
    Prepared prepared;
    // The reset also drops the pointers to the previous call's Transfer and header list, which no
    // longer exist.
    curl_easy_reset(curl);  // keeps the connections for the next request
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // The option wins over CORVANE_CA_FILE; with neither set, libcurl's built-in choice of
    // certificates applies.
    std::string caFile = options.caFile.string();
    if (caFile.empty()) {
        if (const char* env = std::getenv("CORVANE_CA_FILE"); env && *env) caFile = env;
    }
    if (!caFile.empty()) {
        // Exactly this file: the folder of system certificates is not asked.
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    // libcurl takes whole seconds. 2500 ms becomes 2, and 400 ms becomes 0 and is raised to 1,
    // because 0 would switch the stall check off.
    const long stallSeconds =
        std::max<long>(1, static_cast<long>(options.stallTimeout.count() / 1000));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    // Refuses an answer early when its announced length is over the limit; OnBody counts the bytes
    // for answers that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.limit));
    if (options.followRedirects) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
        // Never from https down to http.
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                         StartsWithNoCase(request.url, "https://") ? "https" : "http,https");
    }
    if (!options.userAgent.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    transfer.headers = &responseHeaders;

    // A plain pointer while it grows, so each check that fails below frees it before throwing;
    // prepared takes it over once it is complete.
    curl_slist* list = nullptr;
    auto add = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) {
            curl_slist_free_all(list);
            throw NetError(NetError::Kind::Other, "out of memory");
        }
        list = next;
    };
    add("Expect:");  // no 100-continue round trip
    for (const HttpHeader& header : request.headers) {
        if (header.name.empty() || HasLineBreak(header.name) || HasLineBreak(header.value) ||
            header.name.find(':') != std::string::npos) {
            curl_slist_free_all(list);
            Fail(NetError::Kind::Url, request.url, "invalid header " + header.name);
        }
        add(header.name + ": " + header.value);
    }
    if (!request.bearerToken.empty()) {
        if (HasLineBreak(request.bearerToken)) {
            curl_slist_free_all(list);
            Fail(NetError::Kind::Url, request.url, "invalid bearer token");
        }
        add("Authorization: Bearer " + request.bearerToken);
    }
    // For a multipart body libcurl writes this header itself, because it must name the boundary it
    // chose.
    if (!request.contentType.empty() && request.multipart.empty()) {
        add("Content-Type: " + request.contentType);
    }
    prepared.headers.reset(list);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, prepared.headers.get());

    if (!request.basicUser.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.basicUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.basicPassword.c_str());
    }

    const std::string& method = request.method;
    // The order of the cases matters: parts win over body, and a GET that carries a body misses
    // the second case and is sent by the last one with its method name set.
    if (!request.multipart.empty()) {
        prepared.mime.reset(curl_mime_init(curl));
        for (const MultipartPart& part : request.multipart) {
            curl_mimepart* p = curl_mime_addpart(prepared.mime.get());
            curl_mime_name(p, part.name.c_str());
            if (!part.file.empty()) {
                if (curl_mime_filedata(p, part.file.c_str()) != CURLE_OK) {
                    Fail(NetError::Kind::Io, request.url, "cannot read " + part.file.string());
                }
            } else {
                curl_mime_data(p, part.data.data(), part.data.size());
            }
            // Comes after curl_mime_filedata, which sets the file's own base name; this replaces
            // it.
            if (!part.fileName.empty()) curl_mime_filename(p, part.fileName.c_str());
            if (!part.contentType.empty()) curl_mime_type(p, part.contentType.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, prepared.mime.get());
        if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET" && request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        // A DELETE without a body sets just the method name here; POST, PUT and PATCH send a body
        // even when it is empty, with length 0.
        if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (!request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
            // The size comes before the copy: libcurl copies at once, and without a known size it
            // would stop at the first NUL.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        }
    }
    return prepared;
}

// Runs the prepared transfer; throws NetError for anything but a completed
// answer.
long Perform(CURL* curl, const HttpRequest& request, Transfer& transfer, char* errorBuffer) {
    // libcurl may leave the buffer untouched, and an old text must not be taken for this call's
    // reason.
    errorBuffer[0] = '\0';
    const CURLcode code = curl_easy_perform(curl);
    if (transfer.statusKnown && !transfer.statusOk) {
        // A refused download: the status is the answer, whatever became of
        // the body.
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
    // The notes of the callbacks are looked at before code, which would just say that writing
    // failed or that a callback aborted.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        Fail(NetError::Kind::TooLarge, request.url,
             "the answer is larger than " + DescribeLimit(transfer.limit));
    }
    if (!transfer.ioError.empty()) {
        Fail(NetError::Kind::Io, request.url, "cannot write the download: " + transfer.ioError);
    }
    if (transfer.aborted) Fail(NetError::Kind::Aborted, request.url, "transfer stopped");
    if (code != CURLE_OK) {
        std::string reason = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) {
            reason.pop_back();
        }
        Fail(KindOf(code), request.url, reason);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

void TraceLine(const HttpOptions& options, const std::string& line) {
    if (options.trace) options.trace(line);
}

// The temporary file beside target, opened for writing with mode 0644.
int OpenTemporary(const fs::path& target, std::string& name) {
    // The same folder as the target, so that the later rename stays within one file system. For
    // "b.zip" the pattern is "./.b.zip.part-XXXXXX".
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    name = (folder / ("." + target.filename().string() + ".part-XXXXXX")).string();
    // mkstemp puts the chosen letters into name itself, which the caller needs for the rename or
    // the removal. It creates the file with mode 0600, hence the fchmod.
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) ::fchmod(fd, 0644);
    return fd;
}

}  // namespace

HttpResponse HttpClient::Send(const HttpRequest& request) {
    HttpResponse response;
    Transfer transfer;
    transfer.curl = handle_->curl;
    transfer.limit = options_.maxResponseBytes;
    transfer.memory = &response.body;
    char* errorBuffer = handle_->errorBuffer;
    TraceLine(options_, request.method + " " + UrlForTrace(request.url));
    const Prepared prepared =
        Prepare(handle_->curl, request, options_, transfer, response.headers, errorBuffer);
    try {
        response.status = Perform(handle_->curl, request, transfer, errorBuffer);
    } catch (const NetError& e) {
        TraceLine(options_, std::string("failed: ") + e.what());
        throw;
    }
    TraceLine(options_, "=> " + std::to_string(response.status) + ", " +
                            std::to_string(response.body.size()) + " bytes");
    return response;
}

HttpResponse HttpClient::SendOk(const HttpRequest& request) {
    HttpResponse response = Send(request);
    ThrowUnlessOk(response, request.url);
    return response;
}

// The body goes to a temporary file that takes the target's name only after a 2xx status and a
// complete transfer, so a failed transfer leaves an existing target as it was. Returns the number
// of body bytes stored.
std::uint64_t HttpClient::Download(const HttpRequest& request, const fs::path& target,
                                   std::uint64_t maxBytes, const ProgressFunction& progress) {
    std::vector<HttpHeader> headers;
    Transfer transfer;
    transfer.curl = handle_->curl;
    transfer.limit = maxBytes;
    transfer.progress = &progress;
    char* errorBuffer = handle_->errorBuffer;
    TraceLine(options_, request.method + " " + UrlForTrace(request.url) + " -> file");
    // Done before the temporary file is made, so a rejected request leaves nothing to remove. The
    // callbacks hold the address of transfer and see fd once it is set.
    const Prepared prepared =
        Prepare(handle_->curl, request, options_, transfer, headers, errorBuffer);

    std::string temporary;
    transfer.fd = OpenTemporary(target, temporary);
    if (transfer.fd < 0) {
        Fail(NetError::Kind::Io, request.url,
             "cannot create a file beside " + target.string() + ": " + std::strerror(errno));
    }
    auto discard = [&] {
        if (transfer.fd >= 0) ::close(transfer.fd);
        transfer.fd = -1;
        ::unlink(temporary.c_str());
    };
    long status = 0;
    try {
        status = Perform(handle_->curl, request, transfer, errorBuffer);
        if (status < 200 || status > 299) {
            std::string message = "HTTP " + std::to_string(status);
            if (!transfer.errorBody.empty() && IsValidUtf8(transfer.errorBody)) {
                message += ": " + transfer.errorBody.substr(0, 200);
            }
            throw NetError(NetError::Kind::Http, UrlForTrace(request.url) + ": " + message, status);
        }
        if (::fsync(transfer.fd) != 0 || ::close(transfer.fd) != 0) {
            transfer.fd = -1;
            Fail(NetError::Kind::Io, request.url,
                 "cannot write " + target.string() + ": " + std::strerror(errno));
        }
        transfer.fd = -1;
        std::error_code ec;
        // The rename replaces an existing target in one step, so others see the old file or the
        // complete new one.
        fs::rename(temporary, target, ec);
        if (ec) {
            Fail(NetError::Kind::Io, request.url,
                 "cannot store " + target.string() + ": " + ec.message());
        }
    } catch (const NetError& e) {
        discard();
        TraceLine(options_, std::string("failed: ") + e.what());
        throw;
    } catch (...) {
        discard();
        throw;
    }
    TraceLine(options_, "=> " + std::to_string(status) + ", " + std::to_string(transfer.received) +
                            " bytes to file");
    return transfer.received;
}

void ThrowUnlessOk(const HttpResponse& response, std::string_view url) {
    if (response.Ok()) return;
    throw NetError(NetError::Kind::Http,
                   UrlForTrace(url) + ": HTTP " + std::to_string(response.status), response.status);
}

// Works byte by byte and keeps letters, digits and -._~ as they are. A space becomes %20 and a
// UTF-8 é becomes %C3%A9; a slash is encoded too, so pass single parts and not a whole path.
std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// Keeps the given order and repeated names, and adds no leading question mark. The pairs (a, "1
// 2") and (b, "") give a=1%202&b=.
std::string BuildQuery(const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string query;
    for (const auto& [name, value] : parameters) {
        if (!query.empty()) query += '&';
        query += PercentEncode(name);
        query += '=';
        query += PercentEncode(value);
    }
    return query;
}

// Leaves out what may be confidential: user information, the query and the fragment. With user
// information u:p@, path /a and query ?x=1, the scheme, host and /a remain, followed by ?...; a
// fragment goes without a mark.
std::string UrlForTrace(std::string_view url) {
    std::string_view rest = url;
    std::string out;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        out = std::string(rest.substr(0, scheme + 3));
        rest.remove_prefix(scheme + 3);
    }
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    // The last @ counts, as a password may hold one itself; one in the path is not looked at
    // because authority ends before it.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);  // user information
    }
    out += authority;
    if (authorityEnd == std::string_view::npos) return out;
    rest.remove_prefix(authorityEnd);
    const auto queryStart = rest.find_first_of("?#");
    out += rest.substr(0, queryStart);
    if (queryStart != std::string_view::npos && rest[queryStart] == '?') out += "?...";
    return out;
}

}  // namespace platform
