// DesktopGallery: the desktop's photo gallery is the user's pictures folder — XDG "PICTURES"
// (from user-dirs.dirs), else ~/Pictures — in a "GLEBNIK" sub-folder.
//
// save() never overwrites: each picture gets a new name "GLEBNIK-YYYYMMDD-HHMMSS.png" (or
// .jpg, after its bytes), with "-2", "-3", … when that name is taken. The bytes go to a hidden
// temporary file in the same folder, are fsynced, and are then moved to the new name only if
// that name is still free (renameat2 RENAME_NOREPLACE, or link where that is missing), so a
// kill at any moment leaves either no picture or the whole picture under its name. Hidden
// temporaries older than a minute, left by such a kill, are removed by the next save.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class DesktopGallery {
 public:
  // The folder pictures go to (not created).
  static std::string getFolder();
  // The full path of the saved picture, or "" with one diagnostic line.
  static std::string save(const unsigned char* bytes, size_t count);

  // For tests: called after each chunk is written to the temporary file, with the bytes so far.
  static void setWriteHookForTests(std::function<void(size_t written)> hook);
};
