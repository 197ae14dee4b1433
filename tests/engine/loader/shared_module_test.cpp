// Modules found where they are put, loaded once, and refused with one line when they are
// missing, damaged, lack their entry or are from another build.
#include "engine/loader/shared_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace {

using engine::SharedModule;

struct ProbeTable {
  size_t size = sizeof(ProbeTable);
  int value = 0;
};

// Tables of another layout than the module's.
struct LongerTable {
  size_t size = sizeof(LongerTable);
  int value = 0;
  void* more[4] = {};
};

class SharedModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { SharedModule::setSearchFolders({GLEBNIK_PROBE_MODULE_FOLDER}); }
  void TearDown() override { SharedModule::setSearchFolders({}); }
};

TEST_F(SharedModuleTest, LoadsAModuleOnceAndReadsItsTable) {
  std::string error;
  const auto* first = SharedModule::table<ProbeTable>("probe", "glebnik_probe_module", &error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(first->value, 42);
  EXPECT_EQ(SharedModule::table<ProbeTable>("probe", "glebnik_probe_module", &error), first);
}

TEST_F(SharedModuleTest, RefusesWhatIsNotTheModuleAskedFor) {
  const testing_support::TempDir dir;
  {
    std::ofstream damaged(dir.file("libglebnik_damaged.so"));
    damaged << "not a shared library";
  }
  // The probe under another name: its entry is not the one that name asks for.
  std::filesystem::copy_file(GLEBNIK_PROBE_MODULE_FOLDER "/libglebnik_probe.so",
                             dir.file("libglebnik_renamed.so"));
  SharedModule::setSearchFolders({dir.path().string(), GLEBNIK_PROBE_MODULE_FOLDER});
  struct Case {
    const char* name;
    const char* entry;
    bool longer;
    const char* says;
  };
  const Case cases[] = {
      {"absent", "glebnik_absent_module", false,
       "the absent module (libglebnik_absent.so) is not installed"},
      {"damaged", "glebnik_damaged_module", false, "cannot load "},
      {"renamed", "glebnik_renamed_module", false, "has no glebnik_renamed_module"},
      {"probe", "glebnik_probe_module", true, "is not this build's probe module"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.entry);
    std::string error;
    const void* table =
        c.longer
            ? static_cast<const void*>(SharedModule::table<LongerTable>(c.name, c.entry, &error))
            : static_cast<const void*>(SharedModule::table<ProbeTable>(c.name, c.entry, &error));
    EXPECT_EQ(table, nullptr);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST_F(SharedModuleTest, AModuleNotFoundIsFoundOnceItsFolderIsSearched) {
  const testing_support::TempDir empty;
  SharedModule::setSearchFolders({empty.path().string()});
  std::string error;
  EXPECT_EQ(SharedModule::table<ProbeTable>("probe", "glebnik_probe_module", &error), nullptr);
  EXPECT_NE(error.find("not installed"), std::string::npos) << error;
  SharedModule::setSearchFolders({empty.path().string(), GLEBNIK_PROBE_MODULE_FOLDER});
  const auto* table = SharedModule::table<ProbeTable>("probe", "glebnik_probe_module", &error);
  ASSERT_NE(table, nullptr) << error;
  EXPECT_EQ(table->value, 42);
}

TEST(SharedModuleFolders, TheProgramsOwnFolderComesFirst) {
  const std::vector<std::string> folders = SharedModule::searchFolders();
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders.front(), GLEBNIK_TEST_PROGRAM_FOLDER);
}

}  // namespace
