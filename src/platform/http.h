#pragma once
// A synchronous HTTP(S) client over libcurl: one request, one answer.
// Certificates are always verified; the installation setting "http/ca_file"
// names an extra CA bundle (the local stand-ins use a self-signed one).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvos::http {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The four time-outs of a request, in milliseconds. libcurl has no separate
// limits for every phase, so they are mapped like this:
//   resolve + connect  -> CURLOPT_CONNECTTIMEOUT_MS (name lookup, TCP and TLS handshake)
//   max(send, receive) -> a stall limit: the exchange is abandoned when less
//                         than one byte a second moved for that long
//                         (CURLOPT_LOW_SPEED_TIME, rounded up to whole seconds)
//   all four together  -> CURLOPT_TIMEOUT_MS, the limit of the whole exchange
// A value of 0 means no limit for that phase.
struct Timeouts {
    int resolveMs = 30000;
    int connectMs = 30000;
    int sendMs = 30000;
    int receiveMs = 30000;
};

// The cookies of a site, carried from one request to the next. Each entry is
// one cookie in the Netscape cookie-file form libcurl reads and writes.
class CookieJar {
public:
    bool empty() const { return lines_.empty(); }
    // The value of a cookie by name ("" when the jar holds none).
    std::string value(std::string_view name) const;
    void clear() { lines_.clear(); }

    const std::vector<std::string> &lines() const { return lines_; }
    void setLines(std::vector<std::string> lines) { lines_ = std::move(lines); }

private:
    std::vector<std::string> lines_;
};

struct Request {
    std::string method = "GET";
    std::string url;
    Fields headers;  // extra request headers, name and value
    std::string body;
    Timeouts timeouts;
    std::string userAgent;
    // Basic authentication when a user name is given.
    std::string user;
    std::string password;
    // Sent with the request and updated from its answer when given.
    CookieJar *cookies = nullptr;
    bool followRedirects = false;
    // A CA bundle for this request; empty: the "http/ca_file" setting, then the system's.
    std::string caFile;
};

struct Response {
    long status = 0;         // HTTP status code, 0 when no answer arrived
    std::string statusLine;  // "HTTP/1.1 200 OK"
    Fields headers;          // of the final answer, in order
    std::string body;
    // Empty when the exchange completed (whatever the status); otherwise what went wrong.
    std::string error;
    int curlCode = 0;
    // True once a connection to the server was made (the failure came later).
    bool connected = false;

    bool completed() const { return error.empty(); }
    // 2xx answer of a completed exchange.
    bool success() const { return completed() && status >= 200 && status < 300; }
    // The first header of that name, letter case ignored ("" when absent).
    std::string header(std::string_view name) const;
};

// Runs one exchange on a connection of its own. Never throws; failures come
// back in Response::error.
Response send(const Request &request);

// A client that keeps its connection open between requests (HTTP keep-alive),
// so a run of exchanges with one server pays for one TCP and TLS handshake.
// A connection the server has closed meanwhile is replaced by a new one. Not
// for use from two threads at once.
class Session {
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    Response send(const Request &request);
    // New connections made so far (the first one included).
    long connections() const { return connections_; }

private:
    void *handle_ = nullptr;  // CURL easy handle, holding the open connection
    long connections_ = 0;
    std::string caFile_;  // the installation's CA file, read once for the whole run
};

// A POST of form fields as application/x-www-form-urlencoded.
Response postForm(Request request, const Fields &fields);

// Percent-encoding of everything but A-Z a-z 0-9 - _ . ~ (blank as %20).
std::string urlEncode(std::string_view text);
// "name=value&name=value" with both sides encoded.
std::string formEncode(const Fields &fields);

// True when the libcurl in use can speak TLS.
bool tlsAvailable();

}  // namespace kelvos::http
