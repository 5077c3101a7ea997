// Why a request failed, as LastRequestFailure tells it, against loopback
// servers that answer, refuse, stall, break off or speak no TLS.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <thread>

#include "LoopbackServers.h"
#include "web/RequestFailure.h"
#include "web/WebAccess.h"

namespace mailvane {

// Prints the enum's name in gtest failure messages. It is defined in mailvane so that gtest finds
// it by argument-dependent lookup. The names follow the enum's order, indexed by its value.
std::ostream& operator<<(std::ostream& out, RequestOutcome outcome) {
  static const char* const kNames[] = {"kOk",       "kCannotResolve", "kCannotConnect", "kRefused",
                                       "kTimedOut", "kTlsFailure",    "kHttpError",     "kTooLarge",
                                       "kCancelled", "kBadUrl",       "kOtherFailure"};
  return out << kNames[static_cast<int>(outcome)];
}

namespace {

using namespace std::chrono_literals;
using testing::HttpServer;
using testing::RawRequest;
using testing::RawServer;

class RequestFailureTest : public ::testing::Test {
 protected:
  // Web access is initialised once for the suite.
  static void SetUpTestSuite() { InitWebAccess(); }
  // Resuming after every test keeps a cancellation in one test from failing the requests of the
  // next.
  void TearDown() override { ResumeRequests(); }

