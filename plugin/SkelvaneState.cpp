// The saved state: magic "1SVS", version, theme, editor size, preset name, modified flag, the
// parameter values, host bypass, factory flag and host bypass again (little-endian).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "EditorSize.h"
#include "IGraphics.h"
#include "Skelvane.h"

namespace skelvane
{
namespace
{
// Sequential reads; after the first failed read every later read fails too. Need() is how far the
// reads asked to reach: past the chunk's end when the data is cut short.
class StateReader
{
public:
  StateReader(const iplug::IByteChunk& chunk, int pos) : mChunk(chunk), mPos(pos), mNeed(pos) {}
  int32_t Int()
  {
    int32_t v = 0;
    Want(sizeof(v));
    mPos = mPos < 0 ? -1 : mChunk.Get(&v, mPos);
    return mPos < 0 ? 0 : v;
  }
  double Double()
  {
    double v = 0.;
    Want(sizeof(v));
    mPos = mPos < 0 ? -1 : mChunk.Get(&v, mPos);
    return v;
  }
  // A length-prefixed text (a NUL ends it early); fails when the bytes do not fit.
  std::string Text(int32_t length)
  {
    if (length >= 0)
      Want(length);
    if (mPos < 0 || length < 0 || static_cast<int64_t>(mPos) + length > mChunk.Size())
    {
      mPos = -1;
      return {};
    }
    const char* bytes = reinterpret_cast<const char*>(mChunk.GetData()) + mPos;
    mPos += length;
    return std::string(bytes, strnlen(bytes, static_cast<size_t>(length)));
  }
  bool Fits(int64_t bytes)
  {
    Want(bytes);
    return mPos >= 0 && mPos + bytes <= mChunk.Size();
  }
  int Pos() const { return mPos; }
  int64_t Need() const { return mNeed; }

private:
  void Want(int64_t bytes)
  {
    if (mPos >= 0)
      mNeed = std::max(mNeed, mPos + bytes);
  }
  const iplug::IByteChunk& mChunk;
  int mPos;
  int64_t mNeed;
};
} // namespace

// A state read and checked whole before anything of it is applied.
struct Skelvane::ParsedState
{
  int32_t version = 0, theme = 0, width = 0, height = 0, nameLength = 0, modified = 0, count = 0;
  int32_t factory = 0;
  std::string name;
  std::vector<double> values; // as many as the state holds, at most kNumParams
  int end = -1;               // position of the host-bypass field that follows; -1: damaged or cut short
  int64_t need = 0;           // how far the state reaches, as far as its bytes tell
};

// The editor size in logical pixels: the stored size (the open editor's window, which the host and the
// size policy gave it) without the platform scale. The design times the draw scale would be a pixel
// short whenever the window is not exactly the aspect ratio, and a saved project would shrink each
// time it is reopened.
std::pair<int, int> Skelvane::LogicalEditorSize() const
{
  const iplug::igraphics::IGraphics* ui = GetUI();
  const float scale = ui ? UsablePlatformScale(ui->GetPlatformWindowScale()) : mScreenScale;
  if (ui && (GetEditorWidth() <= 0 || GetEditorHeight() <= 0))
    return {TruncToInt(ui->Width() * ui->GetDrawScale()), TruncToInt(ui->Height() * ui->GetDrawScale())};
  return {RoundToInt(GetEditorWidth() / scale), RoundToInt(GetEditorHeight() / scale)};
}

bool Skelvane::SerializeState(iplug::IByteChunk& chunk)
{
  const auto putInt = [&chunk](int32_t v) { return chunk.Put(&v) > 0; };
  const auto [width, height] = LogicalEditorSize();
  std::string name;
  bool isFactory = false;
  {
    std::lock_guard lock(mPresetMutex);
    name = mPresetName;
    isFactory = mPresetIsFactory;
  }
  const int32_t bypass = GetBypassed() ? 1 : 0;
  bool ok = putInt(kStateMagic) && putInt(kStateVersion) && putInt(mThemeIndex.load()) && putInt(width) &&
            putInt(height) && putInt(static_cast<int32_t>(name.size()));
  ok = ok && (name.empty() || chunk.PutBytes(name.data(), static_cast<int>(name.size())) > 0);
  ok = ok && putInt(mPresetModified || mPresetModifiedLoaded ? 1 : 0) && putInt(kNumParams);
  for (int i = 0; ok && i < kNumParams; ++i)
  {
    const double v = GetParam(i)->Value();
    ok = chunk.Put(&v) > 0;
  }
  return ok && putInt(bypass) && putInt(isFactory ? 1 : 0) && putInt(bypass);
}

// The fields after the magic at startPos.
void Skelvane::ParseState(const iplug::IByteChunk& chunk, int startPos, ParsedState& state)
{
  StateReader in(chunk, startPos + 4);
  state.version = in.Int();
  state.theme = in.Int();
  state.width = in.Int();
  state.height = in.Int();
  state.nameLength = in.Int();
  state.name = in.Text(state.nameLength);
  CapPresetName(state.name);
  state.modified = in.Int();
  state.count = in.Int();
  if (in.Pos() >= 0 && state.count >= 0 && in.Fits(static_cast<int64_t>(state.count) * 8))
  {
    for (int32_t k = 0; k < state.count; ++k)
    {
      const double v = in.Double();
      if (k < kNumParams)
        state.values.push_back(v);
    }
    state.end = in.Pos();
    if (state.version >= 2 && in.Fits(8))
    {
      in.Int();
      state.factory = in.Int();
      state.end = in.Pos();
    }
  }
  state.need = in.Need();
}

int Skelvane::StateSize(const iplug::IByteChunk& head) const
{
  int32_t magic = 0;
  if (head.Get(&magic, 0) < 0)
    return static_cast<int>(sizeof(magic));
  if (magic != kStateMagic)
    return IPlugVST3::StateSize(head);
  ParsedState state;
  ParseState(head, 0, state);
  if (state.nameLength > kMaxStateNameBytes || state.count > kMaxStateParams)
    return -1;
  return static_cast<int>(state.need);
}

int Skelvane::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  int32_t magic = 0;
  if (startPos < 0 || chunk.Get(&magic, startPos) < 0 || magic != kStateMagic)
    return UnserializeParams(chunk, startPos);

