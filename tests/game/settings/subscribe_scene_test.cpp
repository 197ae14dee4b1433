// The newsletter sign-up against an HTTP server the test runs on loopback: the address check
// and its message, the request as the service receives it, every kind of answer with the
// message it brings, the time-out, answers after the scene closed, two taps, the OK state, and
// the typed address kept out of the trace and standard output.
#include "settings/subscribe_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/localizable_string.h"
#include "engine/core/director.h"
#include "engine/net/loopback_server.h"
#include "engine/nodes/text_field_input.h"
#include "settings/newsletter_request.h"
#include "settings_test.h"
#include "support/temp_dir.h"

namespace {

using net_testing::LoopbackServer;
using net_testing::ReceivedRequest;
using net_testing::Reply;
using settings_test::SettingsTest;

const char* kSuccess = R"({"result":"success","msg":"Almost finished... We need to confirm"})";
const char* kAlready = R"({"result":"error","msg":"anna@example.com is already subscribed"})";

// Each test talks to its own loopback server, and the replies queued with answerWith decide what
// the scene sees. The deployment file points at that server before any scene is made, so a test
// that needs another endpoint calls useEndpoint again before openSignUp.
class SubscribeSceneTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    server = std::make_unique<LoopbackServer>([this](const ReceivedRequest&) {
      // The handler and answerWith both touch the queue, so both take the mutex.
      std::lock_guard lock(mutex);
      if (replies.empty()) return Reply{200, kSuccess, "", 0};
      Reply reply = replies.front();
      // The last reply stays in the queue and answers every later request: with A and B queued,
      // three requests get A, B and B. An empty queue answers with success.
      if (replies.size() > 1) replies.erase(replies.begin());
      return reply;
    });
    useEndpoint(server->url("/subscribe/post-json"));
  }
  void TearDown() override {
    // The handler uses this fixture's mutex and queue. Both are declared after the server and
    // would be destroyed before it, so the server is ended here while they still exist.
    server.reset();
    SettingsTest::TearDown();
  }
  void answerWith(std::vector<Reply> next) {
    std::lock_guard lock(mutex);
    replies = std::move(next);
  }
  SubscribeScene* openSignUp() {
    useScreen(1480, 720);
    sets = runCarousel();
    if (!sets) return nullptr;
    engine::Director::getInstance()->pushScene(SubscribeScene::createScene());
    frames(2);
    return runningLayer<SubscribeScene>();
  }
  // Taps the form, types through the keyboard's entry point and taps SUBSCRIBE.
  void typeAndSubscribe(SubscribeScene* scene, const std::string& email) {
    // The tap has to come first: it attaches the field to the keyboard, and the text inserted
    // below goes through that keyboard entry point rather than straight to the field.
    tapNode(scene->getForm());
    EXPECT_TRUE(scene->getField()->isAttachedWithIME());
    // Drops what an earlier call typed, so that tests which subscribe repeatedly on one scene
    // check each address alone.
    scene->getField()->setString("");
    engine::TextInput::insertText(email);
    tapNode(scene->getButton());
  }
  void expectMessage(SubscribeScene* scene, const std::string& key, engine::Color3B color) {
    EXPECT_EQ(scene->getMessage()->getString(), LocalizableString::get(key));
    EXPECT_EQ(scene->getMessage()->getColor(), color);
  }
  bool thanked(SubscribeScene* scene) const {
    // All the signs of the thanked state must hold together, so a scene that has switched only
    // some of its nodes counts as not thanked.
    return scene->getTitle()->getString() == LocalizableString::get("THANK_YOU_FOR_SUBSCRIBE") &&
           !scene->getMessage()->isVisible() && !scene->getForm()->isVisible() &&
           scene->getWelcome()->isVisible() &&
           scene->getButtonLabel()->getString() == LocalizableString::get("OK");
  }

  std::unique_ptr<LoopbackServer> server;
  std::mutex mutex;
  std::vector<Reply> replies;
};

TEST_F(SubscribeSceneTest, ARefusedAddressSaysSoAndSendsNothingUntilTheKeyboardOpensAgain) {
  SubscribeScene* scene = openSignUp();
  ASSERT_NE(scene, nullptr);
  expectMessage(scene, "Parents_get_news_clay_ideas_and_updates", SubscribeScene::NORMAL_COLOR);
  EXPECT_FALSE(scene->getWelcome()->isVisible());
  // Each entry fails for a reason of its own: nothing typed, a capital letter, a domain without a
  // dot, a space, two dots in a row, a letter outside ASCII. The capital matters, since the same
  // address in lower case is accepted by the other tests.
  for (const std::string bad : {"", "Anna@example.com", "anna@localhost", "an na@example.com",
                                "anna..b@example.com", "anna@exämple.com"}) {
    typeAndSubscribe(scene, bad);
    expectMessage(scene, "That_email_looks_funny_Sure_its_right", SubscribeScene::ERROR_COLOR);
    // The keyboard opens again: the invitation comes back.
    tapNode(scene->getForm());
    expectMessage(scene, "Parents_get_news_clay_ideas_and_updates", SubscribeScene::NORMAL_COLOR);
    // Submits again with nothing new typed. The zero below therefore covers two submits for each
    // of the six addresses.
    tapNode(scene->getButton());
  }
  EXPECT_EQ(scene->getRequestsSent(), 0);
  // The count above is the scene's own; these frames give a request that slipped past it a chance
  // to reach the server before the server's list is checked.
  frames(5);
  EXPECT_TRUE(server->received().empty());
}

