// Presets on the plug-in object: applying a preset's state, loading factory and user presets, saving,
// saving under a new name and deleting user presets, the current preset with its modified mark, and the
// hooks of the preset bar. Everything here runs on the user-interface thread.
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <new>

#include "EditorSize.h"
#include "FactoryPresets.h"
#include "FileUtils.h"
#include "IGraphics.h"
#include "OneLineText.h"
#include "PresetLibrary.h"
#include "Skelvane.h"

namespace skelvane
{
namespace
{
constexpr const char* kLoadTitle = "Load preset";
constexpr const char* kSaveTitle = "Save preset";
constexpr const char* kDeleteTitle = "Delete preset";
constexpr const char* kCouldNotLoad = "Could not load the preset: ";
constexpr const char* kCouldNotSave = "Could not save the preset: ";
constexpr const char* kCouldNotDelete = "Could not delete the preset: ";
// Two window scales closer than this count as the same.
constexpr float kWindowScaleTolerance = 0.01f;

// The one form of a name that is searched, written and made current: made one line (CR and LF become
// spaces, other control characters are dropped), trimmed of spaces and tabs at both ends, and capped as
// where names are read.
std::string SaveName(const std::string& typed)
{
  std::string name = hollowmere::OneLineText(typed);
  const size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  CapPresetName(name);
  return name;
}

bool HoldsStateMagic(const std::vector<uint8_t>& state)
{
  return state.size() >= 4 && state[0] == '1' && state[1] == 'S' && state[2] == 'V' && state[3] == 'S';
}

// The preset list holds a preset of this name, which a save would replace. Whatever else is in the
// folder (a broken file, a dangling link) is no preset and asks nothing.
bool IsListed(const std::string& name)
{
  return !ListedPresetFile(kPresetFormat, PresetFolder(), name).empty();
}

// Resets a flag when the scope ends, also through an exception.
struct FlagScope
{
  bool& flag;
  FlagScope(bool& f, bool value) : flag(f) { flag = value; }
  ~FlagScope() { flag = false; }
};
} // namespace

void Skelvane::ShowPresetMessage(const char* title, const std::string& text)
{
  if (iplug::igraphics::IGraphics* ui = GetUI())
    ui->ShowMessageBox(text.c_str(), title, iplug::igraphics::kMB_OK);
}

std::string Skelvane::CurrentPresetName() const
{
  std::lock_guard lock(mPresetMutex);
  return mPresetName;
}

bool Skelvane::CurrentPresetIsFactory() const
{
  std::lock_guard lock(mPresetMutex);
  return mPresetIsFactory;
}

// Every parameter as one gesture, so that the host records the whole preset as one change.
void Skelvane::InformHostOfAllParams()
{
  for (int i = 0; i < kNumParams; ++i)
    BeginInformHostOfParamChangeFromUI(i);
  for (int i = 0; i < kNumParams; ++i)
  {
    const iplug::IParam* param = GetParam(i);
    if (!param)
      continue;
    SendParameterValueFromUI(i, param->ToNormalized(param->Value()));
  }
  for (int i = 0; i < kNumParams; ++i)
    EndInformHostOfParamChangeFromUI(i);
  SendCurrentParamValuesFromDelegate();
}

void Skelvane::ApplyPreset(const PresetRecord& record, bool isFactory)
{
  if (!HoldsStateMagic(record.state))
  {
    ShowPresetMessage(kLoadTitle, std::string(kCouldNotLoad) + "it does not hold an Skelvane state.");
    return;
  }
  iplug::IByteChunk chunk;
  if (chunk.PutBytes(record.state.data(), static_cast<int>(record.state.size())) <= 0)
  {
    ShowPresetMessage(kLoadTitle, kCouldNotLoad + std::string(std::bad_alloc().what()));
    return;
  }
  int end = -1;
  {
    FlagScope factory(mLoadingFactoryPreset, isFactory);
    // The reader checks the whole state before it applies any of it: a damaged one changes nothing.
    end = UnserializeState(chunk, 0);
  }
  if (end < 0)
  {
    ShowPresetMessage(kLoadTitle, std::string(kCouldNotLoad) + "its state is damaged.");
    return;
  }
  InformHostOfAllParams();
  if (!isFactory && mSavedEditorWidth > 0)
  {
    const float scale = static_cast<float>(mSavedEditorWidth) / kDesignWidth;
    if (std::fabs(scale - CurrentWindowScale()) > kWindowScaleTolerance)
      SetWindowScale(scale);
  }
  {
    std::lock_guard lock(mPresetMutex);
    mPresetName = record.name;
    mPresetIsFactory = isFactory;
  }
  mPresetModifiedLoaded = false;
  mPresetSnapshot.clear();
  mPresetModified = false;
  mPresetSnapshotRequested.store(true);
}

void Skelvane::LoadFactoryPreset(const std::string& name)
{
  try
  {
    for (const PresetRecord& record : FactoryPresets())
      if (record.name == name)
        return ApplyPreset(record, true);
  }
  catch (const std::exception& e)
  {
    ShowPresetMessage(kLoadTitle, kCouldNotLoad + std::string(e.what()));
  }
}

void Skelvane::LoadUserPresetImpl(const PresetRecord& record)
{
  PresetRecord fresh;
  std::string error;
  if (ReadPresetFile(kPresetFormat, record.path, fresh, error))
    ApplyPreset(fresh, false);
  else
    ShowPresetMessage(kLoadTitle, kCouldNotLoad + error);
}

void Skelvane::LoadUserPreset(const PresetRecord& record)
{
  try
  {
    LoadUserPresetImpl(record);
  }
  catch (const std::exception& e)
  {
    ShowPresetMessage(kLoadTitle, kCouldNotLoad + std::string(e.what()));
  }
}

void Skelvane::LoadUserPresetByName(const std::string& name)
{
  for (const PresetRecord& record : ListUserPresets())
    if (record.name == name)
      return LoadUserPreset(record);
}

void Skelvane::SavePresetAs(const std::string& typed)
{
  try
  {
    const std::string name = SaveName(typed);
    if (name.empty())
      return;
    if (name == SaveName(CurrentPresetName()) && !CurrentPresetIsFactory())
      return SavePreset(name, false);
    if (!IsListed(name))
      return SavePreset(name, false);
    mPendingPresetSave = name;
  }
  catch (const std::exception& e)
  {
    ShowPresetMessage(kSaveTitle, kCouldNotSave + std::string(e.what()));
  }
}

void Skelvane::SavePreset(const std::string& name, bool confirm)
{
  try
  {
    SavePresetImpl(name, confirm);
  }
  catch (const std::exception& e)
  {
    ShowPresetMessage(kSaveTitle, kCouldNotSave + std::string(e.what()));
  }
}

void Skelvane::SavePresetImpl(const std::string& typed, bool confirm)
{
  const std::string name = SaveName(typed);
  if (name.empty())
    return;
  if (!confirm || !IsListed(name))
    return WriteUserPreset(name);
  iplug::igraphics::IGraphics* ui = GetUI();
  if (!ui)
    return; // nobody to ask: the save is cancelled
  // The answer comes later; the save then looks at the folder and the state as they are by then. A box
  // still open when the editor closes (and with it this object) is dropped without an answer.
  const std::string question = "A preset named \"" + name + "\" already exists. Replace it?";
  ui->ShowMessageBox(question.c_str(), kSaveTitle, iplug::igraphics::kMB_YESNO,
                     [this, name](iplug::igraphics::EMsgBoxResult answer)
                     {
                       if (answer == iplug::igraphics::kYES)
                         SavePreset(name, false);
                     });
}

void Skelvane::WriteUserPreset(const std::string& name)
{
  std::string oldName;
  bool oldIsFactory = false;
  {
    std::lock_guard lock(mPresetMutex);
    oldName = std::exchange(mPresetName, name);
    oldIsFactory = std::exchange(mPresetIsFactory, false);
  }
  const bool wasModified = IsPresetModified();
  mPresetModifiedLoaded = false;
  mPresetSnapshot.clear();
  mPresetModified = false;
  mPresetSnapshotRequested.store(true);

  std::string error;
  iplug::IByteChunk chunk;
  bool ok = false;
  try
  {
    ok = SerializeState(chunk) &&
         WritePresetFile(kPresetFormat, PresetFolder(), name,
                         std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size()), error);
  }
  catch (const std::exception& e)
  {
    error = e.what();
  }
  if (ok)
    return;
  {
    std::lock_guard lock(mPresetMutex);
    mPresetName = std::move(oldName);
    mPresetIsFactory = oldIsFactory;
  }
  mPresetModifiedLoaded = wasModified;
  mPresetSnapshot.clear();
  mPresetModified = false;
  mPresetSnapshotRequested.store(true);
  ShowPresetMessage(kSaveTitle,
                    kCouldNotSave + (error.empty() ? std::string("the state could not be taken") : error));
}

