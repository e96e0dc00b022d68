// The HTTP client against in-process servers: what a request carries, what
// comes back, cookies between requests, failures and certificate checks.
#include "platform/http.h"
#include "platform/paths.h"
#include "tests/support/local_server.h"
#include "tools/sim/sim.h"

#include <QDir>
#include <QTemporaryDir>
#include <curl/curl.h>
#include <httplib.h>
#include <gtest/gtest.h>

using namespace kelvos;
using kelvos::test::LocalServer;

namespace {

// Returns a base URL where nothing listens, which the refused-connection check below expects: a
// simulator is started only to obtain an address and is stopped before the address is returned.
std::string freeAddress()
{
    sim::Sim probe;
    // A failed start is recorded as a test failure but does not end the helper, so the caller
    // still gets whatever address the simulator reports.
    EXPECT_TRUE(probe.start());
    const std::string address = probe.baseUrl();
    probe.stop();
    return address;
}

}  // namespace

TEST(Http, RequestAndAnswerCarryEverything)
{
    LocalServer server([](httplib::Server &s) {
        // The handler joins method, User-Agent, Authorization, X-Test and body with "|", so a
        // single body comparison checks that each of them reached the server.
        s.Put("/echo", [](const httplib::Request &req, httplib::Response &res) {
            res.status = 201;
            res.set_header("X-Answer", "42");
            res.set_content(req.method + "|" + req.get_header_value("User-Agent") + "|"
                                + req.get_header_value("Authorization") + "|" + req.get_header_value("X-Test") + "|"
                                + req.body,
                            "text/plain");
        });
    });
    http::Request request;
    request.method = "PUT";
    request.url = server.url("/echo");
    // A header value outside ASCII must arrive at the server byte for byte.
    request.headers = {{"X-Test", "árvíztűrő"}};
    request.body = "<xml/>";
    request.userAgent = "Kelvos/4.1";
    request.user = "anna";
    request.password = "tit@k";

    const http::Response answer = http::send(request);
    ASSERT_TRUE(answer.completed()) << answer.error;
    EXPECT_TRUE(answer.success());
    EXPECT_EQ(answer.status, 201);
    // The status line comes back with its reason phrase, and header() is asked for "x-answer"
    // while the server set "X-Answer", so the lookup ignores case.
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 201 Created");
    EXPECT_EQ(answer.header("x-answer"), "42");
    // The third field is the Basic credentials built from user and password; the at sign in the
    // password travels inside the encoded value.
    EXPECT_EQ(answer.body, "PUT|Kelvos/4.1|Basic YW5uYTp0aXRAaw==|árvíztűrő|<xml/>");
}

TEST(Http, FormPostsAreUrlEncoded)
{
    std::string body, type;
    LocalServer server([&](httplib::Server &s) {
        // The handler only records what arrived and sets no status, yet success() is still
        // expected, so the server's default answer counts as success.
        s.Post("/form", [&](const httplib::Request &req, httplib::Response &) {
            body = req.body;
            type = req.get_header_value("Content-Type");
        });
    });
    http::Request request;
    request.url = server.url("/form");
    EXPECT_TRUE(http::postForm(request, {{"email", "a+b@c.hu"}, {"password", "50% & ő=?"}}).success());
    // Reserved characters are percent-encoded, including "+" and "@", and a space becomes %20
    // rather than "+"; "ő" becomes its two UTF-8 bytes, %C5%91.
    EXPECT_EQ(body, "email=a%2Bb%40c.hu&password=50%25%20%26%20%C5%91%3D%3F");
    EXPECT_EQ(type, "application/x-www-form-urlencoded");
    // Letters, digits and "_.-~" pass through unescaped, and an empty form encodes to an empty
    // body.
    EXPECT_EQ(http::urlEncode("Az_1.-~"), "Az_1.-~");
    EXPECT_EQ(http::formEncode({}), "");
}