TEST_F(SubscribeSceneTest, TheServiceReceivesOneGetWithTheQueryInOrderAndTheAddressNeverLogged) {
  SubscribeScene* scene = openSignUp();
  ASSERT_NE(scene, nullptr);
  // Capture starts before the typing and ends after the answer, so output from the entry, the
  // request and the reply is all searched.
  testing::internal::CaptureStdout();
  // The address holds characters with a meaning in a query. Unencoded, the & would end the EMAIL
  // value after "tom" and the + could be read as a space; the expected target has them as %26 and
  // %2B, and the @ as %40.
  const std::string email = "tom&jerry+news@example.com";
  typeAndSubscribe(scene, email);
  ASSERT_TRUE(waitForAnswers());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(server->received().size(), 1u);
  const ReceivedRequest got = server->received()[0];
  EXPECT_EQ(got.method, "GET");
  EXPECT_EQ(got.target,
            "/subscribe/post-json?u=0123456789abcdef012345678&id=abcdef0123"
            "&EMAIL=tom%26jerry%2Bnews%40example.com"
            "&b_0123456789abcdef012345678_abcdef0123=&subscribe=Subscribe&_=" +
                std::string(NewsletterRequest::STAMP));
  EXPECT_TRUE(thanked(scene));

  // The trace records the request and its status, never the address.
  const std::string trace = testing_support::readFile(dir.file("trace.jsonl"));
  EXPECT_NE(trace.find("/subscribe/post-json"), std::string::npos);
  // The encoded form is searched for as well as plain pieces, because the address travels
  // percent-encoded in the request's target, which is where a trace of the full URL would show it.
  for (const std::string& piece : {std::string("jerry"), std::string("example.com"),
                                   NewsletterRequest::percentEncode(email)}) {
    EXPECT_EQ(trace.find(piece), std::string::npos) << piece;
    EXPECT_EQ(out.find(piece), std::string::npos) << piece;
  }
  bool sawStatus = false;
  for (const nlohmann::json& record : records("http"))
    sawStatus |= record.value("op", "") == "response" && record.value("status", 0) == 200;
  EXPECT_TRUE(sawStatus);
}

TEST_F(SubscribeSceneTest, EachKindOfAnswerBringsItsMessage) {
  enum Outcome { THANKS, ALREADY, FAILED, UNCHANGED };
  struct Case {
    const char* name;
    Reply reply;
    Outcome outcome;
  };
  // The pairs show which sign wins. A 500 with the success body still fails, so the status counts
  // before the text; with both markers in one body, "already subscribed" beats "success"; a 200
  // with neither leaves the form as it was. The large body is 10,485,760 filler characters with
  // the success text after them, and it must fail rather than be thanked.
  const Case cases[] = {
      {"success", {200, kSuccess, "", 0}, THANKS},
      {"already subscribed", {200, kAlready, "", 0}, ALREADY},
      {"both markers",
       {200, R"({"result":"success","msg":"x is already subscribed"})", "", 0},
       ALREADY},
      {"other 200", {200, R"({"result":"error","msg":"Too many attempts"})", "", 0}, UNCHANGED},
      {"empty 200", {200, "", "", 0}, UNCHANGED},
      {"500", {500, kSuccess, "", 0}, FAILED},
      {"404", {404, "", "", 0}, FAILED},
      {"redirect to plain http elsewhere",
       {302, "", "Location: http://127.0.0.1:1/subscribe/post-json\r\n", 0},
       FAILED},
      {"10 MB body", {200, std::string(10u << 20, 'x') + kSuccess, "", 0}, FAILED},
  };
  for (const Case& c : cases) {
    // The reply is queued before the scene opens, replacing the one left over from the previous
    // case.
    answerWith({c.reply});
    SubscribeScene* scene = openSignUp();
    ASSERT_NE(scene, nullptr) << c.name;
    typeAndSubscribe(scene, "anna@example.com");
    // Nothing changes before the answer.
    expectMessage(scene, "Parents_get_news_clay_ideas_and_updates", SubscribeScene::NORMAL_COLOR);
    ASSERT_TRUE(waitForAnswers()) << c.name;
    switch (c.outcome) {
      case THANKS:
        EXPECT_TRUE(thanked(scene)) << c.name;
        break;
      case ALREADY:
        expectMessage(scene, "Looks_like_youre_already_signed_up", SubscribeScene::ERROR_COLOR);
        EXPECT_FALSE(thanked(scene)) << c.name;
        break;
      case FAILED:
        expectMessage(scene, "Ooops_Something_went_wrong_Please_try_again_later",
                      SubscribeScene::ERROR_COLOR);
        EXPECT_FALSE(thanked(scene)) << c.name;
        break;
      case UNCHANGED:
        expectMessage(scene, "Parents_get_news_clay_ideas_and_updates",
                      SubscribeScene::NORMAL_COLOR);
        EXPECT_EQ(scene->getTitle()->getString(), LocalizableString::get("JOIN_US")) << c.name;
        EXPECT_TRUE(scene->getForm()->isVisible()) << c.name;
        break;
    }
    // The next case opens a sign-up of its own, so this one is closed and given two frames to go.
    scene->closeScene();
    frames(2);
  }
}

