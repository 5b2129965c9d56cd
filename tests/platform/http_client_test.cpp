#include "platform/linux/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/jpeg_decoder.h"
#include "tests/support/local_http_server.h"
#include "tests/support/platform_checks.h"

namespace zr::platform::linux_impl {
namespace {

using zr::testing::Ok;
using zr::testing::Since;

using std::chrono::milliseconds;
using testing::LocalHttpServer;
using Clock = std::chrono::steady_clock;


std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

HttpOptions QuickOptions(milliseconds timeout = milliseconds(2000)) {
  HttpOptions options;
  options.connect_timeout = timeout;
  options.read_timeout = timeout;
  return options;
}


TEST(HttpAddressTest, SplitsHostPortTargetAndCredentials) {
  auto plain = ParseHttpAddress("http://camera.local/snapshot.jpg?size=large#top");
  ASSERT_TRUE(Ok(plain));
  EXPECT_EQ(plain->host, "camera.local");
  EXPECT_EQ(plain->port, 80);
  EXPECT_EQ(plain->target, "/snapshot.jpg?size=large");
  EXPECT_EQ(plain->user_info, "");

  auto full = ParseHttpAddress("HTTP://admin:p%40ss%3Aword@192.168.1.20:8080");
  ASSERT_TRUE(Ok(full));
  EXPECT_EQ(full->host, "192.168.1.20");
  EXPECT_EQ(full->port, 8080);
  EXPECT_EQ(full->target, "/");
  EXPECT_EQ(full->user_info, "admin:p@ss:word");

  auto ipv6 = ParseHttpAddress("http://[fe80::1]:81/video?x=1");
  ASSERT_TRUE(Ok(ipv6));
  EXPECT_EQ(ipv6->host, "fe80::1");
  EXPECT_EQ(ipv6->port, 81);
  EXPECT_EQ(ipv6->target, "/video?x=1");
}

TEST(HttpAddressTest, RefusesOtherSchemesAndBadPorts) {
  EXPECT_FALSE(ParseHttpAddress("https://camera/").ok());
  EXPECT_FALSE(ParseHttpAddress("rtsp://camera/stream").ok());
  EXPECT_FALSE(ParseHttpAddress("camera/snapshot.jpg").ok());
  EXPECT_FALSE(ParseHttpAddress("http://camera:0/").ok());
  EXPECT_FALSE(ParseHttpAddress("http://camera:99999/").ok());
  EXPECT_FALSE(ParseHttpAddress("http://camera:80x/").ok());
  EXPECT_FALSE(ParseHttpAddress("http:///path").ok());
}

TEST(HttpAddressTest, MessagesLeaveThePasswordOut) {
  EXPECT_EQ(AddressForMessages("http://admin:secret@cam:81/a.jpg"), "http://admin@cam:81/a.jpg");
  EXPECT_EQ(AddressForMessages("rtsp://u:p@host/live"), "rtsp://u@host/live");
  EXPECT_EQ(AddressForMessages("http://cam/a.jpg"), "http://cam/a.jpg");
  EXPECT_EQ(AddressForMessages("/movies/a.avi"), "/movies/a.avi");
}

TEST(HttpHeadersTest, FindsHeadersWhateverTheirCase) {
  const HttpHeaders headers =
      ParseHeaderLines("content-TYPE: image/jpeg\r\nX-Odd\r\nContent-Length:  1234 \r\n\r\nA: b");
  EXPECT_EQ(headers.Get("Content-Type"), "image/jpeg");
  EXPECT_EQ(headers.ContentLength(), 1234u);
  EXPECT_FALSE(headers.Get("A").has_value()) << "headers end at the first empty line";
  EXPECT_FALSE(ParseHeaderLines("Content-Length: 12a\r\n").ContentLength().has_value());
}

class HttpClientTest : public ::testing::Test {
 protected:
  LocalHttpServer server{LocalHttpServer::Mode::Snapshot};
};

TEST_F(HttpClientTest, ReadsHeadersAndABodyOfContentLength) {
  auto connection = HttpConnection::Get(server.Url("/snapshot.jpg"), QuickOptions());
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
  EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
            std::string::npos)
      << request;
}

TEST_F(HttpClientTest, ReadsABodyThatEndsWithTheConnectionInSmallPieces) {
  auto connection = HttpConnection::Get(server.Url("/close-delimited"), QuickOptions());
  ASSERT_TRUE(Ok(connection));
  EXPECT_FALSE(connection->Response().headers.ContentLength().has_value());
  std::string body;
  std::uint8_t piece[5];
  for (;;) {
    auto got = connection->ReadSome(piece);
    ASSERT_TRUE(Ok(got));
    if (*got == 0) break;
    body.append(piece, piece + *got);
  }
  EXPECT_EQ(body, "the body ends where the connection does");
}

TEST_F(HttpClientTest, FollowsRedirectsUpToFive) {
  auto redirected = HttpConnection::Get(server.Url("/redirect/4/close-delimited"), QuickOptions());
  ASSERT_TRUE(Ok(redirected));
  EXPECT_EQ(redirected->Response().status, 200);
  auto body = redirected->ReadBody(1024);
  ASSERT_TRUE(Ok(body));
  EXPECT_EQ(Text(*body), "the body ends where the connection does");

  const std::string six_hops = server.Url("/redirect/5/close-delimited");
  auto too_many = HttpConnection::Get(six_hops, QuickOptions());
  ASSERT_FALSE(too_many.ok());
  EXPECT_EQ(too_many.error().message, "The server at " + six_hops + " redirects more than 5 times");
}

TEST_F(HttpClientTest, TellsTheStatusOfARefusal) {
  HttpOptions options = QuickOptions();
  options.far_end = "The camera";
  const std::string url = server.Url("/nothing-here.jpg");
  auto connection = HttpConnection::Get(url, options);
  ASSERT_TRUE(Ok(connection)) << "a refusal is an answer";
  EXPECT_EQ(connection->Response().status, 404);
  auto succeeded = connection->CheckSucceeded();
  ASSERT_FALSE(succeeded.ok());
  EXPECT_EQ(succeeded.error().message, "The camera at " + url + " answered 404 Not Found");
}

TEST(HttpClientAuthorizationTest, SendsTheAddressCredentialsAsBasicAuthorization) {
  LocalHttpServer::Options guarded;
  guarded.credentials = "admin:p@ss word";
  LocalHttpServer server(LocalHttpServer::Mode::Snapshot, guarded);
  const std::string path = "127.0.0.1:" + std::to_string(server.Port()) + "/snapshot.jpg";
  auto with = HttpConnection::Get("http://admin:p%40ss%20word@" + path, QuickOptions());
  ASSERT_TRUE(Ok(with));
  EXPECT_EQ(with->Response().status, 200);

  const std::string wrong_url = "http://admin:guess@" + path;
  auto wrong = HttpConnection::Get(wrong_url, QuickOptions());
  ASSERT_TRUE(Ok(wrong));
  EXPECT_EQ(wrong->Response().status, 401);
  ASSERT_FALSE(wrong->CheckSucceeded().ok());
  EXPECT_EQ(wrong->CheckSucceeded().error().message,
            "The server at http://admin@" + path + " answered 401 Unauthorized");
}

TEST(HttpClientFailureTest, AClosedPortDoesNotAnswer) {
  LocalHttpServer server(LocalHttpServer::Mode::Snapshot);
  const std::string url = server.Url("/snapshot.jpg");
  server.Stop();
  const auto start = Clock::now();
  auto connection = HttpConnection::Get(url, QuickOptions());
  EXPECT_LT(Since(start), milliseconds(500));
  ASSERT_FALSE(connection.ok());
  EXPECT_EQ(connection.error().message, "The server at " + url + " does not answer");
}

TEST(HttpClientFailureTest, AHostThatTakesNoConnectionDoesNotAnswerWithinTheConnectTimeout) {
  LocalHttpServer server(LocalHttpServer::Mode::Unreachable);
  HttpOptions options = QuickOptions(milliseconds(5000));
  options.connect_timeout = milliseconds(300);
  const auto start = Clock::now();
  auto connection = HttpConnection::Get(server.Url(), options);
  const milliseconds took = Since(start);
  ASSERT_FALSE(connection.ok());
  EXPECT_EQ(connection.error().message, "The server at " + server.Url() + " does not answer");
  EXPECT_GE(took, milliseconds(280));
  EXPECT_LT(took, milliseconds(800));
}

TEST(HttpClientFailureTest, AServerThatSendsNothingTimesOutWithinTheReadTimeout) {
  LocalHttpServer server(LocalHttpServer::Mode::Silent);
  HttpOptions options = QuickOptions(milliseconds(300));
  options.far_end = "The camera";
  options.awaited = "picture";
  const auto start = Clock::now();
  auto connection = HttpConnection::Get(server.Url(), options);
  const milliseconds took = Since(start);
  ASSERT_FALSE(connection.ok());
  EXPECT_EQ(connection.error().message, "The camera at " + server.Url() + " sent no picture");
  EXPECT_GE(took, milliseconds(280));
  EXPECT_LT(took, milliseconds(800));
}

TEST(HttpClientFailureTest, AStopRequestEndsAWaitPromptly) {
  LocalHttpServer server(LocalHttpServer::Mode::Silent);
  std::stop_source stop;
  HttpOptions options = QuickOptions(milliseconds(10'000));
  options.stop = stop.get_token();
  std::thread stopper([&] {
    std::this_thread::sleep_for(milliseconds(100));
    stop.request_stop();
  });
  const auto start = Clock::now();
  auto connection = HttpConnection::Get(server.Url(), options);
  const milliseconds took = Since(start);
  stopper.join();
  EXPECT_FALSE(connection.ok());
  EXPECT_LT(took, milliseconds(400));
}

TEST(HttpClientFailureTest, ABodyLargerThanTheLimitIsAnError) {
  LocalHttpServer::Options fast;
  fast.frames_per_second = 25;
  LocalHttpServer server(LocalHttpServer::Mode::Mjpeg, fast);
  auto connection = HttpConnection::Get(server.Url(), QuickOptions());
  ASSERT_TRUE(Ok(connection));
  // The stream's body is close-delimited and never ends: a limit stops the read.
  auto body = connection->ReadBody(5000);
  ASSERT_FALSE(body.ok());
  EXPECT_NE(body.error().message.find("larger than 5000 bytes"), std::string::npos)
      << body.error().message;
}

}  // namespace
}  // namespace zr::platform::linux_impl
