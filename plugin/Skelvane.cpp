#include "Skelvane.h"

#include "DataFolders.h"

namespace skelvane
{
Skelvane::Skelvane(const iplug::InstanceInfo& info) : iplug::IPlugVST3(MakeConfig(), info)
{
  mOutputGuard.enabled = OutputGuardEnabledFromEnvironment();
  InitParams();
  mThemeIndex.store(kDefaultTheme);
  StartUpdateCheck();
  mMakeGraphicsFunc = [this] { return MakeEditorGraphics(); };
  mLayoutFunc = [this](iplug::igraphics::IGraphics* ui) { LayoutEditorCallback(ui); };
}

Skelvane::~Skelvane()
{
  // The editor and the idle tick use the members below (the update pill keeps a plain pointer to the
  // update check): stop them before the members go.
  CloseUI();
  StopIdleTick();
  // Then the members go in reverse: this object's share of the update check, and the worker, whose stop
  // cancels a request in progress and whose task holds the last share.
}

// Publishes what the maker's shared cache holds at once; the worker checks the feed later.
void Skelvane::StartUpdateCheck()
{
  hollowmere::updates::UpdateCheckConfig config;
  config.product = "skelvane";
  config.version = kVersionText;
  config.folder = hollowmere::MakerDataFolder(hollowmere::UserDataFolder());
  config.feedUrl = hollowmere::updates::kDefaultFeedUrl;
  mUpdateCheck = std::make_shared<hollowmere::updates::UpdateCheck>(std::move(config));
  hollowmere::updates::StartUpdateTask(mUpdateWorker, mUpdateCheck);
}

std::vector<double> Skelvane::GetParamValues() const
{
  std::vector<double> values;
  values.reserve(static_cast<size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i)
    values.push_back(GetParam(i)->Value());
  return values;
}
} // namespace skelvane
