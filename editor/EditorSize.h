#pragma once
// The editor's size policy. The editor is designed at 720 x 508 units and drawn at a draw scale
// (logical pixels per unit) times the platform window scale (physical pixels per logical pixel); the
// stored editor size and every size the host sees are physical pixels.

namespace skelvane
{
inline constexpr int kDesignWidth = 720;
inline constexpr int kDesignHeight = 508;
inline constexpr int kEditorFps = 60;
inline constexpr int kMinEditorWidth = 540;
inline constexpr int kMinEditorHeight = 381;
inline constexpr int kMaxEditorWidth = 1440; // at a platform scale of 1 or less
inline constexpr int kMaxEditorHeight = 1016;
inline constexpr float kEditorAspect = 1.4173229f; // the float nearest to 720 / 508
inline constexpr float kHostResizeTolerance = 0.001f;
inline constexpr float kGripMinScale = 0.75f;
inline constexpr float kGripMaxScale = 2.f;

// The integer nearest to x, halves away from zero; beyond the int range the nearest end of it, and 0
// for NaN. No float reaches an int in the size code but through these two.
int RoundToInt(float x);
// x truncated toward zero, with the same limits.
int TruncToInt(float x);

// True when width / height is the aspect ratio to the nearest pixel, seen from either side: the
// height nearest to width / aspect, or the width nearest to height x aspect.
bool HasEditorAspect(int width, int height);

// A platform window scale the policy can use: finite values clamped to 1..4, and 1 for a value that
// is not finite. A broken host value must not make the size limits 0, negative or unbounded.
float UsablePlatformScale(float scale);

// Corrects a proposed size (physical pixels) in place: clamped to the minimum and to the maximum at
// this platform scale, then, unless it has the aspect already, the aspect forced by shrinking one side.
// True when the proposal was acceptable as it stood. A corrected size is acceptable as it stands.
bool ConstrainEditorSize(int& width, int& height, float platformScale);

// The draw scale at which the design fills a window of this size (physical pixels) at a platform
// scale: min(h / (s x 508), w / (s x 720)).
float DrawScaleForWindow(int width, int height, float platformScale);

// True for a draw scale that can be used: finite and above 0.
bool IsUsableDrawScale(float scale);
} // namespace skelvane
