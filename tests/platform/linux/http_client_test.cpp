#include "platform/linux/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "image/jpeg_codec.h"
#include "tests/support/local_http_server.h"
#include "tests/support/platform_checks.h"

namespace zr::platform::linux_impl {
namespace {

using std::chrono::milliseconds;
using testing::LocalHttpServer;
using zr::testing::Ok;
using zr::testing::Since;

HttpOptions Timeouts(milliseconds connect, milliseconds read) {
  HttpOptions options;
  options.connect_timeout = connect;
  options.read_timeout = read;
  return options;
}

// An address's parts as "host port target user_info", or "refused".
std::string Parts(std::string_view url) {
  auto address = ParseHttpAddress(url);
  if (!address) return "refused";
  return address->host + " " + std::to_string(address->port) + " " + address->target + " " + address->user_info;
}

TEST(HttpAddressTest, SplitsAddressesAndRefusesMalformedOnes) {
  const std::pair<const char*, const char*> rows[] = {
      {"http://camera.local/snapshot.jpg?size=large#top", "camera.local 80 /snapshot.jpg?size=large "},
      {"HTTP://admin:p%40ss%3Aword@192.168.1.20:8080", "192.168.1.20 8080 / admin:p@ss:word"},
      {"http://[fe80::1]:81/video?x=1", "fe80::1 81 /video?x=1 "},
      {"https://camera/", "refused"},
      {"rtsp://camera/stream", "refused"},
      {"camera/snapshot.jpg", "refused"},
      {"http://camera:0/", "refused"},
      {"http://camera:99999/", "refused"},
      {"http://camera:80x/", "refused"},
      {"http:///path", "refused"}};
  for (const auto& [url, parts] : rows) EXPECT_EQ(Parts(url), parts) << url;
  EXPECT_EQ(AddressForMessages("rtsp://u:p@host/live"), "rtsp://u@host/live");
  EXPECT_EQ(AddressForMessages("/movies/a.avi"), "/movies/a.avi");
}

TEST(HttpHeadersTest, FindsHeadersWhateverTheirCaseUpToTheEmptyLine) {
  const HttpHeaders headers =
      ParseHeaderLines("content-TYPE: image/jpeg\r\nX-Odd\r\nContent-Length:  1234 \r\n\r\nA: b");
  EXPECT_EQ(headers.Get("Content-Type"), "image/jpeg");
  EXPECT_EQ(headers.ContentLength(), 1234u);
  EXPECT_FALSE(headers.Get("A").has_value());
  EXPECT_FALSE(ParseHeaderLines("Content-Length: 12a\r\n").ContentLength().has_value());
}

TEST(HttpClientTest, SendsHostAndCredentialsAndReadsABodyOfContentLength) {
  LocalHttpServer server(LocalHttpServer::Mode::Snapshot);
  const std::string host = server.Url("").substr(7);  // 127.0.0.1:port
  const HttpOptions options = Timeouts(milliseconds(2000), milliseconds(2000));
  auto connection = HttpConnection::Get("http://admin:p%40ss%20word@" + host + "/snapshot.jpg", options);
  ASSERT_TRUE(Ok(connection));
  const HttpResponse& response = connection->Response();
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.reason, "OK");
  EXPECT_EQ(response.headers.Get("content-type"), "image/jpeg");
  auto body = connection->ReadBody(1 << 20);
  ASSERT_TRUE(Ok(body));
  EXPECT_EQ(response.headers.ContentLength(), body->size());
  auto picture = JpegDecoder().Decode(*body);
  ASSERT_TRUE(Ok(picture));
  EXPECT_EQ(LocalHttpServer::FrameNumberIn(*picture), 0);

  const std::string request = server.LastRequest();
  EXPECT_TRUE(request.starts_with("GET /snapshot.jpg HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nHost: " + host + "\r\n"), std::string::npos) << request;
  // "admin:p@ss word" in Basic's encoding.
  EXPECT_NE(request.find("\r\nAuthorization: Basic YWRtaW46cEBzcyB3b3Jk\r\n"), std::string::npos) << request;
}

TEST(HttpClientTest, FollowsARedirectToABodyThatEndsWithTheConnection) {
  LocalHttpServer server(LocalHttpServer::Mode::Snapshot);
  const HttpOptions options = Timeouts(milliseconds(2000), milliseconds(2000));
  auto connection = HttpConnection::Get(server.Url("/redirect/close-delimited"), options);
  ASSERT_TRUE(Ok(connection));
  EXPECT_EQ(connection->Response().status, 200);
  EXPECT_FALSE(connection->Response().headers.ContentLength().has_value());
  std::string body;
  std::uint8_t piece[5];
  for (auto got = connection->ReadSome(piece); Ok(got) && *got > 0; got = connection->ReadSome(piece))
    body.append(piece, piece + *got);
  EXPECT_EQ(body, "the body ends where the connection does");

  auto limited = HttpConnection::Get(server.Url("/close-delimited"), options);
  ASSERT_TRUE(Ok(limited));
  auto too_long = limited->ReadBody(10);
  ASSERT_FALSE(too_long.ok());
  EXPECT_NE(too_long.error().message.find("larger than 10 bytes"), std::string::npos) << too_long.error().message;
}

// Every way a request fails, with the message the operator reads (the password left out) and
// how long it may take.
TEST(HttpClientTest, FailuresTellWhatWentWrongWithinTheirTimeouts) {
  using Mode = LocalHttpServer::Mode;
  struct Row {
    const char* name;
    Mode mode;
    const char* path;
    milliseconds connect, read;
    const char* message;  // after "The camera at <address>"
    milliseconds at_least, at_most;
  };
  const milliseconds none(0), quick(300), slow(5000), bound(800);
  const Row rows[] = {{"refused", Mode::Snapshot, "/snapshot.jpg", slow, slow, " does not answer", none, quick},
                      {"not found", Mode::Snapshot, "/a.jpg", slow, slow, " answered 404 Not Found", none, quick},
                      {"silent", Mode::Silent, "/a.jpg", slow, quick, " sent no picture", quick, bound},
                      {"unreachable", Mode::Unreachable, "/a.jpg", quick, slow, " does not answer", quick, bound},
                      {"loop", Mode::Snapshot, "/loop", slow, slow, " redirects more than 5 times", none, quick}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LocalHttpServer server(row.mode);
    if (row.name == std::string("refused")) server.Stop();
    const std::string host = server.Url("").substr(7);  // 127.0.0.1:port
    HttpOptions options = Timeouts(row.connect, row.read);
    options.far_end = "The camera";
    options.awaited = "picture";
    const auto start = std::chrono::steady_clock::now();
    auto connection = HttpConnection::Get("http://admin:secret@" + host + row.path, options);
    const auto failure = connection ? connection->CheckSucceeded() : Result<void>(connection.error());
    const milliseconds took = Since(start);
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(failure.error().message, "The camera at http://admin@" + host + row.path + row.message);
    EXPECT_GE(took, row.at_least - milliseconds(20));
    EXPECT_LT(took, row.at_most);
  }
}

TEST(HttpClientTest, AStopRequestEndsAWaitPromptly) {
  LocalHttpServer server(LocalHttpServer::Mode::Silent);
  std::stop_source stop;
  HttpOptions options = Timeouts(milliseconds(10'000), milliseconds(10'000));
  options.stop = stop.get_token();
  std::jthread stopper([&] {
    std::this_thread::sleep_for(milliseconds(100));
    stop.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(HttpConnection::Get(server.Url(), options).ok());
  EXPECT_LT(Since(start), milliseconds(400));
}

}  // namespace
}  // namespace zr::platform::linux_impl