TEST_F(SubscribeSceneTest, NoConnectionFailsAtOnceAndASilentServerFailsAtTheTimeOut) {
  // Nothing listens on this port, so the connection is refused and the failure needs no time-out.
  useEndpoint("http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) +
              "/subscribe/post-json");
  SubscribeScene* scene = openSignUp();
  ASSERT_NE(scene, nullptr);
  typeAndSubscribe(scene, "anna@example.com");
  ASSERT_TRUE(waitForAnswers());
  expectMessage(scene, "Ooops_Something_went_wrong_Please_try_again_later",
                SubscribeScene::ERROR_COLOR);
  scene->closeScene();
  frames(2);

  // A server that takes longer than the time-out: the failure comes at the time-out.
  useEndpoint(server->url("/subscribe/post-json"));
  // The reply is held until 5 s past the time-out, while the wait below gives up at 4 s past it.
  // The pending count can thus reach zero in time only through the time-out, not through the late
  // success.
  answerWith({Reply{200, kSuccess, "", NewsletterRequest::TIMEOUT_SECONDS + 5}});
  scene = openSignUp();
  ASSERT_NE(scene, nullptr);
  typeAndSubscribe(scene, "anna@example.com");
  ASSERT_TRUE(waitForAnswers(NewsletterRequest::TIMEOUT_SECONDS + 4));
  expectMessage(scene, "Ooops_Something_went_wrong_Please_try_again_later",
                SubscribeScene::ERROR_COLOR);
  EXPECT_FALSE(thanked(scene));
}

TEST_F(SubscribeSceneTest, AnAnswerAfterTheSceneClosedChangesNothing) {
  // The 0.3 s delay leaves room to close the scene while the request is still under way.
  answerWith({Reply{200, kSuccess, "", 0.3}});
  SubscribeScene* scene = openSignUp();
  ASSERT_NE(scene, nullptr);
  typeAndSubscribe(scene, "anna@example.com");
  backKey();
  frames(2);
  // The running scene's first child is no longer a SubscribeScene, so the cast gives null. The old
  // scene pointer is not used from here on.
  EXPECT_EQ(runningLayer<SubscribeScene>(), nullptr);
  ASSERT_TRUE(waitForAnswers());
  // The transfer is abandoned, or its answer dropped: either way the service saw one at most.
  EXPECT_LE(server->received().size(), 1u);
  bool cancelled = false;
  for (const nlohmann::json& record : records("http"))
    cancelled |= record.value("op", "") == "response" && record.value("cancelled", false);
  EXPECT_TRUE(cancelled);
}

TEST_F(SubscribeSceneTest, TwoTapsSendTwoRequestsAndEachAnswerIsHandled) {
  // The first request to reach the server gets "already subscribed" after 0.2 s and the second
  // gets success at once. The scene must end up thanked.
  answerWith({Reply{200, kAlready, "", 0.2}, Reply{200, kSuccess, "", 0}});
  SubscribeScene* scene = openSignUp();
  ASSERT_NE(scene, nullptr);
  typeAndSubscribe(scene, "anna@example.com");
  tapNode(scene->getButton());
  EXPECT_EQ(scene->getRequestsSent(), 2);
  ASSERT_TRUE(waitForAnswers());
  EXPECT_EQ(server->received().size(), 2u);
  EXPECT_TRUE(thanked(scene));

  // Thanked: the same button, now OK, closes the scene and sends nothing.
  tapNode(scene->getButton());
  frames(2);
  EXPECT_EQ(runningLayer<SubscribeScene>(), nullptr);
  // Leaves time for a stray third request to show up before the server's count is checked again.
  frames(5);
  EXPECT_EQ(server->received().size(), 2u);
}

TEST_F(SubscribeSceneTest, TheFieldHoldsNoMoreThanADeliverableAddress) {
  SubscribeScene* scene = openSignUp();
  ASSERT_NE(scene, nullptr);
  // The entry is 312 characters long, 300 plus the 12 of "@example.com". The field cuts it to
  // MAX_ADDRESS_LENGTH, and what remains is refused, so no request goes out.
  typeAndSubscribe(scene, std::string(300, 'a') + "@example.com");
  EXPECT_EQ(scene->getField()->getCharCount(), NewsletterRequest::MAX_ADDRESS_LENGTH);
  expectMessage(scene, "That_email_looks_funny_Sure_its_right", SubscribeScene::ERROR_COLOR);
  EXPECT_EQ(scene->getRequestsSent(), 0);
}

}  // namespace
