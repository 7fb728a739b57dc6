// What the REST clients of the cloud platform, the measurement server and
// the ERP service share: the rule for URLs that carry secrets, the HTTP
// options of a service call, the conversion of local clock times to UTC for
// time stamps marked "Z", short trace forms of texts that may hold personal
// data, and opening a page in the user's browser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/datetime.h"
#include "platform/net/http_client.h"

namespace fwutil {

// Tokens and passwords travel only over TLS: an https URL, or a plain http
// URL whose host is this computer (127.0.0.0/8, ::1, localhost), which never
// leaves the machine.  The URL must have a host and no user information.
bool IsSecretSafeUrl(std::string_view url);
// Throws common::Exception "<what> must be an https URL (plain http only to
// this computer): <url without query>" when IsSecretSafeUrl is false.
void RequireSecretSafeUrl(std::string_view url, std::string_view what);

// The service's base URL as requests append paths to it: without trailing
// '/'.
std::string TrimBaseUrl(std::string_view url);

// HTTP options of one service call: TLS verified (CORVANE_CA_FILE or the
// system store), the request lines traced without secrets, and the time
// limit of the settings value ServiceTimeoutMs (DWORD under
// Software\Fernwald\corvane\Settings; default 120000 ms).
platform::HttpOptions ServiceHttpOptions();

// The UTC time of a local clock time (daylight saving as the local zone
// has it at that time).
platform::TDateTime LocalToUtc(platform::TDateTime local);

// A text for a trace line: its length in bytes and at most the first
// prefixBytes bytes (cut at a character boundary), never the whole text.
std::string TracePreview(std::string_view text, std::size_t prefixBytes = 16);
// The same for a text of totalBytes whose start is at hand.
std::string TracePreviewOfStart(std::string_view start, std::size_t totalBytes,
                                std::size_t prefixBytes = 16);

// Opens the URL in the desktop's browser (xdg-open on the PATH) without
// waiting for it.  Only http and https URLs are opened.  Throws
// common::Exception when no browser can be started.
void OpenUrlInBrowser(const std::string& url);

}  // namespace fwutil
