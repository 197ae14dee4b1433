// The natives of GameJniInterface, called by Java threads of a real JVM: what they copy, the
// custom events they cause on the engine thread, the gate outcome, the string lookup and the
// search path, each as the Java side meets it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "game_fixture.h"
#include "platform/photo_data.h"

namespace {

using jni_test::env;
using jni_test::harness;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// Records what the four custom events bring, so that a test can call a native from Java, look at
// the lists, run a frame and look again. The lists grow for the whole test unless it clears them.
class NativeCallbacksTest : public jni_test::GameJniTest {
 protected:
  void SetUp() override {
    // Has to come first: it replaces the director, and the listeners must be added to the
    // dispatcher of the new one.
    GameJniTest::SetUp();
    auto& events = director->getEventDispatcher();
    events.addCustomEventListener("DID_TAKE_PHOTO", [this](engine::EventCustom* e) {
      // The listener owns the PhotoData it receives. The bytes are copied into photos, then the
      // unique_ptr deletes the object when the listener returns.
      std::unique_ptr<PhotoData> photo(static_cast<PhotoData*>(e->getUserData()));
      photos.emplace_back(photo->buffer, photo->buffer + photo->length);
      // The &= makes a single event on a wrong thread stick: later events on the right thread
      // cannot turn the flag back to true.
      onEngineThread &= std::this_thread::get_id() == engineThread;
    });
    events.addCustomEventListener("ANDROID_ODR_PROGRESS", [this](engine::EventCustom* e) {
      progress.push_back(*static_cast<float*>(e->getUserData()));
      onEngineThread &= std::this_thread::get_id() == engineThread;
    });
    events.addCustomEventListener("ANDROID_ODR_STATUS", [this](engine::EventCustom* e) {
      statuses.push_back(*static_cast<int*>(e->getUserData()));
      onEngineThread &= std::this_thread::get_id() == engineThread;
    });
    events.addCustomEventListener("EXTERNAL_RES_MOUNTED", [this](engine::EventCustom* e) {
      // An event with user data adds 100, so it cannot hide in the count: eight events give 8 only
      // if none of them carried data.
      mounted += e->getUserData() == nullptr ? 1 : 100;
      onEngineThread &= std::this_thread::get_id() == engineThread;
    });
  }

  // Calls JniHarness.photo(bytes, length) with a Java array of `held` bytes 1, 2, 3...
  // (or null when held < 0).
  void photoFromJava(int held, int length) {
    jbyteArray array = nullptr;
    if (held >= 0) {
      array = env()->NewByteArray(held);
      std::vector<jbyte> bytes(static_cast<size_t>(held));
      for (int i = 0; i < held; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<jbyte>(i + 1);
      env()->SetByteArrayRegion(array, 0, held, bytes.data());
    }
    // The length is passed apart from the array's real size, which lets a test claim more bytes
    // than there are, or a negative number.
    harness("photo", "([BI)V", array, static_cast<jint>(length));
    if (array) env()->DeleteLocalRef(array);
  }

  // Taken while the fixture is constructed, on the thread that later calls frames().
  const std::thread::id engineThread = std::this_thread::get_id();
  bool onEngineThread = true;
  std::vector<std::vector<unsigned char>> photos;
  std::vector<float> progress;
  std::vector<int> statuses;
  int mounted = 0;
};

TEST_F(NativeCallbacksTest, CallbacksFromJavaThreadsArriveAsEventsOnTheEngineThread) {
  constexpr int kThreads = 8;
  harness("callbacksFromThreads", "(I)V", static_cast<jint>(kThreads));
  EXPECT_THAT(photos, IsEmpty()) << "nothing is dispatched on a Java thread";
  EXPECT_THAT(statuses, IsEmpty());

  frames(1);
  std::vector<std::vector<unsigned char>> expectedPhotos;
  std::vector<float> expectedProgress;
  std::vector<int> expectedStatuses;
  // Thread t sends 3 + t bytes starting at t * 16, so thread 2 gives 32 to 36. The longest run is
  // 10 bytes, less than the step of 16, so no value belongs to two threads and a mixed-up buffer
  // would show.
  for (int t = 0; t < kThreads; ++t) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 3 + t; ++i)  // the array held one byte more than the length given
      bytes.push_back(static_cast<unsigned char>(t * 16 + i));
    expectedPhotos.push_back(bytes);
    expectedProgress.push_back(static_cast<float>(t) / 10.0f);
    expectedStatuses.push_back(t % 3);
  }
  // The threads finish in no fixed order, so these lists are compared without regard to it.
  EXPECT_THAT(photos, UnorderedElementsAreArray(expectedPhotos))
      << "the bytes as Java gave them, copied before Java overwrote them";
  EXPECT_THAT(progress, UnorderedElementsAreArray(expectedProgress));
  EXPECT_THAT(statuses, UnorderedElementsAreArray(expectedStatuses));
  EXPECT_EQ(mounted, kThreads) << "one EXTERNAL_RES_MOUNTED each, without user data";
  EXPECT_TRUE(onEngineThread);

