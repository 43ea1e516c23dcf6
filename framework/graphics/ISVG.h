#pragma once
// A parsed SVG image (librsvg), shared by copies. W() and H() are its intrinsic size in the units it
// was loaded with; IGraphics::DrawSVG scales it into a rectangle.
#include <memory>

typedef struct _RsvgHandle RsvgHandle;

namespace iplug
{
namespace igraphics
{
class ISVG
{
public:
  ISVG() = default;
  ISVG(std::shared_ptr<RsvgHandle> handle, float width, float height)
    : mHandle(std::move(handle)), mWidth(width), mHeight(height)
  {
  }
  bool IsValid() const { return mHandle != nullptr && mWidth > 0.f && mHeight > 0.f; }
  explicit operator bool() const { return IsValid(); }
  float W() const { return mWidth; }
  float H() const { return mHeight; }
  RsvgHandle* GetHandle() const { return mHandle.get(); }

private:
  std::shared_ptr<RsvgHandle> mHandle;
  float mWidth = 0.f, mHeight = 0.f;
};
} // namespace igraphics
} // namespace iplug
