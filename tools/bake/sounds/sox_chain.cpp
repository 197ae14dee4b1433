#include "tools/bake/sounds/sox_chain.h"

#include <sox.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/sounds/audio_tools.h"

namespace bake {

namespace {

// libsox's last complaint on this thread: its messages come through one handler for the
// process, on the thread whose chain has the trouble.
thread_local std::string lastFailure;

void keepFailure(unsigned level, const char* file, const char* format, va_list arguments) {
  if (level > 1) return;  // -V1: failures only
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  lastFailure = std::string(file ? file : "sox") + ": " + text;
}

void startLibsox() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sox_init() != SOX_SUCCESS) throw BakeError("libsox did not start");
    sox_globals.verbosity = 1;
    sox_globals.repeatable = sox_true;  // -R
    sox_globals.output_message_handler = keepFailure;
  });
}

[[noreturn]] void fail(const std::string& what) {
  std::string reason = lastFailure;
  lastFailure.clear();
  throw BakeError(what + (reason.empty() ? "" : " (" + reason + ")"));
}

struct Closer {
  void operator()(sox_format_t* format) const { sox_close(format); }
  void operator()(sox_effects_chain_t* chain) const { sox_delete_effects_chain(chain); }
};

void addEffect(sox_effects_chain_t* chain, const std::string& name,
               const std::vector<std::string>& words, sox_signalinfo_t& signal,
               const sox_signalinfo_t& outSignal) {
  const sox_effect_handler_t* handler = sox_find_effect(name.c_str());
  if (!handler) fail("sox has no effect \"" + name + "\"");
  std::unique_ptr<sox_effect_t, decltype(&std::free)> effect(sox_create_effect(handler),
                                                             &std::free);
  std::vector<char*> argv;
  for (const std::string& word : words)
    argv.push_back(const_cast<char*>(word.c_str()));
  if (sox_effect_options(effect.get(), static_cast<int>(argv.size()), argv.data()) != SOX_SUCCESS)
    fail("sox cannot take the options of \"" + name + "\"");
  if (sox_add_effect(chain, effect.get(), &signal, &outSignal) != SOX_SUCCESS)
    fail("sox cannot add the effect \"" + name + "\"");
}

// The input and output effects take their file as their one option.
void addFileEffect(sox_effects_chain_t* chain, const char* name, sox_format_t* file,
                   sox_signalinfo_t& signal, const sox_signalinfo_t& outSignal) {
  std::unique_ptr<sox_effect_t, decltype(&std::free)> effect(
      sox_create_effect(sox_find_effect(name)), &std::free);
  char* argv[] = {reinterpret_cast<char*>(file)};
  if (sox_effect_options(effect.get(), 1, argv) != SOX_SUCCESS ||
      sox_add_effect(chain, effect.get(), &signal, &outSignal) != SOX_SUCCESS)
    fail(std::string("sox cannot set up its ") + name);
}

void flowChain(const std::string& input, const std::string& output,
               const std::vector<std::string>& effects) {
  lastFailure.clear();
  std::unique_ptr<sox_format_t, Closer> in(sox_open_read(input.c_str(), nullptr, nullptr, nullptr));
  if (!in) fail("sox cannot read " + input);
  sox_signalinfo_t outSignal = in->signal;
  outSignal.rate = kSampleRate;
  outSignal.channels = 1;
  outSignal.precision = 16;
  outSignal.length = SOX_UNKNOWN_LEN;
  sox_encodinginfo_t outEncoding{};
  outEncoding.encoding = SOX_ENCODING_SIGN2;
  outEncoding.bits_per_sample = 16;
  std::unique_ptr<sox_format_t, Closer> out(
      sox_open_write(output.c_str(), &outSignal, &outEncoding, "wav", nullptr, nullptr));
  if (!out) fail("sox cannot write " + output);
  std::unique_ptr<sox_effects_chain_t, Closer> chain(
      sox_create_effects_chain(&in->encoding, &out->encoding));

  sox_signalinfo_t signal = in->signal;
  addFileEffect(chain.get(), "input", in.get(), signal, out->signal);
  // The command's input stage hands on the file's own precision and length, where libsox's
  // input effect says 32 bits of unknown length; silence (among others) reads the precision.
  signal = in->signal;
  // As the command reads them: an effect's options run to the next word that names an effect.
  for (size_t at = 0; at < effects.size();) {
    size_t next = at + 1;
    while (next < effects.size() && !sox_find_effect(effects[next].c_str()))
      ++next;
    addEffect(
        chain.get(), effects[at],
        std::vector<std::string>(effects.begin() + long(at) + 1, effects.begin() + long(next)),
        signal, out->signal);
    at = next;
  }
  // The conversions the command adds after the chain, in its order.
  if (signal.channels < out->signal.channels && signal.rate != out->signal.rate)
    addEffect(chain.get(), "rate", {}, signal, out->signal);
  if (signal.channels != out->signal.channels)
    addEffect(chain.get(), "channels", {}, signal, out->signal);
  if (signal.rate != out->signal.rate) addEffect(chain.get(), "rate", {}, signal, out->signal);
  addFileEffect(chain.get(), "output", out.get(), signal, out->signal);

  int flowed = sox_flow_effects(chain.get(), nullptr, nullptr);
  chain.reset();
  if (flowed != SOX_SUCCESS) fail("sox failed on " + input);
  sox_format_t* written = out.release();
  if (sox_close(written) != SOX_SUCCESS) fail("sox cannot finish " + output);
}

}  // namespace

void runSoxChain(const std::string& input, const std::string& output,
                 const std::vector<std::string>& effects) {
  startLibsox();
  // libsox keeps state of its own for the whole process (its globals, effect and format
  // tables, the temporary file of a two-pass effect such as norm): two chains flowing at once
  // corrupted its heap. A chain is a few milliseconds, so the bake's threads take turns.
  static std::mutex oneAtATime;
  std::lock_guard<std::mutex> turn(oneAtATime);
  try {
    flowChain(input, output, effects);
  } catch (const BakeError&) {
    std::error_code ignored;
    std::filesystem::remove(output, ignored);  // no half-written wave
    throw;
  }
}

}  // namespace bake
