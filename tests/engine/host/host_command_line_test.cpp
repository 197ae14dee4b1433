// The glebnik command line and the input script language, as parsed before anything runs.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/host/host_options.h"
#include "engine/host/input_script.h"
#include "engine/host/remote_keys.h"

namespace {

using engine::HostConfig;
using engine::HostOptions;
using engine::InputScript;
using engine::ScriptCommand;

// An application with its own size and three flags of its own: one with a value, one without,
// one with a check.
struct AppFlags {
  std::string text;
  bool on = false;
  std::string checked;
  // The handlers capture this, so the AppFlags must stay alive, at the same address, for as long
  // as the returned config is in use.
  HostConfig config() {
    HostConfig c;
    c.programName = "app";
    c.width = 1000;
    c.height = 500;
    // Each entry is a name, a word for its value and a handler. An empty word marks a flag without
    // a value, which is why --on=yes is refused and the usage prints it bare.
    c.flags = {{"--text", "T",
                [this](const std::string& v, std::string*) {
                  text = v;
                  return true;
                }},
               {"--on", "",
                [this](const std::string&, std::string*) {
                  on = true;
                  return true;
                }},
               {"--even", "N", [this](const std::string& v, std::string* error) {
                  // A handler that returns false makes the whole parse fail with the text it put
                  // in error; checked then keeps its old value.
                  if (v.size() % 2 != 0) {
                    *error = "--even wants an even length";
                    return false;
                  }
                  checked = v;
                  return true;
                }}};
    return c;
  }
};

// Parses with a plain HostConfig, so only the host's own options are known here. A caller that
// does not need the reason may leave error null.
bool parse(const std::vector<std::string>& args, HostOptions& o, std::string* error = nullptr) {
  return engine::parseHostOptions(args, HostConfig{}, o, error);
}

// Without --size the size comes from the application's config. Seconds and frames stay unset,
// which is different from zero: --frames 0 is an error.
TEST(HostOptions, DefaultsAreTheConfigsWindowInRealTime) {
  HostOptions o;
  AppFlags app;
  ASSERT_TRUE(engine::parseHostOptions({}, app.config(), o, nullptr));
  EXPECT_EQ(o.width, 1000);
  EXPECT_EQ(o.height, 500);
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.fixedStep);
  EXPECT_FALSE(o.seconds);
  EXPECT_FALSE(o.frames);
}

TEST(HostOptions, ReadsEveryOption) {
  HostOptions o;
  std::string error;
  // The list keeps to combinations the parser accepts: --audio-out needs --fixed-step, and
  // --frames must come without --seconds. --writable=w uses the form with an equals sign; the
  // other values stand in the next argument.
  ASSERT_TRUE(parse({"--size",
                     "800x600",
                     "--headless",
                     "--fixed-step",
                     "--frames",
                     "12",
                     "--script",
                     "s.txt",
                     "--screenshot-dir",
                     "shots",
                     "--trace",
                     "t.jsonl",
                     "--audio-out",
                     "mix.wav",
                     "--assets",
                     "a",
                     "--writable=w",
                     "--device-lang",
                     "pt",
                     "--frame-stats",
                     "f.csv"},
                    o, &error))
      << error;
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.fixedStep);
  EXPECT_EQ(o.frames, 12);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.screenshotDir, "shots");
  EXPECT_EQ(o.trace, "t.jsonl");
  EXPECT_EQ(o.audioOut, "mix.wav");
  EXPECT_EQ(o.assets, "a");
  EXPECT_EQ(o.writable, "w");
  EXPECT_EQ(o.deviceLang, "pt");
  EXPECT_EQ(o.frameStats, "f.csv");
}

// Host and application options are mixed in one list, so each value must reach the right flag:
// "hello" goes to --text, and 10x20 still sets the size although it follows --even=ab.
TEST(HostOptions, HandsTheApplicationItsOwnFlagsAmongTheHosts) {
  AppFlags app;
  HostOptions o;
  std::string error;
  ASSERT_TRUE(engine::parseHostOptions(
      {"--text", "hello", "--headless", "--on", "--even=ab", "--size", "10x20"}, app.config(), o,
      &error))
      << error;
  EXPECT_EQ(app.text, "hello");
  EXPECT_TRUE(app.on);
  EXPECT_EQ(app.checked, "ab");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.width, 10);
  EXPECT_EQ(o.height, 20);
}

