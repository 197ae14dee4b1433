// assets/packs/packs.txt lists the resource packs; each becomes Packs/NAME.tar, a plain ustar
// archive of the listed folders of the baked tree, and Packs/Packs.xml lists every pack with
// its kind, file, size and SHA-256:
//   <Packs><Pack name="FR" kind="lang" file="FR.tar" size="…" sha256="…"/>…</Packs>
// Archives are deterministic: entries sorted by path, time 0, owner 0, modes 0644 and 0755.
// The stage runs after the stages whose folders it packs.
#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <set>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"
#include "tools/bake/core/stage.h"
#include "tools/bake/core/xml_escape.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

struct PackSpec {
  std::string kind;
  std::string name;
  std::vector<std::string> folders;
  // Position of the line in packs.txt, kept because filesOf finds a missing folder only after the
  // list has been parsed.
  std::string where;
};

// Parses and validates the list before anything is packed. On return each kind is lang or
// character, each name is unique and each pack has at least one folder; the code below relies on
// this.
std::vector<PackSpec> readPackList(const fs::path& file) {
  std::vector<PackSpec> packs;
  std::set<std::string> names;
  for (const SourceWords& line : readRecipeWords(file)) {
    const std::vector<std::string>& w = line.words;
    if (w.size() < 3 || (w[0] != "lang" && w[0] != "character"))
      throw BakeError(line.where + ": want 'lang|character NAME FOLDER…'");
    for (size_t i = 1; i < w.size(); ++i) {
      const std::string& word = w[i];
      // Names and folders are joined to the output path and written into Packs.xml, so a leading
      // slash, XML special characters and a backslash are refused. The test for two dots is a
      // plain substring search: it stops ../x, but also a name such as a..b.
      if (word.find("..") != std::string::npos || word[0] == '/' ||
          word.find_first_of("\\\"<>&") != std::string::npos)
        throw BakeError(line.where + ": " + word + " is not a plain name or folder");
    }
    // The name is both the archive's file name and the key of the contents map in plan, so a
    // second pack of that name would replace the first, even if its kind differed.
    if (!names.insert(w[1]).second) throw BakeError(line.where + ": pack " + w[1] + " twice");
    packs.push_back({w[0], w[1], {w.begin() + 2, w.end()}, line.where});
  }
  return packs;
}

// Every regular file under the folders, relative to the tree, sorted.
std::vector<std::string> filesOf(const fs::path& out, const PackSpec& pack) {
  std::vector<std::string> files;
  for (const std::string& folder : pack.folders) {
    const fs::path root = out / folder;
    if (!fs::is_directory(root))
      throw BakeError(pack.where + ": " + folder + " is not a folder of the baked tree");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      // Tests the file's own name only; a file inside a folder whose name starts with a dot is
      // still packed.
      if (name[0] == '.') continue;  // the baker's own temporaries
      // The generic form separates with / on each platform, which foldersOf needs to find the
      // parents.
      files.push_back(fs::relative(entry.path(), out).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  // Overlapping folders list a file more than once: with Shared and Shared/Finish, each file of
  // the second is found twice. unique drops neighbours only, so the sort must come first.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

// Gives 64 lowercase digits for the 32-byte digest, high half of each byte first: 0xa7 becomes a7,
// from 0xa7 >> 4 = 10 and 0xa7 & 15 = 7.
std::string sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr))
    throw BakeError("SHA-256 failed");
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

// The folders of every file, each once, parents first.
std::vector<std::string> foldersOf(const std::vector<std::string>& files) {
  // Cuts each path at every slash: a/b/c.png gives a and a/b. A prefix sorts before the longer
  // strings that start with it, so the set's order puts parents first. Folders without a packed
  // file do not appear.
  std::set<std::string> folders;
  for (const std::string& file : files)
    for (size_t slash = file.find('/'); slash != std::string::npos;
         slash = file.find('/', slash + 1))
      folders.insert(file.substr(0, slash));
  return {folders.begin(), folders.end()};
}

// Builds the whole archive in memory, folder entries first and then the files in the order given,
// so the caller can hash and measure the very bytes it writes.
std::string tarOf(const fs::path& out, const std::vector<std::string>& files) {
  std::string archiveBytes;
  archive* writer = archive_write_new();
  archive_write_set_format_ustar(writer);
  // Leaves the last output block at its real length instead of padding it to the writer's full
  // block size.
  archive_write_set_bytes_in_last_block(writer, 1);
  auto append = [](archive*, void* target, const void* data, size_t size) -> la_ssize_t {
    static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
    // Reporting the full size tells libarchive that the whole block was taken; a smaller count
    // would mean a partial write.
    return static_cast<la_ssize_t>(size);
  };
  if (archive_write_open(writer, &archiveBytes, nullptr, append, nullptr) != ARCHIVE_OK)
    throw BakeError(std::string("tar: ") + archive_error_string(writer));
  auto add = [&](const std::string& path, bool folder, const std::string& bytes) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, folder ? (path + "/").c_str() : path.c_str());
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, folder ? 0755 : 0644);
    // The size goes into the header, ahead of the data, so it has to be known here; a folder has
    // no data and gets 0.
    archive_entry_set_size(entry, folder ? 0 : static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_mtime(entry, 0, 0);
    archive_entry_set_uid(entry, 0);
    archive_entry_set_gid(entry, 0);
    // Only ARCHIVE_OK passes, so a header libarchive merely warns about stops the bake too. For a
    // folder the data write is skipped.
    const bool ok = archive_write_header(writer, entry) == ARCHIVE_OK &&
                    (folder || archive_write_data(writer, bytes.data(), bytes.size()) ==
                                   static_cast<la_ssize_t>(bytes.size()));
    // Freed before the throw so that a failure does not leak the entry; the error text belongs to
    // the writer and is still available.
    archive_entry_free(entry);
    if (!ok) throw BakeError("tar: " + path + ": " + archive_error_string(writer));
  };
  for (const std::string& folder : foldersOf(files))
    add(folder, true, "");
  for (const std::string& file : files)
    add(file, false, readFileBytes(out / file));
  // Closing flushes what is buffered and writes the end-of-archive blocks, so archiveBytes is
  // complete only after this call.
  if (archive_write_close(writer) != ARCHIVE_OK)
    throw BakeError(std::string("tar: ") + archive_error_string(writer));
  archive_write_free(writer);
  return archiveBytes;
}

