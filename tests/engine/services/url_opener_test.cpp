/*
 * Checks which addresses the opener accepts, what it records about them and how it hands them on.
 * An accepted address goes into the history and, if open, the trace; with launching enabled it
 * then goes to the host's callback if one is set, otherwise to a launcher program run as a
 * separate process. Tests of the program use small scripts that write their arguments to a file,
 * and wait for that file. The opener is a process-wide singleton, so the fixture resets its
 * settings around each test.
 */
#include "engine/services/url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "engine/trace/trace.h"
#include "services_test_support.h"
#include "support/temp_dir.h"

using engine::UrlOpener;
using services_test::readJsonLines;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

class UrlOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    opener.clearHistory();
    // Off by default here, so that a test opens nothing on the machine unless it has first put its
    // own launcher in place.
    opener.setLaunchEnabled(false);
  }
  void TearDown() override {
    engine::Trace::getInstance().close();
    opener.clearHistory();
    opener.setLaunchEnabled(true);
    opener.setLauncherProgram("");
    // The callbacks capture locals of the test body by reference, and those are already gone at
    // this point. The callback must be removed before anything else calls open().
    opener.setLauncher(nullptr);
  }

  // An address that would create the marker files if any shell ever saw it.
  std::string hostileUrl() const {
    // Each shell construct would create a file of its own, so a failure names the one that ran.
    // The address starts with "https:" and has no control characters, so it passes the opener's
    // checks and reaches the launcher.
    return "https://example.com/?q=a;touch " + dir.file("semicolon") + ";$(touch " +
           dir.file("subshell") + ")&x=`touch " + dir.file("backtick") + "`|touch " +
           dir.file("pipe");
  }
  void expectNoMarkers() const {
    // These names must match the files in hostileUrl(), or the check would pass without looking at
    // anything.
    for (const char* marker : {"semicolon", "subshell", "backtick", "pipe"}) {
      EXPECT_FALSE(std::filesystem::exists(dir.file(marker))) << marker;
    }
  }

  UrlOpener& opener = UrlOpener::getInstance();
  TempDir dir;
};

// The launcher program runs on its own after open() returns, so its output has to be polled for.
// The scripts write to a ".part" file and rename it when done; once the final name exists, its
// content is complete.
bool waitForFile(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {  // up to 10 s
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(UrlOpenerTest, OnlyHttpHttpsAndMailtoAreHandedOn) {
  // The explicit length 27 is 20 characters up to the slash, the NUL and "hidden". Without it the
  // string would end at the NUL and become an ordinary accepted address. The accepted rows come
  // first, so the last URL is the mailto one while the refused rows run, and even the "" row
  // differs from it.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://www.example.com/privacy", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:support@example.com?subject=Hello", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"market://details?id=x", false},
      {"itms-apps://itunes.apple.com/app/id1", false},
      {"www.example.com", false},
      {"-https://example.com", false},
      {"", false},
      {"https", false},
      {"https://example.com/\nsecond line", false},
      {std::string("https://example.com/\0hidden", 27), false},
  };
  for (const auto& [url, allowed] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(UrlOpener::isAllowed(url), allowed);
    // One capture per row: GoogleTest allows a single stderr capture at a time, and each must be
    // collected before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(opener.open(url), allowed);
    std::string output = testing::internal::GetCapturedStderr();
    if (allowed) {
      EXPECT_EQ(output, "");
      EXPECT_EQ(opener.getLastUrl(), url);
    } else {
      // Exactly one line even for the address that contains a line break, so the message cannot
      // repeat that address raw.
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
      EXPECT_NE(opener.getLastUrl(), url);
    }
  }
  EXPECT_EQ(opener.getOpenedUrls().size(), 4u);
}

TEST_F(UrlOpenerTest, RecordsUrlsInOrderAndInTheTrace) {
  std::string tracePath = dir.file("trace.jsonl");
  ASSERT_TRUE(engine::Trace::getInstance().open(tracePath));
  opener.open("https://a.example");
  // Captured just to keep the expected diagnostic out of the test's output; the text is dropped.
  testing::internal::CaptureStderr();
  opener.open("file:///refused");
  testing::internal::GetCapturedStderr();
  opener.open("mailto:b@example.com");
  engine::Trace::getInstance().close();

  EXPECT_EQ(opener.getOpenedUrls(),
            (std::vector<std::string>{"https://a.example", "mailto:b@example.com"}));
  EXPECT_EQ(opener.getLastUrl(), "mailto:b@example.com");
  auto records = readJsonLines(tracePath);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["kind"], "url");
  EXPECT_EQ(records[0]["url"], "https://a.example");
  EXPECT_EQ(records[1]["url"], "mailto:b@example.com");
}

