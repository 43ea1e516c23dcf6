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

enum class MouseButton
{
  kNone,
  kLeft,
  kMiddle,
  kRight
};

struct WindowMouse
{
  float x = 0.f;
  float y = 0.f;
  MouseButton button = MouseButton::kNone; // the button pressed or released; kNone for moves and the wheel
  bool left = false;                       // buttons held after the event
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

// What the window tells its owner. [ui-thread]
class IWindowListener
{
public:
  virtual ~IWindowListener() = default;
  virtual void OnWindowMouseDown(const WindowMouse& mouse) = 0;
  virtual void OnWindowMouseUp(const WindowMouse& mouse) = 0;
  // The second press of a double click; it is not reported as a press.
  virtual void OnWindowMouseDblClick(const WindowMouse& mouse) = 0;
  // A move, with or without buttons held (a drag when any is).
  virtual void OnWindowMouseMove(const WindowMouse& mouse) = 0;
  // The pointer left the window (reported after the last button is released when it left during a drag).
  virtual void OnWindowMouseOut() = 0;
  // One wheel step: +1 away from the user, -1 towards.
  virtual void OnWindowMouseWheel(const WindowMouse& mouse, float delta) = 0;
  // True when the key was used.
  virtual bool OnWindowKey(const WindowKey& key, bool down) = 0;
};
} // namespace iplug
