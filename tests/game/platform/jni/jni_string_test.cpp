// The two string conversions between Java and the game: Java to the game keeps the low byte of
// each UTF-16 unit (keys are ASCII), the game to Java keeps every character of UTF-8 text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jvm.h"
#include "platform/android/android_helper.h"

namespace {

using jni_test::env;

class JniStringTest : public jni_test::JniTest {};

TEST_F(JniStringTest, JavaToGameKeepsTheLowByteOfEachUnit) {
  struct Case {
    const char* name;
    std::u16string java;
    std::string game;
  };
  // For a pair the two units are cut separately: U+1F994 is D83E DD94 in UTF-16, which leaves 3E
  // 94. The explicit length in std::string keeps an embedded NUL from ending the expected text
  // early.
  const std::vector<Case> cases = {
      {"ASCII key", u"PHOTOSHARE_NAME", "PHOTOSHARE_NAME"},
      {"empty", u"", ""},
      {"Latin-1", u"Zo\u00eb", "Zo\xeb"},
      {"beyond Latin-1", u"\u20ac\u0416", "\xac\x16"},
      {"a surrogate pair gives two bytes", u"\U0001F994", std::string("\x3e\x94", 2)},
      {"an embedded NUL stays", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jstring java = jni_test::newString(c.java);
    EXPECT_EQ(AndroidHelper::jstring2string(env(), java), c.game);
    env()->DeleteLocalRef(java);
  }
  // A null reference is accepted and gives the empty string, the same answer as an empty Java
  // string.
  EXPECT_EQ(AndroidHelper::jstring2string(env(), nullptr), "");
}

TEST_F(JniStringTest, GameToJavaKeepsEveryCharacter) {
  struct Case {
    const char* name;
    std::string game;
    std::u16string java;
  };
  // A byte that cannot start a sequence and a sequence cut off by the end of the text each become
  // one U+FFFD. The literal is split after \xff because the b would otherwise be read as another
  // hex digit.
  const std::vector<Case> cases = {
      {"ASCII", "Settings", u"Settings"},
      {"empty", "", u""},
      {"two-byte", "Grüße, Réglages", u"Grüße, Réglages"},
      {"three-byte", "設定 설정 ☺", u"設定 설정 ☺"},
      {"four-byte becomes a surrogate pair", "🦔!", u"\U0001F994!"},
      {"an embedded NUL stays", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"bytes that are not UTF-8",
       "a\xff"
       "b\xc3",
       u"a\uFFFDb\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jstring java = AndroidHelper::string2jstring(env(), c.game);
    ASSERT_NE(java, nullptr);
    // The length counts UTF-16 units, not characters: the hedgehog with its exclamation mark gives
    // 3.
    const jsize n = env()->GetStringLength(java);
    std::u16string got(static_cast<size_t>(n), u'\0');
    env()->GetStringRegion(java, 0, n, reinterpret_cast<jchar*>(got.data()));
    EXPECT_EQ(got, c.java);
    env()->DeleteLocalRef(java);
  }
}

}  // namespace
