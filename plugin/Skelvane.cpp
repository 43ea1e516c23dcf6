#include "Skelvane.h"

namespace skelvane
{
Skelvane::Skelvane(const iplug::InstanceInfo& info) : iplug::IPlugVST3(MakeConfig(), info)
{
  mOutputGuard.enabled = OutputGuardEnabledFromEnvironment();
  InitParams();
  mThemeIndex.store(kDefaultTheme);
  mMakeGraphicsFunc = [this] { return MakeEditorGraphics(); };
  mLayoutFunc = [this](iplug::igraphics::IGraphics* ui) { LayoutEditor(ui); };
}

Skelvane::~Skelvane()
{
  // The editor and the idle tick use the members below: stop them before the members go.
  CloseUI();
  StopIdleTick();
}

std::vector<double> Skelvane::GetParamValues() const
{
  std::vector<double> values;
  values.reserve(static_cast<size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i)
    values.push_back(GetParam(i)->Value());
  return values;
}

std::string Skelvane::GetPresetName() const
{
  std::lock_guard lock(mPresetMutex);
  return mPresetName;
}

void Skelvane::OnIdle()
{
  mInputMeterSender.TransmitData(*this);
  mOutputMeterSender.TransmitData(*this);
}

void Skelvane::OnParamChangeUI(int paramIdx, iplug::EParamSource)
{
  const iplug::IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  if ((paramIdx == kOrder && param->Int() != mLaidOutOrder) ||
      (paramIdx == kLeftModel && param->Int() != mLaidOutLeftModel))
    mRebuildEditor.store(true);
}
} // namespace skelvane
