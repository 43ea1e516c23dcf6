/*
 * Opening the editor installs a UI that copies each control message into the delegate's list, and
 * the typed reader later turns those bytes back into meter data. Until then nothing is recorded,
 * and parameter values and host edits are ignored throughout.
 */
#pragma once
// An editor delegate with a stand-in editor that records the messages sent to controls.
#include <cstring>
#include <memory>
#include <vector>

#include "IEditorDelegate.h"
#include "ISender.h"

struct RecordedMessage
{
  int ctrlTag;
  int msgTag;
  std::vector<char> data;
};

class RecordingUI : public iplug::IEditorUI
{
public:
  explicit RecordingUI(std::vector<RecordedMessage>& log) : mLog(log) {}
  void SetParamValueFromDelegate(int, double) override {}
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data) override
  {
    // The bytes are copied, so a record stays valid after the caller's buffer is gone.
    const auto* bytes = static_cast<const char*>(data);
    mLog.push_back({ctrlTag, msgTag, std::vector<char>(bytes, bytes + dataSize)});
  }
  void SendControlValueFromDelegate(int, double) override {}

private:
  // The list belongs to the creator of this UI, so no message may arrive after that list is gone.
  std::vector<RecordedMessage>& mLog;
};

class RecordingDelegate : public iplug::IEditorDelegate
{
public:
  explicit RecordingDelegate(int nParams = 0) : iplug::IEditorDelegate(nParams) {}
  void OpenEditor() { mEditorUI = std::make_unique<RecordingUI>(messages); }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void SendParameterValueFromUI(int, double) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}

  template <int N> std::vector<iplug::ISenderData<N>> SenderData() const
  {
    std::vector<iplug::ISenderData<N>> out;
    for (const RecordedMessage& m : messages)
    {
      // Size alone selects the messages; those of any other length are skipped.
      if (m.data.size() == sizeof(iplug::ISenderData<N>))
        out.push_back(*reinterpret_cast<const iplug::ISenderData<N>*>(m.data.data()));
    }
    return out;
  }

  std::vector<RecordedMessage> messages;
};
