// The HTTP client's progress reports and its local-file mode: what a download of a resource
// pack relies on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "engine/net/http_response.h"
#include "engine/net/loopback_server.h"
#include "support/engine_test.h"
#include "support/temp_dir.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace net_testing {
namespace {

struct Seen {
  std::vector<std::pair<uint64_t, uint64_t>> progress;  // received, total
  std::vector<std::thread::id> progressThreads;
  bool answered = false;
  size_t progressBeforeAnswer = 0;
  long code = -1;
  std::string body;
  std::string error;
};

class HttpProgressTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    HttpClient::destroyInstance();
    EngineTest::TearDown();
  }
  engine::RefPtr<HttpRequest> request(const std::string& url, Seen& seen) {
    engine::RefPtr<HttpRequest> r(HttpRequest::create());
    r->setUrl(url);
    r->setTimeout(10);
    r->setProgressCallback([&seen](uint64_t received, uint64_t total) {
      seen.progress.emplace_back(received, total);
      seen.progressThreads.push_back(std::this_thread::get_id());
    });
    r->setResponseCallback([&seen](HttpClient*, HttpResponse* response) {
      seen.answered = true;
      seen.progressBeforeAnswer = seen.progress.size();
      seen.code = response->getResponseCode();
      seen.body = response->getResponseData();
      seen.error = response->getErrorBuffer();
    });
    return r;
  }
  bool runUntilAnswered(const Seen& seen) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!seen.answered) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      director->mainLoop();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Nothing more may come after the answer.
    for (int i = 0; i < 5; ++i)
      director->mainLoop();
    return true;
  }
};

TEST_F(HttpProgressTest, ReportsGrowingCountsOnTheMainThreadBeforeTheAnswer) {
  const std::string big(3 << 20, 'p');
  LoopbackServer server([&big](const ReceivedRequest&) { return Reply{200, big, "", 0}; });
  Seen seen;
  HttpClient::getInstance()->send(request(server.url("/pack"), seen));
  ASSERT_TRUE(runUntilAnswered(seen));
  EXPECT_EQ(seen.code, 200);
  EXPECT_EQ(seen.body.size(), big.size());
  ASSERT_FALSE(seen.progress.empty());
  EXPECT_EQ(seen.progressBeforeAnswer, seen.progress.size()) << "no report after the answer";
  for (size_t i = 1; i < seen.progress.size(); ++i)
    EXPECT_GE(seen.progress[i].first, seen.progress[i - 1].first);
  EXPECT_EQ(seen.progress.back().first, big.size());
  EXPECT_EQ(seen.progress.back().second, big.size()) << "the announced length";
  for (std::thread::id id : seen.progressThreads)
    EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(HttpProgressTest, AnAnswerLargerThanTheRequestAllowsFails) {
  LoopbackServer server([](const ReceivedRequest&) {
    return Reply{200, std::string(5000, 'x'), "", 0};
  });
  Seen seen;
  engine::RefPtr<HttpRequest> r = request(server.url("/big"), seen);
  r->setMaxResponseBytes(4096);
  HttpClient::getInstance()->send(r);
  ASSERT_TRUE(runUntilAnswered(seen));
  EXPECT_EQ(seen.code, 0);
  EXPECT_TRUE(seen.body.empty());
}

TEST_F(HttpProgressTest, ALocalFileIsReadOnlyWhenTheRequestAllowsIt) {
  testing_support::TempDir dir;
  const std::string path = dir.write("pack.tar", std::string(100000, 'f'));
  Seen refused;
  HttpClient::getInstance()->send(request("file://" + path, refused));
  ASSERT_TRUE(runUntilAnswered(refused));
  EXPECT_EQ(refused.code, 0);
  EXPECT_FALSE(refused.error.empty());

  Seen read;
  engine::RefPtr<HttpRequest> r = request("file://" + path, read);
  r->setLocalFilesAllowed(true);
  HttpClient::getInstance()->send(r);
  ASSERT_TRUE(runUntilAnswered(read));
  EXPECT_EQ(read.code, 200);
  EXPECT_EQ(read.body.size(), 100000u);
  ASSERT_FALSE(read.progress.empty());
  EXPECT_EQ(read.progress.back().first, 100000u);

  Seen missing;
  r = request("file://" + dir.file("none.tar"), missing);
  r->setLocalFilesAllowed(true);
  HttpClient::getInstance()->send(r);
  ASSERT_TRUE(runUntilAnswered(missing));
  EXPECT_EQ(missing.code, 0);
}

}  // namespace
}  // namespace net_testing
