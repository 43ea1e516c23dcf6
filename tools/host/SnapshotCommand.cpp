/*
 * Chains loading the plug-in, applying its settings, showing the editor and writing the picture; a
 * step that fails prints its message and ends the command with 1. The closing line is printed
 * after the editor is closed, so its counts show what the view left registered in the run loop.
 */
#include "Commands.h"
#include "Session.h"

#include "vsthost/EditorSession.h"

#include <cstdio>

namespace host {

// Opens the editor in a window of its own, runs the host's loop for a while and saves what it shows.
int RunSnapshot(const Options& o) {
  std::string error;
  Session session;
  if (o.out.empty()) error = "snapshot needs --out FILE.png";
  // Evaluation stops at the first failure, so error holds that step's message, and settings are
  // resolved only on an opened plug-in.
  if (!error.empty() || !session.open(o.bundle, error) || !session.resolveSettings(o.sets, error)) {
    std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
    return 1;
  }
  session.queueSettings();
  auto editor = vsthost::EditorSession::Open(session.plugin().controller(), error);
  if (!editor) {
    std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
    return 1;
  }
  // Without a positive --seconds value the loop runs for 500 ms.
  editor->runLoop().runFor(static_cast<int>((o.seconds > 0 ? o.seconds : 0.5) * 1000));
  editor->window().sync();
  auto shot = vsthost::CaptureWindow(editor->window().display(), editor->window().id(), error);
  if (!shot || !vsthost::SavePng(shot.get(), o.out, error)) {
    std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
    return 1;
  }
  // Read before close(), which destroys the window; the frame and the run loop stay with the
  // session and can still be asked afterwards.
  const auto [width, height] = editor->window().size();
  editor->close();
  const auto& loop = editor->runLoop();
  std::printf("%s: editor %dx%d, %zu resize requests; after removed: %zu event handlers, %zu timers registered\n",
              session.name().c_str(), width, height, editor->frame().resizeRequests().size(),
              loop.eventHandlerCount(), loop.timerCount());
  std::printf("wrote %s\n", o.out.c_str());
  return 0;
}

}  // namespace host
