#pragma once
// Input as the editor's X11 window reports it, before the graphics layer sees it. Positions are in the
// window's physical pixels.
#include <string>

namespace iplug
{
struct WindowModifiers
{
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

struct WindowMouse
{
  float x = 0.f;
  float y = 0.f;
  bool left = false; // buttons held after the event
  bool middle = false;
  bool right = false;
  WindowModifiers mods;
};

// Keys that carry no text.
enum class WindowKeyCode
{
  kNone,
  kBackspace,
  kTab,
  kReturn,
  kEnter, // the keypad's
  kEscape,
  kSpace,
  kDelete,
  kInsert,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kPageUp,
  kPageDown
};

struct WindowKey
{
  std::string utf8; // the character typed, empty for keys without text
  WindowKeyCode code = WindowKeyCode::kNone;
  WindowModifiers mods;
};

// Mouse cursors the editor can show.
enum class WindowCursor
{
  kArrow,
  kIBeam,
  kWait,
  kCross,
  kUpArrow,
  kSizeNWSE,
  kSizeNESW,
  kSizeWE,
  kSizeNS,
  kSizeAll,
  kNo,
  kHand,
  kAppStarting,
  kHelp
};

// What the window tells its owner: X buttons as they come (1 left, 2 middle, 3 right, 4 to 7 the
// wheel) with the server's time stamps; the graphics layer makes double clicks and wheel steps of them.
// [ui-thread]
class IWindowListener
{
public:
  virtual ~IWindowListener() = default;
  virtual void OnWindowButtonPress(const WindowMouse& mouse, int button, unsigned long timeMs) = 0;
  virtual void OnWindowButtonRelease(const WindowMouse& mouse, int button) = 0;
  // A move, with or without buttons held (a drag when any is).
  virtual void OnWindowMotion(const WindowMouse& mouse) = 0;
  // The pointer left the window; when it left during a drag, once the last button is released.
  virtual void OnWindowLeave() = 0;
  // True when the key was used.
  virtual bool OnWindowKey(const WindowKey& key, bool down) = 0;
};
} // namespace iplug
