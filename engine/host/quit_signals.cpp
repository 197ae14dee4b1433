#include "engine/host/quit_signals.h"

#include <SDL_hints.h>

#include <atomic>

namespace engine {

namespace {

// Written by the handler: a lock-free atomic is what a handler may touch.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onQuitSignal(int signal) {
  requested.store(signal, std::memory_order_relaxed);
}

void install(int signal, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  // The handler is used once: the next signal of the kind takes its default course.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(signal, &action, previous);
}

}  // namespace

QuitSignals::QuitSignals() {
  requested.store(0);
  // SDL would only install its own where it finds the default; the hint makes that certain.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  install(SIGTERM, &previousTerm);
  install(SIGINT, &previousInt);
}

QuitSignals::~QuitSignals() {
  sigaction(SIGTERM, &previousTerm, nullptr);
  sigaction(SIGINT, &previousInt, nullptr);
  requested.store(0);
}

int QuitSignals::received() {
  return requested.load(std::memory_order_relaxed);
}

}  // namespace engine
