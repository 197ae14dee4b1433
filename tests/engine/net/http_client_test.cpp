// The HTTP client against a server on the loopback interface: answers, failures, timeouts and
// answers that arrive after the one who asked has gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <thread>

#include "engine/core/ref_ptr.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "engine/loader/shared_module.h"
#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "engine/net/http_response.h"
#include "engine/net/loopback_server.h"
#include "engine/net/transfer_rules.h"
#include "engine/trace/trace.h"
#include "support/engine_test.h"
#include "support/json_lines.h"
#include "support/temp_dir.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace net_testing {
namespace {

struct Answer {
  bool arrived = false;
  long code = -1;
  std::string body;
  std::string error;
  bool succeeded = false;
  std::thread::id thread;
};

class HttpClientTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    HttpClient::destroyInstance();
    EngineTest::TearDown();
  }

  // A request whose answer lands in `answer`.
  static engine::RefPtr<HttpRequest> request(const std::string& url, Answer& answer,
                                             double timeout = 5) {
    engine::RefPtr<HttpRequest> r(HttpRequest::create());
    r->setUrl(url);
    r->setTimeout(timeout);
    r->setResponseCallback([&answer](HttpClient*, HttpResponse* response) {
      answer.arrived = true;
      answer.code = response->getResponseCode();
      answer.body = response->getResponseData();
      answer.error = response->getErrorBuffer();
      answer.succeeded = response->isSucceed();
      answer.thread = std::this_thread::get_id();
    });
    return r;
  }

  // Runs frames until `done`; a deadline only keeps a broken build from hanging.
  template <class Predicate>
  bool runUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      director->mainLoop();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool runUntilAllAnswered() {
    return runUntil([] { return HttpClient::getInstance()->getPendingCount() == 0; });
  }
};

Reply reply(int status, const std::string& body, const std::string& headers = "",
            double delay = 0) {
  return {status, body, headers, delay};
}

Reply route(const ReceivedRequest& request) {
  if (request.target.rfind("/hello", 0) == 0) return reply(200, "hello world");
  if (request.target == "/created") return reply(201, "");
  if (request.target == "/echo")
    return reply(
        200,
        request.method + " " + request.body + " " +
            (request.headers.find("X-Glebnik: yes") != std::string::npos ? "header" : "no header"));
  if (request.target == "/slow") return reply(200, "late", "", 3.0);
  if (request.target == "/briefly-slow") return reply(200, "late", "", 0.3);
  if (request.target == "/to-file") return reply(302, "", "Location: file:///etc/hostname\r\n");
  if (request.target == "/to-hello") return reply(302, "", "Location: /hello\r\n");
  return reply(404, "no such page");
}

struct AnswerCase {
  const char* target;
  long code;
  const char* body;
  bool succeeded;
};

TEST_F(HttpClientTest, AnswersArriveOnTheMainThreadWithStatusAndBody) {
  LoopbackServer server(route);
  const std::vector<AnswerCase> cases = {
      {"/hello", 200, "hello world", true},
      {"/missing", 404, "no such page", false},
      {"/created", 201, "", true},
      {"/to-hello", 200, "hello world", true},  // redirects within http are followed
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.target);
    Answer answer;
    HttpClient::getInstance()->send(request(server.url(c.target), answer));
    ASSERT_TRUE(runUntil([&] { return answer.arrived; }));
    EXPECT_EQ(answer.code, c.code);
    EXPECT_EQ(answer.body, c.body);
    EXPECT_EQ(answer.succeeded, c.succeeded);
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.thread, std::this_thread::get_id());
  }
  EXPECT_EQ(server.received().front().method, "GET");
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
  LoopbackServer server(route);
  Answer answer;
  auto post = request(server.url("/echo"), answer);
  post->setRequestType(HttpRequest::Type::POST);
  post->setRequestData("name=clay&age=5");
  post->setHeaders({"X-Glebnik: yes"});
  HttpClient::getInstance()->send(post);
  ASSERT_TRUE(runUntil([&] { return answer.arrived; }));
  EXPECT_EQ(answer.code, 200);
  EXPECT_EQ(answer.body, "POST name=clay&age=5 header");
}