  ParsedState state;
  ParseState(chunk, startPos, state);
  if (state.end < 0)
    return -1;
  if (!mLoadingFactoryPreset)
  {
    const int theme = state.theme >= 0 && state.theme < kThemeCount ? state.theme : 0;
    if (mThemeIndex.exchange(theme) != theme)
      mRebuildEditor.store(true);
  }
  ApplyStateSize(state.width, state.height);
  // Each parameter is written once, so that a block processed meanwhile never sees a default in between.
  for (int i = 0; i < kNumParams; ++i)
  {
    iplug::IParam* param = GetParam(i);
    const auto k = static_cast<size_t>(i);
    param->Set(k < state.values.size() ? state.values[k] : param->GetDefault());
  }
  {
    std::lock_guard lock(mPresetMutex);
    mPresetName = state.name;
    mPresetIsFactory = state.factory != 0;
  }
  mPresetModifiedLoaded = state.modified != 0;
  mPresetSnapshot.clear();
  mPresetModified = false;
  mPresetSnapshotRequested.store(true);
  OnParamReset(iplug::kPresetRecall);
  return state.end;
}

void Skelvane::ApplyStateSize(int width, int height)
{
  if (width > 0 && height > 0 &&
      std::fabs(static_cast<float>(width) / static_cast<float>(height) - kEditorAspect) > 0.01f)
  {
    width = kEditorWidth;
    height = kEditorHeight;
  }
  if (mLoadingFactoryPreset)
    return;
  mSavedEditorWidth = width;
  mSavedEditorHeight = height;
  if (!HasUI() && width > 0 && height > 0)
  {
    // Rounded within the int range: a huge stored size becomes the largest editor, never a wrapped one.
    int w = RoundToInt(static_cast<float>(width) * mScreenScale);
    int h = RoundToInt(static_cast<float>(height) * mScreenScale);
    ConstrainEditorResize(w, h);
    SetEditorSize(w, h);
    mClosedEditor = {}; // the next editor opens at this size, not at the scale of the one closed last
  }
}
} // namespace skelvane