class PackStage : public Stage {
 public:
  std::string name() const override { return "packs"; }
  int version() const override { return 1; }
  // Not "*": the atlas stage waits for every other stage, this one included.
  std::vector<std::string> after() const override {
    return {"speech", "sounds", "characters", "character-lists", "set-pictures"};
  }

  // Looks into the baked tree while planning, through filesOf, so the folders must already be
  // filled at this point; that is why the order given by after() matters. Without a packs.txt
  // there is nothing to do.
  std::vector<Product> plan(const PlanContext& context) override {
    const fs::path list = context.sources / "packs" / "packs.txt";
    if (!fs::exists(list)) return {};
    const std::vector<PackSpec> packs = readPackList(list);
    // One product covers all packs, because Packs.xml needs the size and hash of each archive.
    Product p;
    p.id = "packs:all";
    p.inputs = {list};
    std::map<std::string, std::vector<std::string>> contents;
    for (const PackSpec& pack : packs) {
      // The file names are fixed here and used for both the inputs and the archive, so the build
      // packs exactly the files declared. Their bytes are read only when the build runs.
      contents[pack.name] = filesOf(context.out, pack);
      for (const std::string& file : contents[pack.name])
        p.inputs.push_back(context.out / file);
      p.outputs.push_back("Packs/" + pack.name + ".tar");
    }
    p.outputs.push_back("Packs/Packs.xml");
    const fs::path out = context.out;
    // Captured by value, since plan's locals are gone by the time the build runs.
    p.build = [packs, contents, out](BuildContext& build) {
      std::string index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Packs>\n";
      for (const PackSpec& pack : packs) {
        const std::string tar = tarOf(out, contents.at(pack.name));
        build.writeOutput("Packs/" + pack.name + ".tar", tar);
        // The kind goes in unescaped because readPackList admits just two plain words. Size and
        // hash come from the same string that was written above.
        index += "  <Pack name=\"" + escapeXmlAttribute(pack.name) + "\" kind=\"" + pack.kind +
                 "\" file=\"" + escapeXmlAttribute(pack.name) + ".tar\" size=\"" +
                 std::to_string(tar.size()) + "\" sha256=\"" + sha256Hex(tar) + "\"/>\n";
      }
      index += "</Packs>\n";
      build.writeOutput("Packs/Packs.xml", index);
    };
    return {p};
  }
};

}  // namespace

std::unique_ptr<Stage> makePackStage() {
  return std::make_unique<PackStage>();
}

}  // namespace bake