  // A second frame with no new calls from Java must deliver nothing more.
  frames(1);
  EXPECT_EQ(photos.size(), static_cast<size_t>(kThreads)) << "each event once";
}

TEST_F(NativeCallbacksTest, APhotoIsTheFirstLengthBytesOrNothingWithOneLine) {
  struct Case {
    const char* name;
    int held;  // -1: a null array
    int length;
    std::vector<std::vector<unsigned char>> posted;
    const char* said;
  };
  // A length is accepted from 0 up to the size of the array, and a null array counts as size 0. In
  // the posted column {{}} means one photo without bytes, while {} means that no photo arrived.
  const std::vector<Case> cases = {
      {"whole array", 3, 3, {{1, 2, 3}}, ""},
      {"shorter length", 5, 2, {{1, 2}}, ""},
      {"zero bytes still posts a photo", 3, 0, {{}}, ""},
      {"a null array of zero bytes", -1, 0, {{}}, ""},
      {"length beyond the array",
       3,
       4,
       {},
       "JNI: handleAndroidPhoto: 4 bytes asked of an array of 3; dropped\n"},
      {"negative length",
       3,
       -1,
       {},
       "JNI: handleAndroidPhoto: -1 bytes asked of an array of 3; dropped\n"},
      {"a null array with a length",
       -1,
       2,
       {},
       "JNI: handleAndroidPhoto: 2 bytes asked of an array of 0; dropped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list would otherwise still hold the photos of earlier cases.
    photos.clear();
    ::testing::internal::CaptureStderr();
    photoFromJava(c.held, c.length);
    frames(1);
    // Compared whole, so an accepted photo must print nothing and a refused one exactly its line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    EXPECT_THAT(photos, ElementsAreArray(c.posted));
  }
}

// ---- the parental gate, answered by Java ----

class JavaGateTest : public NativeCallbacksTest {
 protected:
  // An action that counts its runs and whose destruction shows through `alive`.
  std::function<void()> action(int& runs, std::weak_ptr<int>& alive) {
    // After this function returns, only copies of the lambda hold the token, so the weak pointer
    // expires when the last copy is destroyed. The action keeps a reference to runs, which must
    // therefore outlive it.
    auto token = std::make_shared<int>(0);
    alive = token;
    return [&runs, token, this] {
      ++runs;
      onEngineThread &= std::this_thread::get_id() == engineThread;
    };
  }
  void outcome(bool passed) { harness("gateOutcome", "(Z)V", static_cast<jboolean>(passed)); }
};

TEST_F(JavaGateTest, APassedGateRunsTheActionOnceOnTheEngineThread) {
  int runs = 0;
  std::weak_ptr<int> alive;
  PlatformBridge::showParentControl(action(runs, alive));
  EXPECT_THAT(jni_test::takeCalls(), ElementsAre(R"(showParentControl(null, "EN") on main)"));

  outcome(true);
  // The harness call has already returned here, so a count of 0 shows that the outcome waits for
  // the next frame.
  EXPECT_EQ(runs, 0) << "not on the Java thread";
  frames(1);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(onEngineThread);
  EXPECT_TRUE(alive.expired()) << "the store is emptied after the run";

  outcome(true);  // a second outcome finds nothing waiting
  frames(1);
  EXPECT_EQ(runs, 1);
}

TEST_F(JavaGateTest, AFailedGateNeverRunsTheActionNotEvenAfterALaterPass) {
  int runs = 0;
  std::weak_ptr<int> alive;
  PlatformBridge::showParentControl(action(runs, alive));
  outcome(false);
  frames(1);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(alive.expired());
  // If the failed outcome had left the action stored, this pass would run it.
  outcome(true);
  frames(1);
  EXPECT_EQ(runs, 0);
}

TEST_F(JavaGateTest, ASecondGateDestroysTheFirstActionUnrun) {
  int firstRuns = 0;
  int secondRuns = 0;
  std::weak_ptr<int> first;
  std::weak_ptr<int> second;
  PlatformBridge::showParentControl(action(firstRuns, first));
  PlatformBridge::showParentControl(action(secondRuns, second));
  // Checked before an outcome arrives: storing the second action is what destroys the first, not
  // the answer to the gate.
  EXPECT_TRUE(first.expired());
  EXPECT_FALSE(second.expired());
  outcome(true);
  frames(1);
  EXPECT_EQ(firstRuns, 0);
  EXPECT_EQ(secondRuns, 1);
}

TEST_F(JavaGateTest, TheUrlFormLeavesTheStoredActionAlone) {
  int runs = 0;
  std::weak_ptr<int> alive;
  PlatformBridge::showParentControl(action(runs, alive));
  PlatformBridge::showParentControl(std::string("https://example.org/apps"));
  // The calls were not taken in between, so both appear here in order. The form with an action
  // passes null in place of the address.
  EXPECT_THAT(jni_test::takeCalls(),
              ElementsAre(R"(showParentControl(null, "EN") on main)",
                          R"(showParentControl("https://example.org/apps", "EN") on main)"));
  EXPECT_FALSE(alive.expired());
  outcome(true);
  frames(1);
  EXPECT_EQ(runs, 1);
}

// ---- answers on the caller's thread ----

const char* kTable = R"(<LocalizableString>
  <SETTINGS><EN string="Settings"/><FR string="Réglages"/></SETTINGS>
  <GATE_QUESTION><EN string="How much is {A} times {B}?"/><FR string="Combien font {A} fois {B} ?"/></GATE_QUESTION>
</LocalizableString>)";

class JavaStringLookupTest : public NativeCallbacksTest {
 protected:
  // A null answer would come back as "<null>", so a test that expects "" also shows that Java
  // received a real, empty string.
  std::string lookUp(const char* key) {
    jstring javaKey = key ? env()->NewStringUTF(key) : nullptr;
    auto answer = static_cast<jstring>(
        jni_test::harnessObject("lookUp", "(Ljava/lang/String;)Ljava/lang/String;", javaKey));
    std::string text = jni_test::utf8(answer);
    if (answer) env()->DeleteLocalRef(answer);
    if (javaKey) env()->DeleteLocalRef(javaKey);
    return text;
  }
};

TEST_F(JavaStringLookupTest, JavaGetsTheTextInTheCurrentLanguageOrTheKey) {
  // Written before the first lookup, because the table is made on first use and SetUp has reset
  // it.
  write("Localizable.xml", kTable);
  Parameters::getInstance()->setLanguage("FR", false);
  EXPECT_EQ(lookUp("SETTINGS"), "Réglages");
  EXPECT_EQ(lookUp("GATE_QUESTION"), "Combien font {A} fois {B} ?");
  EXPECT_EQ(lookUp("NO_SUCH_KEY"), "NO_SUCH_KEY");
  EXPECT_EQ(lookUp("not a key"), "not a key");
  EXPECT_EQ(lookUp(nullptr), "");
  // A change of language must show in the very next lookup.
  Parameters::getInstance()->setLanguage("EN", false);
  EXPECT_EQ(lookUp("SETTINGS"), "Settings");
}

// Eight Java threads and the game's thread make the very first lookups together, released at
// one barrier: each must get the whole answer, from the one table made.
TEST_F(JavaStringLookupTest, LookupsRacingTheFirstUseOfTheTableAllGetTheText) {
  std::string table = "<LocalizableString>\n";
  for (int i = 0; i < 60000; ++i)  // big enough that making it takes milliseconds
    table += "<KEY_" + std::to_string(i) + "><EN string=\"x\"/></KEY_" + std::to_string(i) + ">\n";
  // SETTINGS stands last in the file, so a thread that saw a table only partly filled from the top
  // would miss it and get the key back instead of the text.
  table += R"(<SETTINGS><EN string="Settings"/><FR string="Réglages"/></SETTINGS>
</LocalizableString>)";
  write("Localizable.xml", table);
  Parameters::getInstance()->setLanguage("FR", false);
  // The race is real only while no table exists. If something had already made it, the test would
  // pass without trying anything, so it stops here.
  ASSERT_EQ(LocalizableString::instance.load(), nullptr);

  jstring key = env()->NewStringUTF("SETTINGS");
  harness("prepareRace", "(Ljava/lang/String;I)V", key, 8);
  env()->DeleteLocalRef(key);
  std::string gameAnswer;
  // A JNIEnv may not be used on another thread but a JavaVM may, so the new thread gets the VM and
  // attaches itself.
  JavaVM* vm = nullptr;
  env()->GetJavaVM(&vm);
  std::thread game([&] {
    JNIEnv* threadEnv = nullptr;
    ASSERT_EQ(vm->AttachCurrentThread(reinterpret_cast<void**>(&threadEnv), nullptr), JNI_OK);
    // On a native thread with no Java caller, FindClass uses the system class loader, which covers
    // the test class path.
    jclass cls = threadEnv->FindClass("com/glebnik/game/JniHarness");
    threadEnv->CallStaticVoidMethod(cls, threadEnv->GetStaticMethodID(cls, "joinRace", "()V"));
    gameAnswer = LocalizableString::get("SETTINGS");
    // Repeats the lookup to see that the answer stays the same. One that differs leaves "changed"
    // in gameAnswer, which then fails the comparison after the join.
    for (int i = 0; i < 50; ++i)
      if (LocalizableString::get("SETTINGS") != gameAnswer) gameAnswer = "changed";
    threadEnv->DeleteLocalRef(cls);
    // An attached native thread has to detach before it ends.
    vm->DetachCurrentThread();
  });
  // gameAnswer is a plain string written by the other thread, so it may be read only after the
  // join.
  game.join();
  auto answers =
      static_cast<jobjectArray>(jni_test::harnessObject("raceAnswers", "()[Ljava/lang/String;"));
  ASSERT_NE(answers, nullptr);
  EXPECT_EQ(gameAnswer, "Réglages");
  // Must equal the thread count given to prepareRace.
  ASSERT_EQ(env()->GetArrayLength(answers), 8);
  for (jsize i = 0; i < env()->GetArrayLength(answers); ++i) {
    auto answer = static_cast<jstring>(env()->GetObjectArrayElement(answers, i));
    EXPECT_EQ(jni_test::utf8(answer), "Réglages") << "thread " << i;
    env()->DeleteLocalRef(answer);
  }
  env()->DeleteLocalRef(answers);
}

class JavaResourcePathTest : public NativeCallbacksTest {
 protected:
  void addFromJava(const std::vector<const char*>& paths) {
    jclass stringClass = env()->FindClass("java/lang/String");
    jobjectArray array =
        env()->NewObjectArray(static_cast<jsize>(paths.size()), stringClass, nullptr);
    for (size_t i = 0; i < paths.size(); ++i) {
      // A null path stays a null element of the array, so the native meets it as Java could send
      // it.
      jstring path = paths[i] ? env()->NewStringUTF(paths[i]) : nullptr;
      env()->SetObjectArrayElement(array, static_cast<jsize>(i), path);
      if (path) env()->DeleteLocalRef(path);
    }
    harness("addPaths", "([Ljava/lang/String;)V", array);
    env()->DeleteLocalRef(array);
    env()->DeleteLocalRef(stringClass);
  }
};

TEST_F(JavaResourcePathTest, PathsFromJavaGoLastInCallOrderAndAreUsedAtOnce) {
  const std::string first = (folder / "obb").string();
  // The space and the Cyrillic letters check that a path survives the way through Java.
  // NewStringUTF expects modified UTF-8, which is the same as UTF-8 for these letters.
  const std::string second = (folder / "Ёжик pack").string();
  write("obb/only-in-obb.txt", "obb");
  write("Ёжик pack/Localizable.xml", "<LocalizableString/>");
  write("Localizable.xml", kTable);  // the application's own copy wins over the pack's

  addFromJava({first.c_str(), second.c_str()});
  EXPECT_THAT(files.getSearchPaths(), ElementsAre(folder.string(), first, second));
  // Found right after the call with no frame run between, so the new folders take effect
  // immediately.
  EXPECT_EQ(files.fullPathForFilename("only-in-obb.txt"), first + "/only-in-obb.txt");
  EXPECT_EQ(files.fullPathForFilename("Localizable.xml"), folder.string() + "/Localizable.xml");
}

TEST_F(JavaResourcePathTest, APathThatIsNoFolderIsRefusedWithOneLine) {
  write("a-file.txt", "not a folder");
  const std::string file = (folder / "a-file.txt").string();
  const std::string absent = (folder / "absent").string();
  struct Case {
    const char* name;
    const char* path;
    std::string said;
  };
  // A null element is reported like an empty path, with the same text between the quotes.
  const std::vector<Case> cases = {
      {"absent", absent.c_str(), "\"" + absent + "\" is not a folder"},
      {"a file", file.c_str(), "\"" + file + "\" is not a folder"},
      {"relative", "obb", "\"obb\" is not a folder"},
      {"empty", "", "\"\" is not a folder"},
      {"null", nullptr, "\"\" is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStderr();
    addFromJava({c.path});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, HasSubstr(c.said));
    // Only part of the text is compared above, so counting line ends is what proves that a single
    // line was printed.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The list is back to the fixture's folder alone, so a refused path leaves nothing behind for
    // the next case.
    EXPECT_THAT(files.getSearchPaths(), ElementsAre(folder.string()));
  }
}

}  // namespace