TEST_F(UrlOpenerTest, HistoryKeepsTheLastHundred) {
  // Addresses 0 to 149 are opened and 100 are kept, so 0 to 49 fall out and the oldest left is 50.
  for (int i = 0; i < 150; ++i)
    opener.open("https://example.com/" + std::to_string(i));
  auto urls = opener.getOpenedUrls();
  ASSERT_EQ(urls.size(), UrlOpener::kHistorySize);
  EXPECT_EQ(urls.front(), "https://example.com/50");
  EXPECT_EQ(urls.back(), "https://example.com/149");
}

TEST_F(UrlOpenerTest, ShellCharactersAreRecordedVerbatimAndNothingRunsWhileLaunchingIsOff) {
  std::string tracePath = dir.file("trace.jsonl");
  ASSERT_TRUE(engine::Trace::getInstance().open(tracePath));
  std::string url = hostileUrl();
  EXPECT_TRUE(opener.open(url));
  engine::Trace::getInstance().close();
  EXPECT_EQ(opener.getLastUrl(), url);
  auto records = readJsonLines(tracePath);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["url"], url);
  // A process started by mistake would run beside the test, so it gets a moment to create its
  // marker before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  expectNoMarkers();
}

// With launching on, the address reaches the launcher as exactly one argument, byte for byte,
// and no shell ever interprets it. The stand-in launcher records its arguments.
TEST_F(UrlOpenerTest, TheLauncherGetsTheAddressAsOneArgumentWithoutAShell) {
  std::string out = dir.file("argv.txt");
  // The script writes the argument count and a line break, then the first argument without one.
  // The expected content is therefore "1\n" followed by the address, and an address split at its
  // blanks would show a higher count.
  std::string launcher = dir.write("fake-xdg-open",
                                   "#!/bin/sh\n"
                                   "printf '%s\\n' \"$#\" > '" +
                                       out +
                                       ".part'\n"
                                       "printf '%s' \"$1\" >> '" +
                                       out +
                                       ".part'\n"
                                       "mv '" +
                                       out + ".part' '" + out + "'\n");
  // The opener runs the script as a program, so it needs execute permission.
  ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
  opener.setLauncherProgram(launcher);
  opener.setLaunchEnabled(true);

  // Adds both kinds of quotes, which a shell would strip or pair up, to the blanks and operators
  // already there.
  std::string url = hostileUrl() + " and 'quotes' \"too\"";
  EXPECT_TRUE(opener.open(url));
  ASSERT_TRUE(waitForFile(out));
  EXPECT_EQ(readFile(out), "1\n" + url);
  expectNoMarkers();
}

TEST_F(UrlOpenerTest, AMissingLauncherIsReportedOnOneLine) {
  opener.setLauncherProgram(dir.file("no-such-launcher"));
  opener.setLaunchEnabled(true);
  testing::internal::CaptureStderr();
  // The failure to start comes back as open()'s own result, so it has to be known before open()
  // returns.
  EXPECT_FALSE(opener.open("https://example.com"));
  std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_NE(output.find("no-such-launcher"), std::string::npos) << output;
  EXPECT_EQ(opener.getLastUrl(), "https://example.com");  // it was still asked for
}

