// The device's resource-pack installer (plain Java, run in the tests' JVM) against packs served
// over loopback HTTP: the packs the build bakes, installed whole with progress, and every way a
// download or an archive can go wrong, leaving nothing behind in the packs folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "jvm.h"

namespace {

using jni_test::env;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// Each test works in its own folder under the system's temporary directory: served/ is the
// server's root and packs/ the installer's target. SetUp creates only served/, so packs/ may be
// missing until an install runs.
class PackInstallerTest : public jni_test::JniTest {
 protected:
  void SetUp() override {
    JniTest::SetUp();
    // The strings made for the calls below live until the frame is popped.
    ASSERT_EQ(env()->PushLocalFrame(256), 0);
    // The process id and test name keep test processes running at the same time out of each
    // other's folders.
    base = fs::temp_directory_path() /
           ("glebnik-packs-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(base / "served");
    serve(base / "served");
  }
  void TearDown() override {
    // The server stops before the folder it serves is removed.
    call("stop", "()V");
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing out of TearDown.
    fs::remove_all(base, ignored);
    // Frees the local references made since the push in SetUp, among them the strings from text()
    // that no caller deletes; nullptr means none is carried out of the frame.
    env()->PopLocalFrame(nullptr);
    JniTest::TearDown();
  }

  jstring text(const std::string& s) { return env()->NewStringUTF(s.c_str()); }
  // Stopping first lets a test replace the server that SetUp started. SetUp itself comes through
  // here before anything has been started, so Java's stop has to accept that too.
  void serve(const fs::path& dir) {
    call("stop", "()V");
    url = callString("start", "(Ljava/lang/String;)Ljava/lang/String;", text(dir.string()));
  }

  // Static methods of com.glebnik.game.PackServer; a Java exception fails the test.
  jclass server() { return env()->FindClass("com/glebnik/game/PackServer"); }
  // The arguments go to JNI as a va_list, so their types must match the signature exactly; nothing
  // checks them.
  void call(const char* method, const char* signature, ...) {
    jclass cls = server();
    va_list args;
    va_start(args, signature);
    env()->CallStaticVoidMethodV(cls, env()->GetStaticMethodID(cls, method, signature), args);
    va_end(args);
    if (env()->ExceptionCheck()) {
      env()->ExceptionDescribe();
      // Most JNI calls are not allowed while an exception is pending, so it is cleared here, and
      // the non-fatal failure lets the test go on to its cleanup.
      env()->ExceptionClear();
      ADD_FAILURE() << method << " threw";
    }
    env()->DeleteLocalRef(cls);
  }
  std::string callString(const char* method, const char* signature, ...) {
    jclass cls = server();
    va_list args;
    va_start(args, signature);
    auto result = static_cast<jstring>(env()->CallStaticObjectMethodV(
        cls, env()->GetStaticMethodID(cls, method, signature), args));
    va_end(args);
    if (env()->ExceptionCheck()) {
      env()->ExceptionDescribe();
      env()->ExceptionClear();
      ADD_FAILURE() << method << " threw";
    }
    std::string s = jni_test::utf8(result);
    if (result) env()->DeleteLocalRef(result);
    env()->DeleteLocalRef(cls);
    return s;
  }

  // As the tests write them, "a.txt=text" is a file, a trailing slash a folder, a leading "!" an
  // entry with a corrupt header and "@" a link. A keepBytes of -1 keeps the whole archive; other
  // values cut it to that many bytes.
  void makePack(const std::string& name, const std::vector<std::string>& entries,
                bool wrongHash = false, int keepBytes = -1) {
    jclass stringClass = env()->FindClass("java/lang/String");
    jobjectArray array =
        env()->NewObjectArray(static_cast<jsize>(entries.size()), stringClass, nullptr);
    for (size_t i = 0; i < entries.size(); ++i) {
      // Each element's reference is dropped at once, since the array holds its own and a long list
      // would otherwise fill the frame.
      jstring entry = text(entries[i]);
      env()->SetObjectArrayElement(array, static_cast<jsize>(i), entry);
      env()->DeleteLocalRef(entry);
    }
    call("makePack", "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;ZI)V",
         text((base / "served").string()), text(name), array, static_cast<jboolean>(wrongHash),
         static_cast<jint>(keepBytes));
    env()->DeleteLocalRef(array);
    env()->DeleteLocalRef(stringClass);
  }

  // The result line and the progress values.
  std::pair<std::string, std::vector<float>> install(const std::string& pack,
                                                     const std::string& from = "") {
    // The Java side answers with one string: the result, then one progress value per line. "ok
    // /p/FR\n0.5\n1.0" becomes {"ok /p/FR", {0.5, 1.0}}. The from argument is appended to the
    // server's address, so "cut/" asks for the packs under that path.
    std::istringstream lines(callString(
        "install", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
        text(url + from), text((base / "packs").string()), text(pack)));
    std::string result;
    std::getline(lines, result);
    std::vector<float> progress;
    for (std::string line; std::getline(lines, line);)
      progress.push_back(std::stof(line));
    return {result, progress};
  }

  // Lists direct children only, dot-files included, in no fixed order. A missing folder counts as
  // empty, so a refusal before packs/ is created passes the same check as a cleaned-up failure.
  std::vector<std::string> packsFolder() {
    std::vector<std::string> names;
    if (!fs::exists(base / "packs")) return names;
    for (const auto& entry : fs::directory_iterator(base / "packs"))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // A file that cannot be opened reads as "", the same as an empty one.
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path base;
  std::string url;
};

// The build's own French pack, as the game's baker wrote it, served as the pack address would.
TEST_F(PackInstallerTest, ABakedPackIsDownloadedCheckedAndUnpackedWithProgressToTheEnd) {
  const fs::path baked = fs::path(GLEBNIK_BAKED_ASSETS);
  ASSERT_TRUE(fs::exists(baked / "Packs/Packs.xml")) << "the build bakes the packs";
  serve(baked / "Packs");
  const auto [result, progress] = install("FR");
  EXPECT_EQ(result, "ok " + (base / "packs" / "FR").string());
  EXPECT_THAT(packsFolder(), ElementsAre("FR")) << "no temporary file or folder left";
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(base / "packs/FR")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const fs::path relative = fs::relative(entry.path(), base / "packs/FR");
    // Entries in a pack carry paths relative to the baked assets' root, so each unpacked file has
    // its source at the same relative path there.
    ASSERT_EQ(read(entry.path()), read(baked / relative)) << relative;
  }
  // Without a minimum count, an empty folder would pass the comparison loop unnoticed.
  EXPECT_GT(files, 10u);
  ASSERT_GT(progress.size(), 2u) << "a pack of megabytes reports as it arrives";
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(callString("installed", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                       text((base / "packs").string()), text("FR")),
            (base / "packs" / "FR").string());
}

TEST_F(PackInstallerTest, FoldersAndLongNamesUnpackAsListed) {
  // The path has 3 + 120 + 1 + 90 + 4 = 218 characters, more than the 100-byte name field of a tar
  // header, so the installer must put it together from more than that field.
  const std::string longName = "KR/" + std::string(120, 'n') + "/" + std::string(90, 'f') + ".txt";
  makePack("KR", {"KR/", "KR/sub/", "KR/a.txt=alpha", longName + "=deep", "KR/empty.txt="});
  const auto [result, progress] = install("KR");
  EXPECT_EQ(result, "ok " + (base / "packs" / "KR").string());
  // The first KR is the folder the pack is installed into, the second comes from the entry's own
  // path.
  EXPECT_EQ(read(base / "packs/KR/KR/a.txt"), "alpha");
  EXPECT_EQ(read(base / "packs/KR" / longName), "deep");
  EXPECT_TRUE(fs::is_directory(base / "packs/KR/KR/sub"));
  // file_size throws when the file is missing, whereas read() could not tell a missing file from
  // an empty one.
  EXPECT_EQ(fs::file_size(base / "packs/KR/KR/empty.txt"), 0u);
}

TEST_F(PackInstallerTest, AFailedInstallLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    bool wrongHash;
    int keepBytes;
    const char* from;
    const char* failure;
  };
  // Tar headers take 512 bytes and contents are padded to a multiple of 512. Keeping 1024 bytes
  // therefore ends right after a.txt, between two entries, while 1500 ends 988 bytes into the 3000
  // of the file. Several cases put a good entry ahead of the bad one, so there can be something to
  // clean up when the failure comes.
  const std::vector<Case> cases = {
      {"wrong hash", {"a.txt=a"}, true, -1, "", "has a wrong size or hash"},
      {"archive cut before its end", {"a.txt=aaaa", "b.txt=b"}, false, 1024, "", "cut short"},
      {"archive cut inside a file",
       {"a.txt=" + std::string(3000, 'a')},
       false,
       1500,
       "",
       "cut short"},
      {"corrupt header", {"ok.txt=fine", "!bad.txt=bad"}, false, -1, "", "corrupt archive header"},
      {"a link", {"ok.txt=fine", "@link"}, false, -1, "", "entry of a kind a pack never holds"},
      {"path outside the pack",
       {"ok.txt=fine", "../escaped.txt=evil"},
       false,
       -1,
       "",
       "entry outside the pack: ../escaped.txt"},
      {"absolute path", {"/tmp/glebnik-escaped.txt=evil"}, false, -1, "", "entry outside the pack"},
      {"download cut short", {"big.txt=" + std::string(200000, 'x')}, false, -1, "cut/", "KR.tar"},
      {"no such pack", {}, false, -1, "", "HTTP 404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without entries makes neither archive nor index, which leaves the server nothing to
    // find.
    if (!c.entries.empty()) makePack("KR", c.entries, c.wrongHash, c.keepBytes);
    const auto [result, progress] = install("KR", c.from);
    EXPECT_THAT(result, StartsWith("failed "));
    EXPECT_THAT(result, HasSubstr(c.failure));
    EXPECT_THAT(packsFolder(), IsEmpty()) << "nothing half-unpacked";
    EXPECT_FALSE(fs::exists(base / "packs/escaped.txt"));
    EXPECT_FALSE(fs::exists("/tmp/glebnik-escaped.txt"));
    EXPECT_EQ(callString("installed", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                         text((base / "packs").string()), text("KR")),
              "null");
    std::error_code ignored;
    // Archive and index both go, or the last case would find the previous one's pack instead of a
    // 404.
    fs::remove(base / "served/KR.tar", ignored);
    fs::remove(base / "served/Packs.xml", ignored);
  }
}

TEST_F(PackInstallerTest, WhatAKilledInstallLeftIsClearedByTheNextInstall) {
  fs::create_directories(base / "packs/.IT.partial-123/IT");
  std::ofstream(base / "packs/.IT.partial-123/IT/half.wav") << "RI";
  std::ofstream(base / "packs/.IT.download-456.tar") << "PK";
  std::ofstream(base / "packs/.DE.download-789.tar") << "PK";  // another pack's: left alone
  makePack("IT", {"IT/whole.wav=RIFF"});
  const auto [result, progress] = install("IT");
  EXPECT_EQ(result, "ok " + (base / "packs" / "IT").string());
  EXPECT_THAT(packsFolder(), ::testing::UnorderedElementsAre("IT", ".DE.download-789.tar"));
  // This would exist if the install had reused the leftover folder instead of starting afresh.
  EXPECT_FALSE(fs::exists(base / "packs/IT/IT/half.wav"));
}

TEST_F(PackInstallerTest, APackTheIndexDoesNotListOrListsBadlyIsRefused) {
  makePack("DE", {"DE/a.txt=a"});
  auto [result, progress] = install("KR");
  EXPECT_EQ(result, "failed Packs.xml has no pack KR");
  // Opening the stream truncates the index that makePack wrote, and the temporary stream closes at
  // the end of the statement, so the new text is on disk before install() asks for it.
  std::ofstream(base / "served/Packs.xml")
      << R"(<Packs><Pack name="KR" file="../../etc/passwd" size="10" sha256="00"/></Packs>)";
  std::tie(result, progress) = install("KR");
  EXPECT_EQ(result, "failed Packs.xml lists pack KR badly");
  // The entity points at a local file; the index has to be rejected as a whole, not read with that
  // file's text in it.
  std::ofstream(base / "served/Packs.xml")
      << R"(<!DOCTYPE Packs [<!ENTITY x SYSTEM "file:///etc/hostname">]><Packs>&x;</Packs>)";
  std::tie(result, progress) = install("KR");
  EXPECT_THAT(result, StartsWith("failed Packs.xml is not readable"));
  EXPECT_THAT(packsFolder(), IsEmpty());
}

// Joined to the packs folder, "../FR" would land beside it, "FR/x" inside another pack, and "" or
// "." on the folder itself.
TEST_F(PackInstallerTest, APackNameThatCouldNameAnotherFolderIsRefused) {
  for (const char* name : {"../FR", "FR/x", "", "."}) {
    SCOPED_TRACE(name);
    const auto [result, progress] = install(name);
    EXPECT_THAT(result, StartsWith("failed bad pack name"));
    EXPECT_THAT(packsFolder(), IsEmpty());
  }
}

}  // namespace
