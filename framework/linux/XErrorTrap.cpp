/*
 * Turns X errors into a flag the caller can ask for: living traps form a chain from sInnermost
 * outwards, so they must be destroyed in the reverse order of their creation.
 */
#include "XErrorTrap.h"

namespace iplug
{
namespace
{
XErrorTrap* sInnermost = nullptr;
}

XErrorTrap::XErrorTrap(Display* display)
  : mDisplay(display)
  , mOuter(sInnermost)
{
  XSync(mDisplay, False); // errors of earlier requests are not ours to swallow
  sInnermost = this;
  mPrevious = XSetErrorHandler(&XErrorTrap::Handler);
}

XErrorTrap::~XErrorTrap()
{
  // Late errors have to arrive while this trap is still installed.
  XSync(mDisplay, False);
  XSetErrorHandler(mPrevious);
  sInnermost = mOuter;
}

bool XErrorTrap::Failed()
{
  XSync(mDisplay, False);
  return mFirstError != 0;
}

int XErrorTrap::Handler(Display* display, XErrorEvent* error)
{
  for (XErrorTrap* trap = sInnermost; trap; trap = trap->mOuter)
  {
    if (trap->mDisplay == display)
    {
      if (trap->mFirstError == 0)
        trap->mFirstError = error->error_code;
      return 0;
    }
  }
  // An inner trap's mPrevious is Handler itself, and calling it would recurse without end; only
  // the outermost trap holds the handler from before.
  XErrorTrap* outermost = sInnermost;
  while (outermost && outermost->mOuter)
    outermost = outermost->mOuter;
  return outermost && outermost->mPrevious ? outermost->mPrevious(display, error) : 0;
}
} // namespace iplug