TEST(HostOptions, RejectsTheApplicationsFlagsWithTheSameRules) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The first three messages have the same wording as those for host options, and the fourth is
  // the handler's own, passed on unchanged. An empty value after the equals sign counts as none.
  const Case cases[] = {
      {{"--text"}, "--text needs a value"},
      {{"--text="}, "--text needs a value"},
      {{"--on=yes"}, "--on takes no value"},
      {{"--even", "abc"}, "--even wants an even length"},
      // Another application's flag is as unknown as any other.
      {{"--lang", "RU"}, "unknown option '--lang'"},
  };
  for (const Case& c : cases) {
    AppFlags app;
    HostOptions o;
    std::string error;
    EXPECT_FALSE(engine::parseHostOptions(c.args, app.config(), o, &error)) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

TEST(HostOptions, UsageListsTheApplicationsFlagsAfterTheHostsWithinTheLine) {
  AppFlags app;
  const std::string usage = engine::hostUsage(app.config());
  // With a start of 0, rfind can match only at the very beginning, so a result of 0 means the
  // usage starts with this text, programName included.
  EXPECT_EQ(usage.rfind("usage: app [--size WxH] [--headless]", 0), 0u) << usage;
  EXPECT_LT(usage.find("[--frame-stats FILE]"), usage.find("[--text T] [--on] [--even N]"))
      << usage;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 96u) << usage;
}

// mentions is a fragment the message has to contain, so the wording around it may change without
// touching the cases.
struct BadLine {
  std::vector<std::string> args;
  const char* mentions;
};

class HostOptionsRejects : public ::testing::TestWithParam<BadLine> {};

TEST_P(HostOptionsRejects, WithAReasonNamingTheProblem) {
  HostOptions o;
  std::string error;
  EXPECT_FALSE(parse(GetParam().args, o, &error));
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// Several cases sit at an edge: 0 is neither a size nor a frame count, 800x600x3 starts well but
// has a tail, and 0.3 and 30000 fall on either side of the dpi range. nan is neither below nor
// above any limit, yet must be refused too. Others are wrong only in company: --seconds with
// --frames, or --audio-out without --fixed-step.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostOptionsRejects,
    ::testing::Values(
        BadLine{{"--fullscreen"}, "unknown option '--fullscreen'"},
        BadLine{{"-x"}, "unknown option"}, BadLine{{"--size"}, "--size needs a value"},
        BadLine{{"--size", "800"}, "WxH"}, BadLine{{"--size", "0x600"}, "WxH"},
        BadLine{{"--size", "800x600x3"}, "WxH"}, BadLine{{"--size", "99999x10"}, "WxH"},
        BadLine{{"--seconds", "-1"}, "positive number"},
        BadLine{{"--seconds", "abc"}, "positive number"},
        BadLine{{"--frames", "2.5"}, "whole number"}, BadLine{{"--frames", "0"}, "whole number"},
        BadLine{{"--seconds", "1", "--frames", "2"}, "together"},
        BadLine{{"--audio-out", "a.wav"}, "--fixed-step"},
        BadLine{{"--headless=yes"}, "takes no value"}, BadLine{{"--trace="}, "needs a value"},
        BadLine{{"--dpi", "0.3"}, "--dpi wants"}, BadLine{{"--dpi", "30000"}, "--dpi wants"},
        BadLine{{"--dpi", "nan"}, "--dpi wants"}, BadLine{{"--dpi"}, "--dpi needs a value"}));

TEST(HostOptions, DpiIsOptionalAndTakenAsGiven) {
  HostOptions o;
  ASSERT_TRUE(parse({}, o));
  EXPECT_FALSE(o.dpi.has_value()) << "left to the display, or the headless default";
  ASSERT_TRUE(parse({"--dpi", "326"}, o));
  EXPECT_FLOAT_EQ(*o.dpi, 326.0f);
  // Parsing into the same options again must replace the 326, and the fraction of 96.5 is kept.
  ASSERT_TRUE(parse({"--dpi=96.5"}, o));
  EXPECT_FLOAT_EQ(*o.dpi, 96.5f);
}

// Right and enter share one code, so the receiver cannot tell them apart. Back and escape give no
// code here; in a script, "key back" has a command of its own.
TEST(RemoteKeys, RightAndEnterSelectLeftGoesBackEveryOtherKeyIsNoRemoteKey) {
  using Key = engine::EventKeyboard::KeyCode;
  EXPECT_EQ(engine::RemoteKeys::codeForKey(Key::KEY_RIGHT_ARROW), 11);
  EXPECT_EQ(engine::RemoteKeys::codeForKey(Key::KEY_ENTER), 11);
  EXPECT_EQ(engine::RemoteKeys::codeForKey(Key::KEY_LEFT_ARROW), 100);
  for (Key key : {Key::KEY_BACK, Key::KEY_ESCAPE, Key::KEY_UP_ARROW, Key::KEY_SPACE, Key::KEY_A})
    EXPECT_FALSE(engine::RemoteKeys::codeForKey(key).has_value()) << engine::keyCodeName(key);
}

TEST(InputScript, ReadsTheRemoteKeys) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.parse("key right\nkey left\nkey enter\nkey back\n", "s.txt", &error)) << error;
  const auto& c = script.getCommands();
  ASSERT_EQ(c.size(), 4u);
  // The three remote keys share one command and differ only in its text, while back becomes
  // KeyBack.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(c[i].op, ScriptCommand::Op::RemoteKey) << i;
  EXPECT_EQ(c[0].text, "right");
  EXPECT_EQ(c[1].text, "left");
  EXPECT_EQ(c[2].text, "enter");
  EXPECT_EQ(c[3].op, ScriptCommand::Op::KeyBack);
}