// The host's launcher (on a phone, its Java side) gets each accepted address once, byte for
// byte, and never one that the checks refuse; without launching it is not called at all.
TEST_F(UrlOpenerTest, TheHostsLauncherGetsOnlyAcceptedAddressesOnceAndUnchanged) {
  std::vector<std::string> launched;
  opener.setLauncher([&](const std::string& url) {
    launched.push_back(url);
    return true;
  });
  opener.setLaunchEnabled(true);
  EXPECT_TRUE(opener.hasLauncher());

  const std::vector<std::string> accepted = {
      "https://glebnik.test/privacy?lang=DE&from=settings",
      "mailto:help@glebnik.test?subject=Gr%C3%BC%C3%9Fe",
      "HTTP://GLEBNIK.TEST/Ёжик",
      hostileUrl(),
  };
  const std::vector<std::string> refused = {
      "javascript:alert(1)",
      "https://glebnik.test/\nsecond line",
      "https://glebnik.test/\rback",
      std::string("https://glebnik.test/\0hidden", 28),
      "intent://scan/#Intent;scheme=zxing;end",
      "file:///sdcard/tobrik.png",
      "",
  };
  for (const std::string& url : accepted) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(opener.open(url));
    // Checked and cleared for each address, so a second call for one address cannot hide behind a
    // missing call for another. The list is also empty when the refused addresses start.
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], url);
    launched.clear();
  }
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(opener.open(url));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(launched.empty());
  }

  // The switch outranks the callback: with it off, open() still accepts and records the address
  // and returns true.
  opener.setLaunchEnabled(false);
  EXPECT_TRUE(opener.open("https://glebnik.test/"));
  EXPECT_TRUE(launched.empty());
  EXPECT_EQ(opener.getLastUrl(), "https://glebnik.test/");
  expectNoMarkers();
}

TEST_F(UrlOpenerTest, TheLaunchersAnswerIsOpensAnswerAndItRunsWithoutTheLock) {
  opener.setLaunchEnabled(true);
  std::string seen;
  // Captured by reference, so changing it later changes the callback's answer without installing
  // it again.
  bool answer = false;
  opener.setLauncher([&](const std::string&) {
    seen = opener.getLastUrl();  // would deadlock if the opener still held its lock
    return answer;
  });
  EXPECT_FALSE(opener.open("https://glebnik.test/a"));
  // The callback already saw the new address as the last one, so recording happens before
  // launching, even when the launch then fails.
  EXPECT_EQ(seen, "https://glebnik.test/a");
  answer = true;
  EXPECT_TRUE(opener.open("https://glebnik.test/b"));
  EXPECT_EQ(seen, "https://glebnik.test/b");
}

// Taking the host's launcher away goes back to the launcher program.
TEST_F(UrlOpenerTest, AnEmptyLauncherGoesBackToTheLauncherProgram) {
  std::string out = dir.file("arg.txt");
  std::string program =
      dir.write("fake-xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + out + ".part'\nmv '" + out +
                                     ".part' '" + out + "'\n");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  opener.setLauncherProgram(program);
  opener.setLaunchEnabled(true);
  int calls = 0;
  opener.setLauncher([&](const std::string&) {
    ++calls;
    return true;
  });
  EXPECT_TRUE(opener.open("https://glebnik.test/host"));
  EXPECT_EQ(calls, 1);
  // Time for a wrongly started program to write its file; the same file must not exist yet when
  // the second half waits for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(out)) << "the program ran beside the host's launcher";

  opener.setLauncher(nullptr);
  EXPECT_FALSE(opener.hasLauncher());
  EXPECT_TRUE(opener.open("https://glebnik.test/program"));
  ASSERT_TRUE(waitForFile(out));
  EXPECT_EQ(readFile(out), "https://glebnik.test/program");
  // Still one call, from the first half: the removed callback took no part in the second open().
  EXPECT_EQ(calls, 1);
}

// A scheme is a letter followed by letters, digits, "+", "-" or "." up to the first colon,
// returned in lower case. Without a colon, or with a bad or missing first character, the result is
// empty. The function needs no opener instance, hence no fixture.
TEST(UrlOpenerSchemeTest, SchemeOf) {
  EXPECT_EQ(UrlOpener::schemeOf("HTTPS://x"), "https");
  EXPECT_EQ(UrlOpener::schemeOf("mailto:a@b"), "mailto");
  EXPECT_EQ(UrlOpener::schemeOf("a+b-c.d:rest"), "a+b-c.d");
  EXPECT_EQ(UrlOpener::schemeOf("no scheme here"), "");
  EXPECT_EQ(UrlOpener::schemeOf("1http://x"), "");
  EXPECT_EQ(UrlOpener::schemeOf(":x"), "");
}

}  // namespace
