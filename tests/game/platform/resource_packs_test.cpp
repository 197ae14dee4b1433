// Resource packs: fetched from a local folder or a loopback HTTP server, checked against the
// shipped list, unpacked aside and swapped into place, and put on the search paths — or, when
// anything is wrong, nothing installed and status 1.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/game_options.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/file_utils.h"
#include "engine/loader/shared_module.h"
#include "engine/net/http_client.h"
#include "pack_server.h"
#include "platform/desktop/pack_archive.h"
#include "platform/desktop/resource_packs.h"
#include "platform/platform_bridge.h"
#include "platform_test.h"

namespace {

namespace fs = std::filesystem;

// One member of an archive made by tarOf. Only a regular file has its bytes written; a folder or
// link goes in with size 0. The defaults let a plain file be given as just a path and its bytes.
struct Entry {
  std::string path;
  std::string bytes;
  mode_t type = AE_IFREG;
  std::string linkTarget = "";
};

// A ustar archive of the entries, as the baker writes them.
std::string tarOf(const std::vector<Entry>& entries) {
  std::string out;
  archive* writer = archive_write_new();
  archive_write_set_format_ustar(writer);
  // A last block of 1 byte means no padding up to the full block size, so the archive ends where
  // its own content does.
  archive_write_set_bytes_in_last_block(writer, 1);
  // The archive is built in memory. libarchive hands each block to the callback along with the
  // address of out, and takes the returned count as the bytes written. The lambda captures
  // nothing, since only then does it convert to a C function pointer.
  archive_write_open(
      writer, &out, nullptr,
      [](archive*, void* target, const void* data, size_t size) -> la_ssize_t {
        static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
        return static_cast<la_ssize_t>(size);
      },
      nullptr);
  for (const Entry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, 0644);
    if (!e.linkTarget.empty()) archive_entry_set_symlink(entry, e.linkTarget.c_str());
    archive_entry_set_size(entry, e.type == AE_IFREG ? static_cast<la_int64_t>(e.bytes.size()) : 0);
    archive_write_header(writer, entry);
    if (e.type == AE_IFREG) archive_write_data(writer, e.bytes.data(), e.bytes.size());
    archive_entry_free(entry);
  }
  // Closing writes out what is still buffered and the end of the archive, so out is complete only
  // after it.
  archive_write_close(writer);
  archive_write_free(writer);
  return out;
}

// The large file lies two folders deep and those folders have no entries of their own, so
// unpacking has to create them. Its 300000 bytes also make the archive long enough to arrive in
// several pieces.
const std::vector<Entry> kGoodPack = {
    {"XX/", "", AE_IFDIR, ""},
    {"XX/hello.txt", "bonjour", AE_IFREG, ""},
    {"XX/deep/er/narration.mp3", std::string(300000, 'n'), AE_IFREG, ""}};

class Packs : public platform_test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The packs are kept in a singleton, so what an earlier test loaded would otherwise still be
    // known here.
    ResourcePacks::getInstance().resetForTests();
    auto& events = director->getEventDispatcher();
    events.addCustomEventListener(
        "ANDROID_ODR_STATUS", [this](engine::EventCustom* e) { statuses.push_back(*e->getInt()); });
    events.addCustomEventListener("ANDROID_ODR_PROGRESS", [this](engine::EventCustom* e) {
      progress.push_back(*e->getFloat());
    });
  }
  void TearDown() override {
    // The packs are reset first, while the HTTP client, the folders and the director they work
    // with still exist. The address is cleared because the options outlive the test, and the next
    // load would go to a server that has stopped.
    ResourcePacks::getInstance().resetForTests();
    engine::HttpClient::destroyInstance();
    GameOptions::getInstance().packsUrl.clear();
    PlatformTest::TearDown();
  }

 public:  // for the table of broken packs below
  // Lists one pack "XX" of the given archive (its real size and hash unless told otherwise).
  void list(const std::string& archive, const std::string& sha = "") {
    // Goes into the test's own folder, which is searched before the baked assets, so this list
    // hides the shipped one. Size and hash describe the archive passed in, not what the server
    // will send; several broken packs below rest on that difference.
    dir.write("Packs/Packs.xml", "<Packs><Pack name=\"XX\" kind=\"lang\" file=\"XX.tar\" size=\"" +
                                     std::to_string(archive.size()) + "\" sha256=\"" +
                                     (sha.empty() ? PackArchive::sha256Hex(archive) : sha) +
                                     "\"/></Packs>");
  }
  // Loads XX and runs frames until its status arrives.
  int load() {
    // The count is remembered so that a second load in the same test waits for its own status. The
    // frames deliver the events and the sleep keeps the loop from spinning; a load that reports
    // nothing within 20 seconds gives -1.
    const size_t before = statuses.size();
    PlatformBridge::loadLang("XX");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (statuses.size() == before && std::chrono::steady_clock::now() < deadline) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The status is not returned at once: the work is waited for and two more frames run, so that
    // a late report is in the lists before a test reads them.
    ResourcePacks::getInstance().waitForTests();
    frames(2);
    return statuses.size() > before ? statuses.back() : -1;
  }
  std::string packsRoot() const {
    return engine::FileUtils::getInstance().getWritablePath() + "Packs";
  }
  // Everything under the writable folder's Packs, hidden entries included.
  std::vector<std::string> installed() const {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& e : fs::recursive_directory_iterator(packsRoot(), error))
      found.push_back(fs::relative(e.path(), packsRoot()).string());
    std::sort(found.begin(), found.end());
    return found;
  }
  bool onSearchPaths(const std::string& folder) const {
    for (const std::string& p : engine::FileUtils::getInstance().getSearchPaths())
      if (p == folder) return true;
    return false;
  }
  void expectNothingInstalled() {
    EXPECT_TRUE(installed().empty()) << "found " << (installed().empty() ? "" : installed()[0]);
    EXPECT_FALSE(onSearchPaths(ResourcePacks::folderOf("XX")));
  }

  std::vector<int> statuses;
  std::vector<float> progress;
};

