#include "EditorSize.h"

#include <algorithm>
#include <cmath>

namespace skelvane
{
int RoundToInt(float x) { return static_cast<int>(std::lround(x)); }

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
