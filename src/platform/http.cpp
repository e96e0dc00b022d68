/*
 * Sends HTTP(S) requests through libcurl easy handles, turning a Request into handle options and
 * collecting the answer into a Response. The free send makes a fresh handle for each call, while
 * Session keeps one handle and resets it between calls so its open connection can be reused. Both
 * go through perform, which applies time-outs, TLS, method, headers and cookies in turn, runs the
 * transfer and fills status, headers, body and error. libcurl's global init runs once, before the
 * first handle is made. A cookie jar is loaded into the handle before the transfer and replaced by
 * the handle's full cookie list after it.
 */
#include "platform/http.h"

#include "platform/paths.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <sstream>

namespace kelvos::http {

namespace {

// std::call_once makes the global init run exactly once, even when several threads send at the
// same time.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Deleters so unique_ptr frees handles and header lists with the matching libcurl calls.
struct EasyDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

std::string trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

bool sameName(std::string_view a, std::string_view b)
{
    // Names compare with letter case ignored: "content-type" matches "Content-Type".
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(),
                         [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
}

// Appends each chunk to the body; returning the full byte count tells libcurl the write succeeded,
// any other count would abort the transfer.
size_t onBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

// Every status line starts a new answer (a redirect or "100 Continue" came
// before), so only the headers of the final answer are kept.
size_t onHeader(char *data, size_t size, size_t count, void *target)
{
    auto *response = static_cast<Response *>(target);
    const std::string line = trimmed(std::string_view(data, size * count));
    if (line.rfind("HTTP/", 0) == 0) {
        response->statusLine = line;
        response->headers.clear();
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        // Splits at the first colon only, so a value holding colons, such as a URL, stays whole;
        // lines without a colon, like the blank line ending the headers, are skipped.
        response->headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return size * count;
}

void applyTimeouts(CURL *c, const Timeouts &t)
{
    // Example: resolve 30000 and connect 30000 give a 60000 ms connect limit; either at 0 leaves
    // libcurl's own default.
    if (t.resolveMs > 0 && t.connectMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(t.resolveMs) + t.connectMs);
    if (t.sendMs > 0 && t.receiveMs > 0) {
        // Rounded up to whole seconds: send 30000 and receive 1500 give 30 s; 1500 alone would
        // give 2 s.
        const long stallSeconds = (std::max(t.sendMs, t.receiveMs) + 999) / 1000;
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    }
    // With the defaults the whole exchange is capped at 120000 ms; a single zero phase removes the
    // overall cap.
    if (t.resolveMs > 0 && t.connectMs > 0 && t.sendMs > 0 && t.receiveMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(t.resolveMs) + t.connectMs + t.sendMs + t.receiveMs);
}

void applyMethod(CURL *c, const Request &r)
{
    // A plain GET is libcurl's default, so nothing is set.
    if (r.method == "GET" && r.body.empty())
        return;
    if (r.method == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        return;
    }
    // Any other method, such as PUT or DELETE, is sent as a custom verb; with a body it still uses
    // libcurl's POST body options.
    if (r.method != "POST")
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    if (r.method == "POST" || !r.body.empty()) {
        // The size is set before COPYPOSTFIELDS so libcurl copies that many bytes instead of
        // stopping at a nul byte; being a copy, the body need not outlive this call.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
    }
}

List headerList(const Request &r)
{
    curl_slist *list = nullptr;
    for (const auto &[name, value] : r.headers)
        list = curl_slist_append(list, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip before larger bodies.
    list = curl_slist_append(list, "Expect:");
    // Returned owned so the list stays alive through curl_easy_perform, which reads it during the
    // transfer.
    return List(list);
}

std::string installCaFile()
{
    return installSetting(QStringLiteral("http/ca_file"), QString()).toStdString();
}

// `installCa`: the installation's CA file, used when the request names none.
void applyTls(CURL *c, const Request &r, const std::string &installCa)
{
    // Peer certificate and host name checks are switched on for every request.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string &ca = r.caFile.empty() ? installCa : r.caFile;
    if (!ca.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
}

void loadCookies(CURL *c, const CookieJar &jar)
{
    // An empty file name turns on libcurl's cookie engine without reading a file, so the jar's
    // lines can then be added one by one.
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
    for (const std::string &line : jar.lines())
        curl_easy_setopt(c, CURLOPT_COOKIELIST, line.c_str());
}

void storeCookies(CURL *c, CookieJar &jar)
{
    curl_slist *list = nullptr;
    // When the list can't be read the jar keeps its previous contents.
    if (curl_easy_getinfo(c, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return;
    std::vector<std::string> lines;
    for (curl_slist *item = list; item; item = item->next)
        lines.emplace_back(item->data);
    curl_slist_free_all(list);
    // The jar is replaced by every cookie the handle holds, including those it was loaded with.
    jar.setLines(std::move(lines));
}

}  // namespace

std::string CookieJar::value(std::string_view name) const
{
    // Netscape form: domain, subdomains, path, secure, expiry, name, value (tab separated).
    for (const std::string &line : lines_) {
        std::vector<std::string> fields;
        std::stringstream in(line);
        // Splits at tabs; a line with fewer than seven fields is skipped, and the first cookie of
        // that name wins.
        for (std::string f; std::getline(in, f, '\t');)
            fields.push_back(f);
        if (fields.size() >= 7 && fields[5] == name)
            return fields[6];
    }
    return {};
}

std::string Response::header(std::string_view name) const
{
    for (const auto &[n, v] : headers)
        if (sameName(n, name))
            return v;
    return {};
}

namespace {

// Codes that mean no request bytes could have reached the server.
bool failedBeforeSending(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_FAILED_INIT:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return true;
    default:
        return false;
    }
}

// Sets every option of the request on a fresh or reset handle and runs it.
Response perform(CURL *c, const Request &request, const std::string &installCa)
{
    Response response;
    // Registered for this transfer only and unregistered at the end, before the buffer goes out of
    // scope.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    // Only http and https are allowed, for redirect targets too.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which matters when sending from threads
    // other than the main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    if (!request.userAgent.empty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (!request.user.empty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, request.password.c_str());
    }
    applyTimeouts(c, request.timeouts);
    applyTls(c, request, installCa);
    applyMethod(c, request);
    List headers = headerList(request);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (request.cookies)
        loadCookies(c, *request.cookies);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &response);

    const CURLcode code = curl_easy_perform(c);
    response.curlCode = int(code);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectTime);
    // A reused connection reports no connect time of its own: the request was
    // on its way once the transfer began, or when it failed after connecting.
    curl_off_t pretransferTime = 0;
    curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &pretransferTime);
    // Example: a time-out before connecting reports false, while a TLS failure after the TCP
    // connect reports true when the connect time is set.
    response.connected = connectTime > 0 || pretransferTime > 0 || !response.statusLine.empty()
                         || (!failedBeforeSending(code) && code != CURLE_OPERATION_TIMEDOUT);
    if (code != CURLE_OK)
        response.error = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
    if (request.cookies)
        storeCookies(c, *request.cookies);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    return response;
}

}  // namespace

Response send(const Request &request)
{
    globalInit();
    Easy easy(curl_easy_init());
    if (!easy) {
        Response response;
        response.error = "curl_easy_init failed";
        response.curlCode = CURLE_FAILED_INIT;
        return response;
    }
    // An empty string is passed when the request names its own CA file, because applyTls then
    // never reads it.
    return perform(easy.get(), request, request.caFile.empty() ? installCaFile() : std::string());
}

// The CA setting is read once here; a failed init leaves handle_ null, and every send then reports
// that failure.
Session::Session() : caFile_(installCaFile())
{
    globalInit();
    handle_ = curl_easy_init();
}

Session::~Session()
{
    if (handle_)
        curl_easy_cleanup(static_cast<CURL *>(handle_));
}

Response Session::send(const Request &request)
{
    if (!handle_) {
        Response response;
        response.error = "curl_easy_init failed";
        response.curlCode = CURLE_FAILED_INIT;
        return response;
    }
    CURL *c = static_cast<CURL *>(handle_);
    // A reset clears the options of the last request but keeps its open connection.
    curl_easy_reset(c);
    Response response = perform(c, request, caFile_);
    long made = 0;
    // Counts the connections this transfer opened: 0 when the kept connection was reused.
    if (curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &made) == CURLE_OK)
        connections_ += made;
    return response;
}

Response postForm(Request request, const Fields &fields)
{
    request.method = "POST";
    request.body = formEncode(fields);
    // Appended after any headers the request already carries.
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    return send(request);
}

std::string urlEncode(std::string_view text)
{
    // Encodes byte by byte, so each byte of a UTF-8 character becomes its own %XX.
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char ch : text) {
        const bool unreserved = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')
                                || ch == '-' || ch == '_' || ch == '.' || ch == '~';
        if (unreserved) {
            out += char(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

std::string formEncode(const Fields &fields)
{
    std::string out;
    for (const auto &[name, value] : fields) {
        if (!out.empty())
            out += '&';
        // Fields keep their given order; an empty list gives an empty string.
        out += urlEncode(name) + '=' + urlEncode(value);
    }
    return out;
}

bool tlsAvailable()
{
    globalInit();
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    // Checks the TLS feature bit of the libcurl actually loaded at run time.
    return info && (info->features & CURL_VERSION_SSL);
}

}  // namespace kelvos::http
