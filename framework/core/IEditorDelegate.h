#pragma once
// The plug-in side of the editor: what the graphics layer calls to read and change parameters,
// and what the plug-in calls to push values and messages to the editor's controls.
//
// Parameter paths (each ends in the plug-in's parameter objects; the engine reads them once per block):
//  1. Host automation: host -> IPlugVST3 (setParamNormalized / process queues) -> IParam
//     -> OnParamChangeUI -> SendParameterValueFromDelegate -> controls.
//  2. A knob in the editor: control -> IGraphics -> BeginInformHostOfParamChangeFromUI ->
//     SendParameterValueFromUI (IParam + host) -> EndInformHostOfParamChangeFromUI.
//  3. A preset load / 4. a state restore: UnserializeState sets the IParams, then OnParamChangeUI for
//     each and OnRestoreState -> SendCurrentParamValuesFromDelegate -> controls.
//
// Every member here is [ui-thread] unless it says otherwise.
#include <functional>
#include <memory>
#include <vector>

#include "IParam.h"
#include "IPlugConstants.h"

namespace iplug
{
namespace igraphics
{
class IGraphics;
}

// What the delegate needs of an open editor; the graphics layer's IGraphics implements it.
class IEditorUI
{
public:
  virtual ~IEditorUI() = default;
  // Every control bound to the parameter shows the value (no host notification).
  virtual void SetParamValueFromDelegate(int paramIdx, double normalizedValue) = 0;
  // The control with the tag receives the message (OnMsgFromDelegate).
  virtual void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data) = 0;
  virtual void SendControlValueFromDelegate(int ctrlTag, double normalizedValue) = 0;
};

class IEditorDelegate
{
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // Parameters.
  int NParams() const { return static_cast<int>(mParams.size()); }
  // Raised by every store of a parameter's value: while it stands still, no value changed (thread-safe).
  std::uint32_t ParamChangeCount() const { return mParamChanges.load(std::memory_order_acquire); }
  IParam* GetParam(int paramIdx) { return paramIdx >= 0 && paramIdx < NParams() ? mParams[paramIdx].get() : nullptr; }
  const IParam* GetParam(int paramIdx) const
  {
    return paramIdx >= 0 && paramIdx < NParams() ? mParams[paramIdx].get() : nullptr;
  }

  // UI -> plug-in and host. The plug-in base (IPlugVST3) tells the host.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) = 0;
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;
  // Asks the host for its context menu of a parameter at a point of the editor (design coordinates).
  virtual bool PromptHostContextMenu(int /*paramIdx*/, float /*x*/, float /*y*/) { return false; }

  // Called after any parameter change that the editor should see.
  virtual void OnParamChangeUI(int /*paramIdx*/, EParamSource /*source*/) {}

  // Plug-in -> editor controls (no effect while no editor is open).
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);
  void SendCurrentParamValuesFromDelegate();
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize = 0, const void* data = nullptr);
  void SendControlValueFromDelegate(int ctrlTag, double normalizedValue);

  // The editor.
  std::function<igraphics::IGraphics*()> mMakeGraphicsFunc;
  std::function<void(igraphics::IGraphics*)> mLayoutFunc;
  igraphics::IGraphics* GetUI() const { return mGraphics; }
  bool HasUI() const { return mGraphics != nullptr; }
  // Creates the graphics (mMakeGraphicsFunc) and runs the layout; false when there is no editor.
  // Defined by the graphics layer.
  bool CreateUI();
  // Deletes the graphics and every control.
  void CloseUI();

  // Editor size in physical pixels, as the host sees it.
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  void SetEditorSize(int width, int height)
  {
    mEditorWidth = width;
    mEditorHeight = height;
  }
  // The plug-in chose a size: store it and ask the host to resize its window. Returns true when done.
  virtual bool EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize);
  // Corrects a proposed size in place; true when the proposal was acceptable as it stood.
  virtual bool ConstrainEditorResize(int& /*width*/, int& /*height*/) const { return true; }
  // The host resized the window (physical pixels).
  virtual void OnParentWindowResize(int /*width*/, int /*height*/) {}
  // The platform layer sets this to forward EditorResizeFromUI to the host's frame.
  std::function<bool(int width, int height)> mResizeHostWindowFunc;
  // Design size and draw scale of the editor last closed (kept by the graphics layer); CreateUI gives
  // them to the next editor. A draw scale of 0 means no editor has been closed yet.
  struct ClosedEditor
  {
    int width = 0;
    int height = 0;
    float drawScale = 0.f;
  };
  ClosedEditor mClosedEditor;

protected:
  std::vector<std::unique_ptr<IParam>> mParams;
  std::atomic<std::uint32_t> mParamChanges{0};
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  igraphics::IGraphics* mGraphics = nullptr; // the same object as mEditorUI, seen as IGraphics
  std::unique_ptr<IEditorUI> mEditorUI;
};
} // namespace iplug