TEST_F(Packs, FromTheLocalFolderItIsUnpackedAndFoundThroughTheSearchPaths) {
  const std::string archive = tarOf(kGoodPack);
  dir.write("Packs/XX.tar", archive);
  list(archive);
  // The statuses as these tests expect them: 2 for a pack just installed, 0 for one that was
  // already there and 1 for a failure.
  EXPECT_EQ(load(), 2);
  ASSERT_FALSE(progress.empty());
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  const std::string folder = ResourcePacks::folderOf("XX");
  EXPECT_EQ(testing_support::readFile(folder + "/XX/hello.txt"), "bonjour");
  EXPECT_EQ(fs::file_size(folder + "/XX/deep/er/narration.mp3"), 300000u);
  const std::vector<std::string> paths = engine::FileUtils::getInstance().getSearchPaths();
  EXPECT_EQ(paths.back(), folder) << "appended at the end";
  EXPECT_EQ(engine::FileUtils::getInstance().fullPathForFilename("XX/hello.txt"),
            folder + "/XX/hello.txt");
  // Loading it again finds it present: no fetch, status 0, the path not added twice.
  progress.clear();
  EXPECT_EQ(load(), 0);
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths().size(), paths.size());
}

TEST_F(Packs, OverHttpProgressGrowsAsTheBytesArrive) {
  platform_test::PackServer server;
  const std::string archive = tarOf(kGoodPack);
  // The main thread reports what arrived since its last frame; pauses well beyond a frame keep
  // the five pieces apart on a busy machine too.
  server.set("/packs/XX.tar", {200, archive, std::string::npos, 80});
  list(archive);
  // This address ends in a slash, while the broken packs use server.base() as it is. Both have to
  // lead to the archive, here at /packs/XX.tar and there at /XX.tar.
  GameOptions::getInstance().packsUrl = server.base() + "/packs/";
  EXPECT_EQ(load(), 2);
  EXPECT_EQ(server.requestCount(), 1);
  ASSERT_GE(progress.size(), 3u) << "several reports for a body sent in pieces";
  for (size_t i = 1; i < progress.size(); ++i)
    EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_GT(progress.front(), 0.0f);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_TRUE(onSearchPaths(ResourcePacks::folderOf("XX")));
}

// Everything that must install nothing and report status 1.
struct Broken {
  const char* name;
  std::function<void(Packs&, platform_test::PackServer&)> arrange;
};

void PrintTo(const Broken& b, std::ostream* out) {
  *out << b.name;
}

class BrokenPacks : public Packs, public testing::WithParamInterface<Broken> {};

