#pragma once
// One-pole smoother of a continuous setting (a linear gain or the mix fraction). Its coefficient
// 1 - exp(-1 / (T * fs)) belongs to its owner, which shares it between smoothers of the same time T.
// Close enough to its target (1e-9 of the target, or of 0.001 for small targets) it lands on it
// exactly, so a settled gain of 1 or a mix of 0 or 1 is exact.

#include <algorithm>
#include <cmath>

namespace skelvane_reference
{
struct ParamSmoother
{
  double mValue = 1.;
  double mTarget = 1.;

  double Advance(double coef)
  {
    if (mValue != mTarget)
    {
      mValue += (mTarget - mValue) * coef;
      if (std::fabs(mValue - mTarget) < std::max(mTarget, 0.001) * 1e-9)
        mValue = mTarget;
    }
    return mValue;
  }
  void Snap() { mValue = mTarget; }
};
} // namespace skelvane_reference
