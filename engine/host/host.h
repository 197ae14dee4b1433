// The host: what the application's main() calls, with the application's HostConfig (its name,
// window, writable folder and own flags). It reads the command line (host_options.h), opens
// the trace, points FileUtils at --assets and --writable, makes the GL context (a desktop
// window, or with --headless an EGL surfaceless context), gives the director its window size
// and renderer, picks the audio backend, launches the application and runs the frame loop:
// in real time at the animation interval, or with --fixed-step as fast as it can, one 1/60 s
// step a frame; headless, each frame waits for the one before it to be drawn (frame_pacer.h),
// and with --frame-stats for itself. It plays --script, takes its shots into --screenshot-dir
// and writes --frame-stats.
//
// Exit codes: 0 after --seconds/--frames, `quit`, the window closing, the director ending (or,
// headless with no limit, the script running out); 1 when an `until` timed out (the diagnostic
// names the script line) or a shot could not be written; 2 for a bad command line or script;
// 3 when the GL context or the launch fails; the director's exit status when the application
// ends it (Director::end); 128 + the signal after SIGTERM or SIGINT, which end the run the way
// `quit` does (quit_signals.h), with the shell's status for a signal so that a stopped run is
// not taken for one that finished. The screen's dots per inch go to the director: --dpi, else
// the display's own on the desktop, else Director::DEFAULT_DPI (always so headless).
#pragma once

#include "engine/core/application.h"
#include "engine/host/host_config.h"
#include "engine/host/host_options.h"

namespace engine {

int runHost(int argc, char** argv, Application& app, const HostConfig& config);

}  // namespace engine