TEST_P(BrokenPacks, InstallNothingAndReportFailure) {
  platform_test::PackServer server;
  GameOptions::getInstance().packsUrl = server.base();
  GetParam().arrange(*this, server);
  testing::internal::CaptureStderr();
  EXPECT_EQ(load(), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // prefix and not just that it occurs somewhere.
  EXPECT_EQ(said.rfind("platform: ", 0), 0u) << said;
  expectNothingInstalled();
}

INSTANTIATE_TEST_SUITE_P(
    Packs, BrokenPacks,
    testing::Values(Broken{"interrupted",
                           [](Packs& t, platform_test::PackServer& s) {
                             const std::string archive = tarOf(kGoodPack);
                             s.set("/XX.tar", {200, archive, archive.size() / 2, 0});
                             t.list(archive);
                           }},
                    Broken{"corrupt on the way",
                           [](Packs& t, platform_test::PackServer& s) {
                             const std::string archive = tarOf(kGoodPack);
                             std::string damaged = archive;
                             // Flips a single bit and keeps the length, so the size still agrees
                             // with the list and the hash has to give the damage away.
                             damaged[damaged.size() / 3] ^= 0x20;
                             s.set("/XX.tar", {200, damaged});
                             t.list(archive);
                           }},
                    Broken{"another pack than the list's",
                           [](Packs& t, platform_test::PackServer& s) {
                             const std::string archive = tarOf(kGoodPack);
                             s.set("/XX.tar", {200, archive});
                             t.list(archive, std::string(64, 'a'));
                           }},
                    Broken{"longer than the list says",
                           [](Packs& t, platform_test::PackServer& s) {
                             const std::string archive = tarOf(kGoodPack);
                             // A tar reader takes zeros after the end for padding, so this archive
                             // would unpack without complaint. It has to be refused for not
                             // matching the size and hash in the list.
                             s.set("/XX.tar", {200, archive + std::string(512, '\0')});
                             t.list(archive);
                           }},
                    Broken{"not on the server",
                           [](Packs& t, platform_test::PackServer&) { t.list(tarOf(kGoodPack)); }},
                    Broken{"an entry climbing out with ..",
                           [](Packs& t, platform_test::PackServer& s) {
                             // The list is made from this very archive, so size and hash agree and
                             // the entry's path is what has to be refused. A good entry comes
                             // first, to show that nothing of the pack stays once a later one
                             // fails.
                             const std::string archive =
                                 tarOf({{"XX/ok.txt", "fine"}, {"XX/../../../escaped.txt", "out"}});
                             s.set("/XX.tar", {200, archive});
                             t.list(archive);
                           }},
                    Broken{
                        "an absolute entry",
                        [](Packs& t, platform_test::PackServer& s) {
                          const std::string archive = tarOf({{"/tmp/glebnik-escaped.txt", "out"}});
                          s.set("/XX.tar", {200, archive});
                          t.list(archive);
                        }},
                    Broken{"a link out of the pack",
                           [](Packs& t, platform_test::PackServer& s) {
                             const std::string archive = tarOf(
                                 {{"XX/link", "", AE_IFLNK, "/etc"}, {"XX/link/passwd", "out"}});
                             s.set("/XX.tar", {200, archive});
                             t.list(archive);
                           }},
                    Broken{"not an archive", [](Packs& t, platform_test::PackServer& s) {
                             // The list is made from the junk itself, so size and hash agree and
                             // the failure has to come from reading it as an archive.
                             const std::string junk(10000, 'j');
                             s.set("/XX.tar", {200, junk});
                             t.list(junk);
                           }}));

TEST_F(Packs, NothingLandsOutsideThePackFolder) {
  const std::string archive = tarOf({{"XX/../../escaped.txt", "out"}});
  dir.write("Packs/XX.tar", archive);
  list(archive);
  EXPECT_EQ(load(), 1);
  std::error_code error;
  // The writable folder lies inside the test's folder, so this walk also finds a file that climbed
  // out of the pack but landed near it, which looking into the pack folder alone would miss.
  for (const auto& e : fs::recursive_directory_iterator(dir.path(), error))
    EXPECT_NE(e.path().filename(), "escaped.txt") << e.path();
}

TEST_F(Packs, ANewVersionReplacesTheOldOneWhole) {
  const std::string first = tarOf({{"XX/old.txt", "1"}, {"XX/both.txt", "1"}});
  dir.write("Packs/XX.tar", first);
  list(first);
  ASSERT_EQ(load(), 2);
  const std::string second = tarOf({{"XX/new.txt", "2"}, {"XX/both.txt", "2"}});
  dir.write("Packs/XX.tar", second);
  list(second);
  // The reset drops what the singleton remembers but leaves the files on disk, so the second load
  // has an old version to replace. With both.txt in both packs and old.txt in the first alone,
  // files merely written over the old ones would leave old.txt behind.
  ResourcePacks::getInstance().resetForTests();  // the game starts again with a newer list
  ASSERT_EQ(load(), 2);
  const std::string folder = ResourcePacks::folderOf("XX");
  EXPECT_FALSE(fs::exists(folder + "/XX/old.txt"));
  EXPECT_EQ(testing_support::readFile(folder + "/XX/both.txt"), "2");
  EXPECT_EQ(testing_support::readFile(folder + "/XX/new.txt"), "2");
  for (const std::string& name : installed())
    EXPECT_NE(name[0], '.') << "nothing aside is left: " << name;
}

TEST_F(Packs, WhatAKilledUnpackLeftAsideIsRemovedByTheNextLoad) {
  // A game killed while unpacking leaves its hidden folder; the pack's own place stays empty.
  dir.write("writable/Packs/.XX-k1ll3d/XX/hello.txt", "half");
  const std::string archive = tarOf(kGoodPack);
  dir.write("Packs/XX.tar", archive);
  list(archive);
  // The half-written folder has a hidden name and must not pass for the installed pack. The result
  // of find is followed unchecked, so the list has to be written before this.
  EXPECT_FALSE(
      ResourcePacks::getInstance().isInstalled(*ResourcePacks::getInstance().find("lang", "XX")));
  EXPECT_EQ(load(), 2);
  EXPECT_FALSE(fs::exists(packsRoot() + "/.XX-k1ll3d"));
  EXPECT_EQ(testing_support::readFile(ResourcePacks::folderOf("XX") + "/XX/hello.txt"), "bonjour");
}

// Without the module that checks and unpacks packs, a pack is refused with one line and
// nothing of it is installed; the game goes on.
TEST_F(Packs, WithoutThePackModuleAPackIsRefusedWithOneLine) {
  // Only the network's module is there: the pack arrives and cannot be checked.
  const testing_support::TempDir modules;
  // Takes the module from the first folder that has it. The check for an existing copy matters
  // because copy_file fails when its target is already there.
  for (const std::string& folder : engine::SharedModule::searchFolders())
    if (fs::exists(folder + "/libglebnik_curl.so") &&
        !fs::exists(modules.file("libglebnik_curl.so")))
      fs::copy_file(folder + "/libglebnik_curl.so", modules.file("libglebnik_curl.so"));
  engine::SharedModule::setSearchFolders({modules.path().string()});
  const std::string archive = tarOf(kGoodPack);
  dir.write("Packs/XX.tar", archive);
  list(archive, std::string(64, 'a'));  // hashing would need the module
  testing::internal::CaptureStderr();
  EXPECT_EQ(load(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "platform: The resource pack XX was not installed: no resource-pack support: the "
            "packs module (libglebnik_packs.so) is not installed\n");
  expectNothingInstalled();
  // The setting outlives the test, so the folder made here must not remain in it for the tests
  // that follow.
  engine::SharedModule::setSearchFolders({});
}

TEST_F(Packs, AnUnknownPackSaysSoAndFails) {
  list(tarOf(kGoodPack));
  testing::internal::CaptureStderr();
  PlatformBridge::loadChar("Nobody");
  frames(2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "platform: There is no resource pack for the character Nobody\n");
  EXPECT_EQ(statuses, std::vector<int>{1});
}

TEST_F(Packs, APlainHttpAddressElsewhereIsRefused) {
  list(tarOf(kGoodPack));
  GameOptions::getInstance().packsUrl = "http://packs.example.com";
  testing::internal::CaptureStderr();
  // A failed fetch would give status 1 as well, so it is the exact message below that shows the
  // address itself was refused.
  EXPECT_EQ(load(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "platform: The packs address http://packs.example.com is neither https, loopback "
            "http nor a folder\n");
}

TEST_F(Packs, TheBakedFrenchPackInstallsFromTheShippedFolder) {
  // With no list in the test's own folder, the search goes on to the baked assets. Removing a file
  // that is not there is no error, so this holds whether or not one was written.
  fs::remove(dir.file("Packs/Packs.xml"));  // the shipped list and archives
  ASSERT_NE(ResourcePacks::getInstance().find("lang", "FR"), nullptr);
  PlatformBridge::loadLang("FR");
  // load() asks for XX alone, so its wait is repeated here for FR. The list of statuses starts
  // empty, so the first one ends the loop, and after a timeout the assertion below fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (statuses.empty() && std::chrono::steady_clock::now() < deadline) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ResourcePacks::getInstance().waitForTests();
  frames(2);
  ASSERT_EQ(statuses, std::vector<int>{2});
  EXPECT_TRUE(fs::exists(ResourcePacks::folderOf("FR") + "/FR/encouragement.mp3"));
}

}  // namespace
