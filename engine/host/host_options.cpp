/*
 * Turns the argument list into HostOptions in one left-to-right pass, and builds the usage text.
 * Each argument is split from its inline value, matched against the host's own names and then the
 * config's flags, and its value is checked before it is stored. Rules about two options together
 * wait until the pass is over. The first failure returns at once and leaves in place what was
 * stored before it, so the options count only when the result is true.
 */
#include "engine/host/host_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {
bool parseInt(const std::string& text, long& out) {
  // strtol reads an empty text as 0 without an error and leaves end on the terminator, so the last
  // test would let it pass.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  // errno catches a number too large for long, the end test a tail such as the x in 12x. errno is
  // cleared first because strtol does not reset it on success.
  return errno == 0 && *end == '\0';
}

bool parseDouble(const std::string& text, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan", and nan would slip through a test such as seconds <= 0,
  // which is false for it.
  return errno == 0 && *end == '\0' && std::isfinite(out);
}

bool parseSize(const std::string& text, int& width, int& height) {
  // For 960x640 the x is at 3, which leaves 960 and 640. 960x leaves an empty height and 1x2x3 the
  // height 2x3; parseInt refuses both.
  const size_t x = text.find_first_of("xX");
  long w = 0, h = 0;
  if (x == std::string::npos || !parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h))
    return false;
  // Beyond this no GL we run on makes a framebuffer.
  if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}
const HostFlag* findFlag(const HostConfig& config, const std::string& name) {
  for (const HostFlag& flag : config.flags)
    if (flag.name == name) return &flag;
  return nullptr;
}
}  // namespace

std::string hostUsage(const HostConfig& config) {
  std::vector<std::string> words = {"[--size WxH]",         "[--headless]",
                                    "[--fixed-step]",       "[--seconds S | --frames N]",
                                    "[--script FILE]",      "[--screenshot-dir DIR]",
                                    "[--trace FILE]",       "[--audio-out FILE.wav]",
                                    "[--assets DIR]",       "[--writable DIR]",
                                    "[--device-lang CODE]", "[--frame-stats FILE]",
                                    "[--redraw-always]",    "[--dpi N]"};
  for (const HostFlag& flag : config.flags)
    words.push_back("[" + flag.name + (flag.valueName.empty() ? "" : " " + flag.valueName) + "]");
  const std::string head = "usage: " + config.programName;
  std::string usage, line = head;
  for (const std::string& word : words) {
    // The first test keeps a word too long for any line from pushing out a line that holds only
    // the head. The 1 counts the blank before the word.
    if (line.size() > head.size() && line.size() + 1 + word.size() > 96) {
      usage += line + "\n";
      line = std::string(head.size(), ' ');
    }
    line += " " + word;
  }
  return usage + line;
}

bool parseHostOptions(const std::vector<std::string>& args, const HostConfig& config,
                      HostOptions& o, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  // Set before the loop so that --size can replace them; these defaults do not pass through
  // parseSize and its limits.
  o.width = config.width;
  o.height = config.height;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> inlineValue;
    // Only the first '=' splits: --script=a=b gives the option --script and the value a=b. An
    // argument without the two dashes stays whole.
    if (const size_t eq = option.find('='); option.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = option.substr(eq + 1);
      option = option.substr(0, eq);
    }
    auto flag = [&]() {
      if (inlineValue) return fail(option + " takes no value");
      return true;
    };
    // Stays empty for a flag that takes no value, and that empty text is what an application
    // flag's apply receives.
    std::string value;
    auto takeValue = [&]() {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // Moving i here keeps the loop from reading the value as an option. It is taken even with
        // a leading dash, so --seconds -5 reaches the check for a positive number.
        value = args[++i];
      } else {
        return fail(option + " needs a value");
      }
      if (value.empty()) return fail(option + " needs a value");
      return true;
    };
    if (option == "--headless") {
      if (!flag()) return false;
      o.headless = true;
    } else if (option == "--fixed-step") {
      if (!flag()) return false;
      o.fixedStep = true;
    } else if (option == "--redraw-always") {
      if (!flag()) return false;
      o.redrawAlways = true;
    } else if (option == "--help" || option == "-h") {
      o.help = true;
    } else if (option == "--size") {
      if (!takeValue()) return false;
      if (!parseSize(value, o.width, o.height))
        return fail("--size wants WxH with 1 to 8192 points each, not '" + value + "'");
    } else if (option == "--seconds") {
      if (!takeValue()) return false;
      double seconds = 0;
      if (!parseDouble(value, seconds) || seconds <= 0)
        return fail("--seconds wants a positive number, not '" + value + "'");
      o.seconds = seconds;
    } else if (option == "--frames") {
      if (!takeValue()) return false;
      long frames = 0;
      if (!parseInt(value, frames) || frames <= 0)
        return fail("--frames wants a positive whole number, not '" + value + "'");
      o.frames = frames;
    } else if (option == "--dpi") {
      if (!takeValue()) return false;
      double dpi = 0;
      // Beyond these no screen is made; a typo like 0.3 or 30000 is refused, not obeyed.
      if (!parseDouble(value, dpi) || dpi < 20 || dpi > 2000)
        return fail("--dpi wants dots per inch from 20 to 2000, not '" + value + "'");
      o.dpi = static_cast<float>(dpi);
    } else if (option == "--script" || option == "--screenshot-dir" || option == "--trace" ||
               option == "--audio-out" || option == "--assets" || option == "--writable" ||
               option == "--device-lang" || option == "--frame-stats") {
      if (!takeValue()) return false;
      // The condition above and this chain must name the same options: the last case is reached by
      // elimination, so a name added only above would store its value in frameStats.
      std::string* target = option == "--script"           ? &o.script
                            : option == "--screenshot-dir" ? &o.screenshotDir
                            : option == "--trace"          ? &o.trace
                            : option == "--audio-out"      ? &o.audioOut
                            : option == "--assets"         ? &o.assets
                            : option == "--writable"       ? &o.writable
                            : option == "--device-lang"    ? &o.deviceLang
                                                           : &o.frameStats;
      *target = value;
    } else if (const HostFlag* own = findFlag(config, option)) {
      // Reached only after the host's own names, so an application flag with one of those names
      // never gets here. An empty valueName decides that the flag takes no value.
      if (own->valueName.empty() ? !flag() : !takeValue()) return false;
      std::string reason;
      if (own->apply && !own->apply(value, &reason))
        return fail(reason.empty() ? option + " does not take '" + value + "'" : reason);
    } else {
      return fail("unknown option '" + args[i] + "'");
    }
  }
  // Checked after the loop so that the order of the options does not matter.
  if (o.seconds && o.frames) return fail("--seconds and --frames cannot be used together");
  if (!o.audioOut.empty() && !o.fixedStep)
    return fail("--audio-out needs --fixed-step (the offline mixer writes the file)");
  return true;
}

}  // namespace engine
