// clay-preview: renders a figure description (see figure_text.h) to a PNG so that a person can
// look at what the renderer makes of it, or a contact sheet of every shape.
//
//   clay-preview FIGURE.clay OUT.png [--size WxH] [--yaw DEG] [--elevation DEG] [--no-shadow]
//   clay-preview --sheet OUT.png [--cell PIXELS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/contact_sheet.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/image_codec.h"
#include "tools/bake/clay/render.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: clay-preview FIGURE.clay OUT.png [--size WxH] [--yaw DEG] "
               "[--elevation DEG] [--no-shadow]\n"
               "       clay-preview --sheet OUT.png [--cell PIXELS]\n");
  return 2;
}

// Accepts the text only if strtof used all of it, so "12px" is refused. The empty string needs its
// own test, because there end already points at the terminator.
float numberArgument(const char* flag, const char* text) {
  char* end = nullptr;
  float v = std::strtof(text, &end);
  if (*text == '\0' || *end != '\0')
    throw clay::ClayError(std::string(flag) + " needs a number, not '" + text + "'");
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 3) return usage();
    std::string first = argv[1];
    std::string out = argv[2];
    int width = 0, height = 0, cell = 192;
    float yaw = 0.0f, elevation = 20.0f;
    bool yawSet = false, elevationSet = false;
    clay::RenderOptions options;
    for (int i = 3; i < argc; ++i) {
      std::string flag = argv[i];
      // A flag without its value, such as a trailing --yaw, matches no branch below and ends in
      // usage().
      bool hasValue = i + 1 < argc;
      if (flag == "--no-shadow") {
        options.shadow = false;
      } else if (flag == "--size" && hasValue) {
        // The ++i inside the condition steps onto the value, so argv[i] in the message is the text
        // that was refused.
        if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
            width > 8192 || height > 8192)
          throw clay::ClayError(std::string("--size needs WIDTHxHEIGHT, not '") + argv[i] + "'");
      } else if (flag == "--yaw" && hasValue) {
        yaw = numberArgument("--yaw", argv[++i]);
        yawSet = true;
      } else if (flag == "--elevation" && hasValue) {
        elevation = numberArgument("--elevation", argv[++i]);
        elevationSet = true;
      } else if (flag == "--cell" && hasValue) {
        // The cast drops a fraction before the range test, so 100.9 becomes 100.
        cell = static_cast<int>(numberArgument("--cell", argv[++i]));
        if (cell < 16 || cell > 2048) throw clay::ClayError("--cell must lie between 16 and 2048");
      } else {
        return usage();
      }
    }
    auto start = std::chrono::steady_clock::now();
    clay::Image image;
    if (first == "--sheet") {
      image = clay::contactSheet(cell, options);
    } else {
      clay::FigureText text = clay::readFigureFile(first);
      if (text.figure.pieces.empty()) throw clay::ClayError(first + ": no pieces");
      clay::View view;
      if (text.view) {
        view = *text.view;
        // A positive width doubles as "--size was given", since both numbers are then at least 1.
        // The file's span stays, so a new shape of picture shows more or less at the sides, not
        // above or below.
        if (width > 0) {
          view.width = width;
          view.height = height;
        }
      } else {
        // The elevation has to go in here because span and centre depend on it. The yaw can wait,
        // as the framing holds for every turn.
        view = clay::framing(text.figure, width > 0 ? width : 512, height > 0 ? height : 512, 0.08f,
                             0.0f, elevation);
      }
      // On a view from the file these change the angle alone; its span and centre are kept.
      if (yawSet) view.yaw = yaw;
      if (elevationSet) view.elevation = elevation;
      image = clay::render(text.figure, view, text.pose, options);
    }
    clay::writePng(out, image);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %dx%d in %.2f s\n", out.c_str(), image.width, image.height, seconds);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "clay-preview: %s\n", e.what());
    return 1;
  }
}
