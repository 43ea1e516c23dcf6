/*
 * Creates the parameters and forwards their values, and messages for controls, to the editor;
 * while mEditorUI is null these sends are dropped. Nothing here changes a parameter's value.
 */
#include "IEditorDelegate.h"

namespace iplug
{
IEditorDelegate::IEditorDelegate(int nParams)
{
  mParams.reserve(static_cast<size_t>(nParams));
  for (int i = 0; i < nParams; ++i)
  {
    mParams.push_back(std::make_unique<IParam>());
    // All parameters share one counter, so a single ParamChangeCount read covers them all.
    mParams.back()->SetChangeCounter(&mParamChanges);
  }
}

IEditorDelegate::~IEditorDelegate() { CloseUI(); }

void IEditorDelegate::CloseUI()
{
  // Cleared first, so GetUI already returns null to code that runs during the editor's
  // destruction.
  mGraphics = nullptr;
  mEditorUI.reset();
}

void IEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  const IParam* param = GetParam(paramIdx);
  if (!mEditorUI || !param)
    return;
  // The editor takes normalized values only, so a plain value is converted through its parameter's
  // range.
  mEditorUI->SetParamValueFromDelegate(paramIdx, normalized ? value : param->ToNormalized(value));
}

void IEditorDelegate::SendCurrentParamValuesFromDelegate()
{
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, mParams[static_cast<size_t>(i)]->GetNormalized(), true);
}

void IEditorDelegate::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  if (mEditorUI)
    mEditorUI->SendControlMsgFromDelegate(ctrlTag, msgTag, dataSize, data);
}

void IEditorDelegate::SendControlValueFromDelegate(int ctrlTag, double normalizedValue)
{
  if (mEditorUI)
    mEditorUI->SendControlValueFromDelegate(ctrlTag, normalizedValue);
}

bool IEditorDelegate::EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize)
{
  // Compared before SetEditorSize overwrites the old size; an unchanged size returns true without
  // calling the host.
  const bool changed = viewWidth != mEditorWidth || viewHeight != mEditorHeight;
  SetEditorSize(viewWidth, viewHeight);
  // If this call returns false, the new size stays stored.
  if (needsPlatformResize && changed && mResizeHostWindowFunc)
    return mResizeHostWindowFunc(viewWidth, viewHeight);
  return true;
}
} // namespace iplug
