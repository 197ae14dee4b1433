// hands-gen: the hands outside the baker, for working on the movements.
//
//   hands-gen OUTDIR [--list FILE]             every model file and the contact sheet
//   hands-gen --sheet OUT.png NAME...          a contact sheet of a few movements
//   hands-gen --frame NAME SECONDS OUT.png [--size PIXELS]   one frame, large
//
// The list defaults to assets/hands/hands.txt of the current folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/hands/contact_sheet.h"
#include "tools/bake/hands/gltf_writer.h"
#include "tools/bake/hands/hands_catalog.h"
#include "tools/bake/image/image.h"
#include "tools/bake/image/png_io.h"

namespace {

namespace fs = std::filesystem;

// The baker's encoder takes its own image type, so the pixels are copied across unchanged, four
// bytes each.
std::string png(const hands::RgbaImage& picture) {
  bake::Image image(picture.width, picture.height);
  image.rgba = picture.rgba;
  return bake::encodePng(image);
}

// Returns 2 for a wrong command line, where the run-time failures below return 1, so a script can
// tell them apart.
int usage() {
  std::fprintf(stderr,
               "usage: hands-gen OUTDIR [--list FILE]\n"
               "       hands-gen --sheet OUT.png NAME...\n"
               "       hands-gen --frame NAME SECONDS OUT.png [--size PIXELS]\n");
  return 2;
}

// args[0] is still "--frame", so the movement's name is args[1] and four words are the least that
// will do.
int frame(const std::vector<std::string>& args) {
  if (args.size() < 4) return usage();
  const hands::Demonstration* d = hands::findDemonstration(args[1]);
  if (!d) {
    std::fprintf(stderr, "hands-gen: no movement is called \"%s\"\n", args[1].c_str());
    return 1;
  }
  int size = 600;
  if (args.size() >= 6 && args[4] == "--size") size = std::atoi(args[5].c_str());
  // The clip is built 2 seconds long whatever length the list gives the movement, so SECONDS
  // counts within those two seconds.
  const hands::HandsModel model = hands::buildHandsModel(*d, 2.0f);
  const hands::ViewWindow view = hands::rowWindows({model}, 6).front();
  const hands::Canvas canvas =
      hands::renderFrame(model, std::strtof(args[2].c_str(), nullptr), view, size);
  hands::RgbaImage picture{canvas.width, canvas.height,
                           std::vector<uint8_t>(canvas.color.size() * 4)};
  for (size_t i = 0; i < canvas.color.size(); ++i) {
    // Channels go from 0 .. 1 to bytes, rounded by the added half: 0.5 gives 127.5 + 0.5 = 128,
    // and 1.0 gives 255.5, cut to 255.
    for (int c = 0; c < 3; ++c)
      picture.rgba[i * 4 + c] = static_cast<uint8_t>(canvas.color[i][c] * 255.0f + 0.5f);
    picture.rgba[i * 4 + 3] = 255;
  }
  bake::writeFileAtomically(args[3], png(picture));
  return 0;
}

}  // namespace

// The first word picks the mode; with neither mode matched it is taken as the output folder and
// the whole list is baked. Exceptions from every mode end in the one handler below, which prints
// the reason and returns 1.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  try {
    if (args[0] == "--frame") return frame(args);
    if (args[0] == "--sheet" && args.size() >= 3) {
      std::vector<hands::HandsModel> models;
      for (size_t i = 2; i < args.size(); ++i) {
        const hands::Demonstration* d = hands::findDemonstration(args[i]);
        if (!d) throw std::runtime_error("no movement is called \"" + args[i] + "\"");
        models.push_back(hands::buildHandsModel(*d, 2.0f));
      }
      bake::writeFileAtomically(args[1], png(hands::contactSheet(models, {})));
      return 0;
    }
    fs::path list = "assets/hands/hands.txt";
    // The option is recognised only directly after OUTDIR.
    if (args.size() >= 3 && args[1] == "--list") list = args[2];
    const fs::path out = args[0];
    std::vector<hands::HandsModel> models;
    for (const hands::CatalogEntry& entry :
         hands::parseCatalog(bake::readFileBytes(list), list.string())) {
      // The pointer is dereferenced unchecked: this relies on parseCatalog having refused unknown
      // movements.
      models.push_back(
          hands::buildHandsModel(*hands::findDemonstration(entry.name), entry.seconds));
      // One model serves all the paths of its name, and each path's extension chooses between text
      // and binary form.
      for (const std::string& path : hands::outputPaths(entry.name)) {
        const hands::HandsModel& m = models.back();
        bake::writeFileAtomically(
            out / path, hands::isTextModel(path) ? hands::writeGltfText(m) : hands::writeGlb(m));
      }
    }
    // Comes after the loop because the sheet needs the models of the whole list.
    bake::writeFileAtomically(out / "Review/hands_contact_sheet.png",
                              png(hands::contactSheet(models, {})));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hands-gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