  // Only the URL and the time-out in seconds vary. Every other WebAccess argument is left empty,
  // null or false.
  static Bytes Get(const std::string& url, int timeoutSeconds = 5) {
    return WebAccess(url, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr, false, {}, {},
                     timeoutSeconds);
  }
};

// Checks all three fields of the failure LastRequestFailure reports for the calling thread.
void ExpectFailure(RequestOutcome outcome, int curlCode, int httpStatus) {
  const RequestFailure failure = LastRequestFailure();
  EXPECT_EQ(failure.outcome, outcome);
  EXPECT_EQ(failure.curlCode, curlCode);
  EXPECT_EQ(failure.httpStatus, httpStatus);
}

// Each row is one raw answer and the outcome, curl code, HTTP status and body it must give. A
// status below 400 counts as kOk, while 400 and above is kHttpError with the body still returned.
// A cut-short or refused body returns empty text, but the status from the header stays.
TEST_F(RequestFailureTest, AnswersOfTheServer) {
  // One byte over the limit, declared in Content-Length.
  const std::string big = std::to_string(kMaxAnswerBytes + 1);
  const struct {
    const char* name;
    std::string answer;
    RequestOutcome outcome;
    int curlCode;
    int httpStatus;
    std::string body;  // what WebAccess still returns
  } cases[] = {
      {"ok", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", RequestOutcome::kOk, CURLE_OK, 200, "ok"},
      {"below 400", "HTTP/1.1 399 Odd\r\nContent-Length: 0\r\n\r\n", RequestOutcome::kOk, CURLE_OK, 399, ""},
      {"400", "HTTP/1.1 400 Bad\r\nContent-Length: 0\r\n\r\n", RequestOutcome::kHttpError, CURLE_OK, 400, ""},
      {"404 keeps its body", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
       RequestOutcome::kHttpError, CURLE_OK, 404, "gone"},
      {"500", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", RequestOutcome::kHttpError, CURLE_OK, 500,
       ""},
      {"closed without an answer", "", RequestOutcome::kCannotConnect, CURLE_GOT_NOTHING, 0, ""},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", RequestOutcome::kCannotConnect,
       CURLE_PARTIAL_FILE, 200, ""},
      {"too large by its length", "HTTP/1.1 200 OK\r\nContent-Length: " + big + "\r\n\r\n",
       RequestOutcome::kTooLarge, CURLE_FILESIZE_EXCEEDED, 200, ""},
      {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", RequestOutcome::kOtherFailure, CURLE_UNSUPPORTED_PROTOCOL,
       0, ""},  // read as HTTP/0.9: no bad URL of the caller
      {"redirect to another protocol", "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/\r\n\r\n",
       RequestOutcome::kOtherFailure, CURLE_UNSUPPORTED_PROTOCOL, 302, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server per row, so each request meets only that row's answer.
    RawServer server(RawServer::Answer(c.answer));
    EXPECT_EQ(Get(server.Url("/")), c.body);
    ExpectFailure(c.outcome, c.curlCode, c.httpStatus);
  }
}

TEST_F(RequestFailureTest, FinalStatusAfterRedirects) {
  RawServer server([](const RawRequest& request, int fd, int) {
    testing::SendAll(fd, request.RequestLine().starts_with("GET /moved ")
                             ? "HTTP/1.1 302 Found\r\nLocation: /gone\r\nContent-Length: 0\r\n\r\n"
                             : "HTTP/1.1 410 Gone\r\nContent-Length: 0\r\n\r\n");
  });
  // The 302 is followed, so the status reported is the final 410, not 302.
  Get(server.Url("/moved"));
  ExpectFailure(RequestOutcome::kHttpError, CURLE_OK, 410);
}

TEST_F(RequestFailureTest, StreamPastTheSizeLimitIsTooLarge) {
  RawServer server([](const RawRequest&, int fd, int) {
    if (!testing::SendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
    // "100000" is the chunk size in hex, matching the 0x100000 bytes that follow.
    const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";  // 1 MiB
    // Chunks are sent while the bytes sent so far are at most the limit, so the total always
    // passes kMaxAnswerBytes by up to one chunk. No Content-Length is given, so only the stream
    // can pass it.
    for (std::size_t sent = 0; sent <= kMaxAnswerBytes; sent += 0x100000)
      if (!testing::SendAll(fd, chunk)) return;  // the client gave up
    testing::SendAll(fd, "0\r\n\r\n");
  });
  EXPECT_EQ(Get(server.Url("/")), "");
  EXPECT_EQ(LastRequestFailure().outcome, RequestOutcome::kTooLarge);
  EXPECT_EQ(LastRequestFailure().httpStatus, 200);
}

TEST_F(RequestFailureTest, RefusedConnection) {
  // Nothing listens on the port ClosedPort gives, so the connection is refused and no status
  // exists.
  Get("http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/");
  ExpectFailure(RequestOutcome::kRefused, CURLE_COULDNT_CONNECT, 0);
}

TEST_F(RequestFailureTest, StalledAnswerTimesOut) {
  RawServer server([](const RawRequest&, int fd, int stopFd) {
    // The server never answers and waits up to 8 s. The 1 s time-out below therefore ends the
    // request first, before any header, so the status is 0.
    testing::WaitReadable(fd, stopFd, std::chrono::steady_clock::now() + 8s);  // until the client leaves
  });
  Get(server.Url("/"), 1);
  EXPECT_EQ(LastRequestFailure().outcome, RequestOutcome::kTimedOut);
  EXPECT_EQ(LastRequestFailure().httpStatus, 0);
}

TEST_F(RequestFailureTest, TrickleBeyondTheWholeRequestLimitTimesOut) {
  // A byte every 300 ms is never idle for the 1 s time-out, but the whole
  // request is cut at kWholeRequestIdleLimits seconds.
  RawServer server([](const RawRequest&, int fd, int stopFd) {
    if (!testing::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n")) return;
    // Forty bytes at 300 ms each would take 12 s. StopsWithin ends the loop once the server is
    // told to stop.
    for (int i = 0; i < 40; ++i)
      if (testing::StopsWithin(stopFd, 300ms) || !testing::SendAll(fd, "x")) return;
  });
  EXPECT_EQ(Get(server.Url("/"), 1), "");
  EXPECT_EQ(LastRequestFailure().outcome, RequestOutcome::kTimedOut);
  // The header arrived before the cut, so its status 200 is kept.
  EXPECT_EQ(LastRequestFailure().httpStatus, 200);
}

TEST_F(RequestFailureTest, TlsToAPlainHttpServer) {
  HttpServer server;
  server.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("plain", "text/plain");
  });
  server.Start();
  // TLS spoken to a plain HTTP server fails in the handshake, with CURLE_SSL_CONNECT_ERROR.
  Get(server.Url("/", "https"));
  EXPECT_EQ(LastRequestFailure().outcome, RequestOutcome::kTlsFailure);
  EXPECT_EQ(LastRequestFailure().curlCode, CURLE_SSL_CONNECT_ERROR);
}

TEST_F(RequestFailureTest, TlsServerThatHangsUpInTheHandshake) {
  int port = 0;
  const int listener = testing::ListenOnLoopback(&port);
  std::thread server([listener] {
    // The pipe only gives WaitReadable a stop descriptor that never becomes readable, so the wait
    // ends on a client or at kServerWaitCap.
    int stop[2];
    if (::pipe(stop) != 0) return;
    if (testing::WaitReadable(listener, stop[0], std::chrono::steady_clock::now() + testing::kServerWaitCap)) {
      const int client = ::accept(listener, nullptr, nullptr);
      char hello[512];
      // Reads the client's first bytes, sends three bytes and closes, so the handshake breaks off.
      if (client >= 0 && ::recv(client, hello, sizeof hello, 0) > 0) testing::SendAll(client, "\x15\x03\x01");
      if (client >= 0) ::close(client);
    }
    ::close(stop[0]);
    ::close(stop[1]);
  });
  Get("https://127.0.0.1:" + std::to_string(port) + "/");
  // The server thread is joined before the listener is closed, so it never waits on a closed
  // descriptor.
  server.join();
  ::close(listener);
  EXPECT_EQ(LastRequestFailure().outcome, RequestOutcome::kTlsFailure);
}

TEST_F(RequestFailureTest, CancelledBeforeAndDuringTheRequest) {
  RawServer server([](const RawRequest&, int fd, int stopFd) {
    testing::WaitReadable(fd, stopFd, std::chrono::steady_clock::now() + 8s);
  });
  // Cancelling before the call makes it fail as kCancelled without waiting for the silent server.
  // Resuming then allows the next request.
  CancelAllRequests();
  Get(server.Url("/"));
  EXPECT_EQ(LastRequestFailure().outcome, RequestOutcome::kCancelled);
  ResumeRequests();

  std::thread canceller([&] {
    // The canceller waits until the server has seen the request, so the cancel lands during it,
    // and curl reports CURLE_ABORTED_BY_CALLBACK. If the request never arrives, no cancel happens.
    if (server.WaitForRequests(1)) CancelAllRequests();
  });
  Get(server.Url("/"), 10);
  canceller.join();
  EXPECT_EQ(LastRequestFailure().outcome, RequestOutcome::kCancelled);
  EXPECT_EQ(LastRequestFailure().curlCode, CURLE_ABORTED_BY_CALLBACK);
}

TEST_F(RequestFailureTest, BadUrls) {
  // An empty URL, a misspelled scheme, a file URL and an unclosed IPv6 bracket must all report
  // kBadUrl with status 0.
  for (const std::string url : {"", "htp://127.0.0.1/", "file:///etc/hostname", "http://[::1/"}) {
    SCOPED_TRACE(url);
    Get(url);
    EXPECT_EQ(LastRequestFailure().outcome, RequestOutcome::kBadUrl);
    EXPECT_EQ(LastRequestFailure().httpStatus, 0);
  }
}

TEST_F(RequestFailureTest, EachCallReplacesTheOutcomeOfItsOwnThreadOnly) {
  RawServer missing(RawServer::Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
  RawServer fine(RawServer::Answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  Get(missing.Url("/"));
  ExpectFailure(RequestOutcome::kHttpError, CURLE_OK, 404);

  RequestFailure seenByOther;
  std::thread other([&] {
    // A thread that has made no call yet reads kOk.
    seenByOther = LastRequestFailure();  // nothing called here yet
    Get("http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/");
  });
  other.join();
  EXPECT_EQ(seenByOther.outcome, RequestOutcome::kOk);
  // The other thread's refused connection did not touch this thread's 404.
  ExpectFailure(RequestOutcome::kHttpError, CURLE_OK, 404);

  // A successful call replaces the earlier failure with kOk and status 200, and the next call
  // replaces that again.
  Get(fine.Url("/"));
  ExpectFailure(RequestOutcome::kOk, CURLE_OK, 200);
  Get("htp://127.0.0.1/");
  EXPECT_EQ(LastRequestFailure().outcome, RequestOutcome::kBadUrl);
}

}  // namespace
}  // namespace mailvane