TEST(Http, CookiesTravelInTheirJar)
{
    LocalServer server([](httplib::Server &s) {
        s.Get("/login", [](const httplib::Request &req, httplib::Response &res) {
            res.set_header("Set-Cookie", "sess=" + req.get_param_value("v") + "; Path=/");
        });
        s.Get("/whoami", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
    });
    http::CookieJar jar;
    http::Request request;
    // The jar is held by pointer, so it must outlive every send that uses it; a Set-Cookie from
    // one response is replayed as the Cookie header of the next request.
    request.cookies = &jar;
    request.url = server.url("/login?v=abc");
    ASSERT_TRUE(http::send(request).success());
    EXPECT_EQ(jar.value("sess"), "abc");

    request.url = server.url("/whoami");
    EXPECT_EQ(http::send(request).body, "sess=abc");

    // A second Set-Cookie with the same name replaces the stored value instead of adding another
    // one.
    request.url = server.url("/login?v=def");
    http::send(request);
    EXPECT_EQ(jar.value("sess"), "def");

    // With no jar no Cookie header is sent, even though the jar still holds sess.
    request.cookies = nullptr;
    request.url = server.url("/whoami");
    EXPECT_EQ(http::send(request).body, "");
}

TEST(Http, FailuresComeBackAsErrors)
{
    http::Request request;
    request.url = freeAddress() + "/ticketing/admin/login";
    http::Response refused = http::send(request);
    // The connection was refused, so no HTTP status exists (0) and curlCode carries the libcurl
    // error instead.
    EXPECT_FALSE(refused.completed());
    EXPECT_FALSE(refused.connected);
    EXPECT_EQ(refused.curlCode, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(refused.status, 0);

    sim::SimConfig slow;
    slow.ticketing.delayMs = 2500;
    sim::Sim stalling(slow);
    ASSERT_TRUE(stalling.start());
    request.url = stalling.baseUrl() + "/ticketing/admin/login";
    // All four timeouts are 500 ms, well under the simulator's 2500 ms delay, so the request
    // connects and then times out while it waits.
    request.timeouts = {500, 500, 500, 500};
    http::Response stalled = http::send(request);
    EXPECT_FALSE(stalled.completed());
    EXPECT_TRUE(stalled.connected);
    EXPECT_EQ(stalled.curlCode, CURLE_OPERATION_TIMEDOUT) << stalled.error;

    request.url = "ftp://127.0.0.1/file";  // only http and https are spoken
    // An unsupported scheme fails before any status arrives.
    EXPECT_FALSE(http::send(request).completed());
}

TEST(Http, CertificatesAreVerified)
{
    ASSERT_TRUE(http::tlsAvailable());
    QTemporaryDir dir;
    sim::SimConfig config;
    config.tlsCert = QDir(dir.path()).filePath("cert.pem").toStdString();
    config.tlsKey = QDir(dir.path()).filePath("key.pem").toStdString();
    ASSERT_TRUE(sim::writeSelfSignedCertificate(config.tlsCert, config.tlsKey, "127.0.0.1"));
    sim::Sim site(config);
    ASSERT_TRUE(site.start());

    http::Request request;
    request.url = site.baseUrl() + "/ticketing/admin/login";
    ASSERT_EQ(request.url.rfind("https://", 0), 0u);
    const http::Response untrusted = http::send(request);
    EXPECT_FALSE(untrusted.completed());
    // With no CA file the self-signed certificate fails verification.
    EXPECT_EQ(untrusted.curlCode, CURLE_PEER_FAILED_VERIFICATION) << untrusted.error;

    request.caFile = config.tlsCert;
    EXPECT_TRUE(http::send(request).success());

    // The installation's CA file serves every request that names none.
    request.caFile.clear();
    // The setting is cleared right after the check, so later requests in the process do not
    // inherit this CA file.
    setInstallSetting("http/ca_file", QString::fromStdString(config.tlsCert));
    EXPECT_TRUE(http::send(request).success());
    setInstallSetting("http/ca_file", QString());

    // The certificate names 127.0.0.1, so another name for the same server is refused.
    request.caFile = config.tlsCert;
    // This is the same server and port reached as localhost, a name the certificate does not
    // carry.
    request.url = "https://localhost:" + std::to_string(site.port()) + "/ticketing/admin/login";
    const http::Response otherName = http::send(request);
    EXPECT_EQ(otherName.curlCode, CURLE_PEER_FAILED_VERIFICATION) << otherName.error;
}
