#include "EditorSize.h"

#include <algorithm>
#include <cmath>

namespace skelvane
{
namespace
{
// The floats nearest to the int range's ends from inside it (2^31 - 128 is the largest below 2^31).
constexpr float kLowestIntFloat = -2147483648.f;
constexpr float kHighestIntFloat = 2147483520.f;

float InIntRange(float x) { return std::clamp(x, kLowestIntFloat, kHighestIntFloat); }
} // namespace

int RoundToInt(float x) { return std::isnan(x) ? 0 : static_cast<int>(std::lround(InIntRange(x))); }

int TruncToInt(float x) { return std::isnan(x) ? 0 : static_cast<int>(InIntRange(x)); }

bool HasEditorAspect(int width, int height)
{
  return RoundToInt(static_cast<float>(width) / kEditorAspect) == height ||
         RoundToInt(static_cast<float>(height) * kEditorAspect) == width;
}

float UsablePlatformScale(float scale)
{
  if (!std::isfinite(scale))
    return 1.f;
  return std::clamp(scale, 1.f, 4.f);
}

bool ConstrainEditorSize(int& width, int& height, float platformScale)
{
  const float s = UsablePlatformScale(platformScale);
  int maxWidth = kMaxEditorWidth;
  int maxHeight = kMaxEditorHeight;
  if (s > 1.f)
  {
    maxWidth = RoundToInt(kMaxEditorWidth * s);
    maxHeight = RoundToInt(kMaxEditorHeight * s);
  }
  const bool inRange = width >= kMinEditorWidth && width <= maxWidth && height >= kMinEditorHeight &&
                       height <= maxHeight;
  const int clampedWidth = std::clamp(width, kMinEditorWidth, maxWidth);
  const int clampedHeight = std::clamp(height, kMinEditorHeight, maxHeight);
  width = clampedWidth;
  height = clampedHeight;
  // A size one rounding away from the ratio is left alone: forcing it would move the other side by a
  // pixel, and the next pass back, so that a constrained size would never settle.
  if (HasEditorAspect(clampedWidth, clampedHeight))
    return inRange;
  if (static_cast<float>(clampedWidth) / static_cast<float>(clampedHeight) > kEditorAspect)
    width = RoundToInt(static_cast<float>(clampedHeight) * kEditorAspect); // too wide
  else
    height = RoundToInt(static_cast<float>(clampedWidth) / kEditorAspect);
  return inRange && width == clampedWidth && height == clampedHeight;
}

float DrawScaleForWindow(int width, int height, float platformScale)
{
  const float s = UsablePlatformScale(platformScale);
  return std::min(static_cast<float>(height) / (s * kDesignHeight), static_cast<float>(width) / (s * kDesignWidth));
}

bool IsUsableDrawScale(float scale) { return std::isfinite(scale) && scale > 0.f; }
} // namespace skelvane