void Skelvane::DeletePresetImpl(const PresetRecord& record)
{
  std::string error;
  if (!hollowmere::RemoveFile(record.path, error))
    ShowPresetMessage(kDeleteTitle, kCouldNotDelete + error);
}

void Skelvane::DeletePreset(const PresetRecord& record)
{
  try
  {
    DeletePresetImpl(record);
  }
  catch (const std::exception& e)
  {
    ShowPresetMessage(kDeleteTitle, kCouldNotDelete + std::string(e.what()));
  }
}

void Skelvane::DeletePresetByName(const std::string& name)
{
  for (const PresetRecord& record : ListUserPresets())
    if (record.name == name)
      return DeletePreset(record);
}

void Skelvane::RunPendingPresetSave()
{
  if (!mPendingPresetSave)
    return;
  const std::string name = std::move(*mPendingPresetSave);
  mPendingPresetSave.reset();
  SavePreset(name, true);
}

void Skelvane::UpdatePresetModifiedMark()
{
  if (mPresetSnapshotRequested.exchange(false))
  {
    mPresetSnapshot = GetParamValues();
    mPresetModified = mPresetModifiedLoaded;
    mPresetModifiedLoaded = false;
    // A load, a save or a state the host restored: the preset bar shows the name and mark they left.
    if (iplug::igraphics::IGraphics* ui = GetUI())
      ui->SetAllControlsDirty();
    return;
  }
  if (mPresetModified || mPresetSnapshot.empty() || mPresetSnapshot.size() != static_cast<size_t>(NParams()))
    return;
  {
    // The name only needs to be there; a state restore on another thread may be writing it.
    std::lock_guard lock(mPresetMutex);
    if (mPresetName.empty())
      return;
  }
  // Runs on every tick: the values are compared where they are, without a copy.
  for (size_t i = 0; i < mPresetSnapshot.size(); ++i)
  {
    const double value = GetParam(static_cast<int>(i))->Value();
    if (std::fabs(value - mPresetSnapshot[i]) > std::max(std::fabs(value), 1.) * 1e-6)
    {
      mPresetModified = true;
      if (iplug::igraphics::IGraphics* ui = GetUI())
        ui->SetAllControlsDirty();
      return;
    }
  }
}

hollowmere::controls::PresetBarCallbacks Skelvane::MakePresetBarCallbacks()
{
  hollowmere::controls::PresetBarCallbacks hooks;
  hooks.getUserPresetNames = [] { return UserPresetNames(); };
  hooks.getPresetName = [this] { return CurrentPresetName(); };
  hooks.onLoadUserPreset = [this](const std::string& name) { LoadUserPresetByName(name); };
  hooks.onSavePresetAs = [this](const std::string& name) { SavePresetAs(name); };
  hooks.onDeletePreset = [this](const std::string& name) { DeletePresetByName(name); };
  hooks.isModified = [this] { return IsPresetModified(); };
  hooks.getFactoryPresetNames = [] { return FactoryPresetNames(); };
  hooks.onLoadFactoryPreset = [this](const std::string& name) { LoadFactoryPreset(name); };
  hooks.isFactoryPreset = [this] { return CurrentPresetIsFactory(); };
  return hooks;
}
} // namespace skelvane