TEST(InputScript, ReadsEveryCommand) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.parse(R"(# a comment line
wait 0.5
tap 10 20
down 1 2 1   # finger 1
move 3 4 1
up 5 6 1
hold 7 8 1.5
drag 0 0 100 50 0.25
key back
text "Anna \"Ann\" K."
shot start.png
until scene Clay 5
until event AUDIO_FINISH LIPS
until event OPEN_CHAR 3
until event SCORE 7 2
quit
)",
                           "s.txt", &error))
      << error;
  const auto& c = script.getCommands();
  ASSERT_EQ(c.size(), 15u);
  using Op = ScriptCommand::Op;
  EXPECT_EQ(c[0].op, Op::Wait);
  EXPECT_DOUBLE_EQ(c[0].seconds, 0.5);
  EXPECT_EQ(c[0].line, 2);
  EXPECT_EQ(c[1].op, Op::Tap);
  EXPECT_EQ(c[1].from, engine::Vec2(10, 20));
  // The tap names no finger, so it gets 0.
  EXPECT_EQ(c[1].finger, 0);
  EXPECT_EQ(c[2].op, Op::Down);
  EXPECT_EQ(c[2].finger, 1);
  EXPECT_EQ(c[5].op, Op::Hold);
  EXPECT_DOUBLE_EQ(c[5].seconds, 1.5);
  EXPECT_EQ(c[6].op, Op::Drag);
  EXPECT_EQ(c[6].to, engine::Vec2(100, 50));
  EXPECT_EQ(c[7].op, Op::KeyBack);
  EXPECT_EQ(c[8].text, "Anna \"Ann\" K.");
  EXPECT_EQ(c[9].text, "start.png");
  EXPECT_EQ(c[10].op, Op::UntilScene);
  EXPECT_EQ(c[10].text, "Clay");
  EXPECT_DOUBLE_EQ(c[10].seconds, 5);
  EXPECT_EQ(c[11].payload, "LIPS");
  // LIPS is not a number, so it is the payload, and the default timeout applies.
  EXPECT_DOUBLE_EQ(c[11].seconds, InputScript::DEFAULT_UNTIL_TIMEOUT);
  EXPECT_FALSE(c[12].hasPayload) << "a lone number after the name is the timeout";
  EXPECT_DOUBLE_EQ(c[12].seconds, 3);
  // With two words after the name, the first is the payload even when it is a number: payload 7,
  // then a timeout of 2.
  EXPECT_EQ(c[13].payload, "7");
  EXPECT_DOUBLE_EQ(c[13].seconds, 2);
  EXPECT_EQ(c[14].op, Op::Quit);
}

// Here error is the whole message, compared letter for letter, unlike the fragment in BadLine.
struct BadScript {
  const char* source;
  const char* error;
};

class InputScriptRejects : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptRejects, NamingFileAndLine) {
  InputScript script;
  std::string error;
  EXPECT_FALSE(script.parse(GetParam().source, "s.txt", &error));
  EXPECT_EQ(error, GetParam().error);
  // A failed parse leaves no commands behind, so a script with a bad line cannot be run in part.
  EXPECT_TRUE(script.getCommands().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptRejects,
    ::testing::Values(
        BadScript{"jump 1 2", "s.txt:1: unknown command 'jump'"},
        BadScript{"wait\n", "s.txt:1: wait wants SECONDS"},
        BadScript{"\n\ntap 1", "s.txt:3: tap wants X Y"},
        BadScript{"down 1 2 x", "s.txt:1: down wants X Y [ID] with ID 0 to 9"},
        // Finite as a double, infinite as the float of a point.
        BadScript{"up 4 3.7e55", "s.txt:1: up wants X Y [ID] with ID 0 to 9"},
        BadScript{"drag 0 0 -1e39 0 1", "s.txt:1: drag wants X1 Y1 X2 Y2 SECONDS"},
        BadScript{"key home", "s.txt:1: key wants 'back', 'left', 'right' or 'enter'"},
        BadScript{"text hello", "s.txt:1: text wants one \"quoted\" text"},
        BadScript{"text \"open", "s.txt:1: unclosed quote"},
        BadScript{"shot ../x.png", "s.txt:1: shot wants a file NAME.png (no folders)"},
        BadScript{"until scene", "s.txt:1: until wants 'scene NAME' or 'event NAME'"},
        BadScript{"until scene A -1", "s.txt:1: until scene: TIMEOUT must be a positive number"},
        BadScript{"until event A b c d", "s.txt:1: until event wants NAME [PAYLOAD] [TIMEOUT]"},
        BadScript{"quit now", "s.txt:1: quit takes nothing"}));

}  // namespace
