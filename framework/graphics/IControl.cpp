/*
 * Holds a control's normalized values, rectangles and flags, and carries value changes between
 * user, plug-in and screen. Values from the plug-in enter through SetValueFromDelegate and cause
 * only a redraw, while user edits enter through SetValueFromUserInput or SetValueToDefault and end
 * in SetDirty(true), which sends them out. Before SetAttachment mGraphics is null, and parameter
 * lookups, sends and redraw requests are skipped.
 */
#include "IControl.h"

#include <algorithm>
#include <cmath>

#include "IEditorDelegate.h"
#include "IGraphics.h"

namespace iplug
{
namespace igraphics
{
IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
  : mRECT(bounds), mTargetRECT(bounds), mVals{Val{paramIdx, 0.}}, mActionFunc(std::move(actionFunc))
{
}

IControl::IControl(const IRECT& bounds, const std::vector<int>& params, IActionFunction actionFunc)
  : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc))
{
  for (int p : params)
    mVals.push_back(Val{p, 0.});
  // An empty list still gives one unbound value, so the default index 0 of the accessors is valid.
  if (mVals.empty())
    mVals.push_back(Val{});
}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  if (HasParam())
    SetValueToDefault();
  else
    OnMouseDown(x, y, mod); // nothing to reset: the second press acts as a press
}

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  const bool was = mMouseIsOver;
  mMouseIsOver = true;
  if (!was)
    SetDirty(false);
}

void IControl::OnMouseOut()
{
  if (mMouseIsOver)
  {
    mMouseIsOver = false;
    SetDirty(false);
  }
}

void IControl::SetDirty(bool triggerAction, int valIdx)
{
  mDirty = true;
  if (mGraphics)
    mGraphics->MarkForRedraw();
  if (!triggerAction)
    return;
  // With valIdx 1 only value 1 is sent, and only if bound. The action function runs afterwards,
  // once per call, even for an unbound control.
  if (mGraphics)
    for (int i = 0; i < NVals(); ++i)
      if ((valIdx == kNoValIdx || valIdx == i) && GetParamIdx(i) != kNoParameter)
        mGraphics->SendParameterValueFromUI(this, GetParamIdx(i), GetValue(i));
  if (mActionFunc)
    mActionFunc(this);
}

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  if (valIdx < 0 || valIdx >= NVals() || GetValue(valIdx) == value)
    return;
  SetValue(value, valIdx);
  SetDirty(false);
}

void IControl::SetValueFromUserInput(double value, int valIdx)
{
  if (valIdx < 0 || valIdx >= NVals())
    return;
  // GetParam is null for an unattached control, so a bound param here also means that dlg is not
  // null.
  const int param = GetParam(valIdx) ? GetParamIdx(valIdx) : kNoParameter;
  IEditorDelegate* dlg = GetDelegate();
  if (param != kNoParameter)
    dlg->BeginInformHostOfParamChangeFromUI(param);
  // The value is stored first because SetDirty reads it back: an input of 1.3 is sent as 1.
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
  if (param != kNoParameter)
    dlg->EndInformHostOfParamChangeFromUI(param);
}

void IControl::SetValueToDefault(int valIdx)
{
  for (int i = 0; i < NVals(); ++i)
  {
    const IParam* param = GetParam(i);
    if ((valIdx != kNoValIdx && valIdx != i) || !param)
      continue;
    SetValue(param->GetDefault(true), i);
    SetDirty(true, i);
  }
}

double IControl::GetValue(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].value : 0.;
}

void IControl::SetValue(double value, int valIdx)
{
  // NaN is replaced before the clamp, whose comparisons would let it through.
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<size_t>(valIdx)].value = std::isnan(value) ? 0. : std::clamp(value, 0., 1.);
}

int IControl::GetParamIdx(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].paramIdx : kNoParameter;
}

void IControl::SetParamIdx(int paramIdx, int valIdx)
{
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<size_t>(valIdx)].paramIdx = paramIdx;
}

const IParam* IControl::GetParam(int valIdx) const
{
  const int p = GetParamIdx(valIdx);
  return p != kNoParameter && mGraphics ? mGraphics->GetDelegate()->GetParam(p) : nullptr;
}

bool IControl::HasParam() const
{
  return std::any_of(mVals.begin(), mVals.end(), [](const Val& v) { return v.paramIdx != kNoParameter; });
}

void IControl::SetRECT(const IRECT& r)
{
  // The old area is reported before mRECT changes, since SetDirty leads only to the new rectangle
  // being redrawn.
  if (mGraphics)
    mGraphics->SetAreaDirty(mRECT);
  mRECT = r;
  SetDirty(false);
}

void IControl::SetTargetAndDrawRECTs(const IRECT& r)
{
  if (mGraphics)
    mGraphics->SetAreaDirty(mRECT);
  mRECT = mTargetRECT = r;
  mMouseIsOver = false;
  // OnResize runs with both new rectangles in place and may adjust them, so the redraw request
  // follows it.
  OnResize();
  SetDirty(false);
}

void IControl::Hide(bool hide)
{
  if (mHide == hide)
    return;
  mHide = hide;
  // IGraphics::IsDirty also collects hidden controls, which is how the area of a control that just
  // hid gets repainted.
  SetDirty(false);
}

IEditorDelegate* IControl::GetDelegate() const { return mGraphics ? mGraphics->GetDelegate() : nullptr; }

void IControl::SetAttachment(IGraphics* g, int tag, const char* group)
{
  mGraphics = g;
  mTag = tag;
  mGroup = group ? group : "";
}
} // namespace igraphics
} // namespace iplug