TEST_F(HttpClientTest, FailuresAnswerWithoutStatusAndWithAReason) {
  LoopbackServer server(route);
  struct Failure {
    std::string name;
    std::string url;
    double timeout;
  };
  const std::vector<Failure> cases = {
      {"connection refused",
       "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/", 5},
      {"slow server past the timeout", server.url("/slow"), 0.3},
      {"TLS spoken to a plain server",
       "https://127.0.0.1:" + std::to_string(server.port()) + "/hello", 5},
      {"file scheme", "file:///etc/hostname", 5},
      {"ftp scheme", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/", 5},
      {"redirect to a file", server.url("/to-file"), 5},
      {"not an address", "::::", 5},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer;
    HttpClient::getInstance()->send(request(c.url, answer, c.timeout));
    ASSERT_TRUE(runUntil([&] { return answer.arrived; }));
    EXPECT_EQ(answer.code, 0);
    EXPECT_FALSE(answer.succeeded);
    EXPECT_NE(answer.error, "");
    EXPECT_EQ(answer.body, "");
  }
}

// Time-outs curl cannot take as they stand: below 1 ms it would wait forever, and a huge or
// infinite one it refuses, silently keeping "no time-out".
TEST_F(HttpClientTest, TimeOutsAreHeldToWhatCurlCanKeep) {
  LoopbackServer server(route);
  struct Case {
    const char* name;
    double timeout;
    bool answered;  // the slow page (3 s) arrives
  };
  const Case cases[] = {
      {"half a millisecond", 0.0005, false},
      {"a nanosecond", 1e-9, false},
      {"1e300 seconds", 1e300, true},
      {"infinity", std::numeric_limits<double>::infinity(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer;
    HttpClient::getInstance()->send(request(server.url("/briefly-slow"), answer, c.timeout));
    ASSERT_TRUE(runUntil([&] { return answer.arrived; }));
    EXPECT_EQ(answer.succeeded, c.answered) << answer.error;
    EXPECT_EQ(answer.body, c.answered ? "late" : "");
  }
}

TEST_F(HttpClientTest, AHeaderWithALineBreakFailsTheRequestUnsent) {
  const std::vector<std::string> lines = {
      "X-Glebnik: yes\r\nX-Injected: yes", "X-Glebnik: yes\nX-Injected: yes",
      "X-Glebnik: yes\rX-Injected: yes", std::string("X-Glebnik: yes\0X-Injected: yes", 30)};
  LoopbackServer server(route);
  for (const std::string& line : lines) {
    Answer answer;
    auto get = request(server.url("/echo"), answer);
    get->setHeaders({"Accept: */*", line});
    HttpClient::getInstance()->send(get);
    ASSERT_TRUE(runUntil([&] { return answer.arrived; }));
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.code, 0);
    EXPECT_NE(answer.error.find("line break"), std::string::npos) << answer.error;
  }
  EXPECT_TRUE(server.received().empty());
}

struct TimeoutCase {
  double seconds;
  long milliseconds;
};

TEST(TransferRulesTest, TimeOutsBecomeMillisecondsCurlAccepts) {
  using engine::net_detail::timeoutMilliseconds;
  const TimeoutCase cases[] = {
      {30, 30000},          {0.25, 250},     {0.0005, 1},
      {1e-300, 1},          {0, 7000},       {-3, 7000},
      {std::nan(""), 7000}, {1e300, 600000}, {std::numeric_limits<double>::infinity(), 600000},
  };
  for (const TimeoutCase& c : cases)
    EXPECT_EQ(timeoutMilliseconds(c.seconds, 7), c.milliseconds) << c.seconds;
}

// The loopback server speaks no TLS, so the rule itself is what is checked here.
TEST(TransferRulesTest, AnHttpsAddressIsOnlyRedirectedToHttps) {
  using engine::net_detail::redirectProtocolsFor;
  EXPECT_STREQ(redirectProtocolsFor("https://example.org/a"), "https");
  EXPECT_STREQ(redirectProtocolsFor("HTTPS://example.org/a"), "https");
  EXPECT_STREQ(redirectProtocolsFor("http://example.org/a"), "http,https");
}

TEST_F(HttpClientTest, TwoRequestsAreAnsweredEachInTurn) {
  LoopbackServer server(route);
  Answer first, second;
  HttpClient::getInstance()->send(request(server.url("/hello"), first));
  HttpClient::getInstance()->send(request(server.url("/missing"), second));
  ASSERT_TRUE(runUntil([&] { return first.arrived && second.arrived; }));
  EXPECT_EQ(first.code, 200);
  EXPECT_EQ(second.code, 404);
}

// A script waits for an answer by this event instead of for a while: it comes once the
// callback has run, with the request's tag, and not for an answer nobody is left to take.
TEST_F(HttpClientTest, EachAnswerTakenIsAnnouncedAfterItsCallbackWithTheTag) {
  LoopbackServer server(route);
  std::vector<std::string> heard;
  Answer answer;
  bool callbackRanFirst = false;
  engine::EventListenerCustom* listener = director->getEventDispatcher().addCustomEventListener(
      HttpClient::ANSWER_EVENT, [&](engine::EventCustom* event) {
        const std::string* tag = event->getString();
        heard.push_back(tag ? *tag : "no payload");
        callbackRanFirst = answer.arrived;
      });
  auto owner = std::make_shared<int>(0);
  engine::RefPtr<HttpRequest> orphan(HttpRequest::create());
  orphan->setUrl(server.url("/hello"));
  orphan->setTag("orphan");
  orphan->setOwner(owner);
  orphan->setResponseCallback([](HttpClient*, HttpResponse*) {});
  HttpClient::getInstance()->send(orphan);
  owner.reset();
  engine::RefPtr<HttpRequest> taken = request(server.url("/missing"), answer);
  taken->setTag("newsletter");
  HttpClient::getInstance()->send(taken);
  ASSERT_TRUE(runUntilAllAnswered());
  director->getEventDispatcher().removeEventListener(listener);
  EXPECT_EQ(heard, std::vector<std::string>{"newsletter"});
  EXPECT_TRUE(callbackRanFirst);
  EXPECT_EQ(answer.code, 404);
}

// Stands for a scene that asked and may be closed before the answer comes.
struct Asker {
  explicit Asker(const std::string& url) {
    pending = HttpRequest::create();
    pending->setUrl(url);
    pending->setResponseCallback([this](HttpClient*, HttpResponse* response) {
      message = response->getResponseData();  // freed memory if the asker is gone
    });
  }
  ~Asker() { pending->cancel(); }
  engine::RefPtr<HttpRequest> pending;
  std::string message;
};

TEST_F(HttpClientTest, AnAnswerAfterItsOwnerIsGoneIsDroppedHarmlessly) {
  LoopbackServer server(route);
  int called = 0;

  // Cancelled by its owner's destructor while the server takes its time.
  auto asker = std::make_unique<Asker>(server.url("/briefly-slow"));
  HttpClient::getInstance()->send(asker->pending);
  engine::HttpRequest* sent = asker->pending.get();
  sent->retain();  // watched below, to see the client let go of it
  asker.reset();

  // Tied to an owner's lifetime instead.
  auto owner = std::make_shared<int>(0);
  engine::RefPtr<HttpRequest> tied(HttpRequest::create());
  tied->setUrl(server.url("/hello"));
  tied->setOwner(owner);
  tied->setResponseCallback([&called](HttpClient*, HttpResponse*) { ++called; });
  HttpClient::getInstance()->send(tied);
  tied = nullptr;
  owner.reset();

  ASSERT_TRUE(runUntilAllAnswered());
  EXPECT_EQ(called, 0);
  EXPECT_EQ(sent->getReferenceCount(), 1u) << "the client still holds the cancelled request";
  sent->release();

  // The client still serves the living.
  Answer answer;
  HttpClient::getInstance()->send(request(server.url("/hello"), answer));
  ASSERT_TRUE(runUntil([&] { return answer.arrived; }));
  EXPECT_EQ(answer.code, 200);
}

TEST_F(HttpClientTest, ShuttingDownWithATransferUnderWayCallsNobody) {
  LoopbackServer server(route);
  Answer answer;
  HttpClient::getInstance()->send(request(server.url("/slow"), answer, 30));
  runUntil([&] { return !server.received().empty(); });
  HttpClient::destroyInstance();
  for (int i = 0; i < 10; ++i)
    director->mainLoop();
  EXPECT_FALSE(answer.arrived);
}

TEST_F(HttpClientTest, TraceShowsAddressesWithoutQueryOrCredentials) {
  testing_support::TempDir dir;
  const std::string tracePath = dir.file("trace.jsonl");
  ASSERT_TRUE(engine::Trace::getInstance().open(tracePath));
  LoopbackServer server(route);
  Answer answer;
  const std::string url = "http://someone:pw-secret@127.0.0.1:" + std::to_string(server.port()) +
                          "/hello?EMAIL=kid%40example.com&u=secret#top";
  HttpClient::getInstance()->send(request(url, answer));
  ASSERT_TRUE(runUntil([&] { return answer.arrived; }));
  engine::Trace::getInstance().close();
  EXPECT_EQ(answer.code, 200);

  const std::string trace = testing_support::readFile(tracePath);
  EXPECT_EQ(trace.find("secret"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("example.com"), std::string::npos) << trace;
  const std::vector<nlohmann::json> records = testing_support::readJsonLines(tracePath);
  ASSERT_EQ(records.size(), 3u);  // the request, its answer and the event announcing it
  const std::string plain = server.url("/hello");
  EXPECT_EQ(records[0]["kind"], "http");
  EXPECT_EQ(records[0]["op"], "request");
  EXPECT_EQ(records[0]["url"], plain);
  EXPECT_EQ(records[1]["op"], "response");
  EXPECT_EQ(records[1]["url"], plain);
  EXPECT_EQ(records[1]["status"], 200);
  EXPECT_EQ(records[2]["kind"], "event");
  EXPECT_EQ(records[2]["name"], HttpClient::ANSWER_EVENT);
}

}  // namespace
}  // namespace net_testing

namespace net_testing {
namespace {

// Without libcurl's module the game still runs: a request is answered at once, on the main
// thread, with the reason, and nothing is sent.
TEST_F(HttpClientTest, WithoutTheNetworkModuleARequestFailsWithTheReason) {
  const testing_support::TempDir empty;
  engine::SharedModule::setSearchFolders({empty.path().string()});
  LoopbackServer server(route);
  Answer answer;
  HttpClient::getInstance()->send(request(server.url("/hello"), answer));
  ASSERT_TRUE(runUntil([&] { return answer.arrived; }));
  EXPECT_EQ(answer.code, 0);
  EXPECT_FALSE(answer.succeeded);
  EXPECT_EQ(answer.error, "the curl module (libglebnik_curl.so) is not installed");
  EXPECT_EQ(answer.thread, std::this_thread::get_id());
  EXPECT_TRUE(server.received().empty());
  engine::SharedModule::setSearchFolders({});
}

}  // namespace
}  // namespace net_testing
