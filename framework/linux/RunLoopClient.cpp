#include "RunLoopClient.h"

#include <atomic>

#include "IPlugConstants.h"

using namespace Steinberg;

namespace iplug
{
namespace
{
// A reference-counted VST3 object answering FUnknown and one interface (compared through the SDK's
// inline IDs, so that this code needs no interface-ID objects of its own).
template <class Interface>
class Handler : public Interface
{
public:
  Handler(const TUID& iid, std::function<void()> call)
    : mIid(iid)
    , mCall(std::move(call))
  {
  }
  virtual ~Handler() = default;
  // The editor is gone: later calls do nothing.
  void Forget() { mCall = nullptr; }

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, FUnknown_iid) || FUnknownPrivate::iidEqual(iid, mIid))
    {
      this->addRef();
      *obj = static_cast<Interface*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++mRefs; }
  uint32 PLUGIN_API release() override
  {
    const uint32 left = --mRefs;
    if (left == 0)
      delete this;
    return left;
  }

protected:
  void Call()
  {
    if (mCall)
      mCall();
  }

private:
  const TUID& mIid;
  std::atomic<uint32> mRefs{1};
  std::function<void()> mCall;
};
} // namespace

class RunLoopClient::FdHandler : public Handler<Linux::IEventHandler>
{
public:
  explicit FdHandler(std::function<void()> call) : Handler(Linux::IEventHandler_iid, std::move(call)) {}
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { Call(); }
};

class RunLoopClient::TimerHandler : public Handler<Linux::ITimerHandler>
{
public:
  explicit TimerHandler(std::function<void()> call) : Handler(Linux::ITimerHandler_iid, std::move(call)) {}
  void PLUGIN_API onTimer() override { Call(); }
};

bool RunLoopClient::Start(Linux::IRunLoop* loop, int fd, Callbacks callbacks)
{
  Stop();
  if (!loop)
    return false;
  mLoop = loop;
  mFd = owned(new FdHandler(std::move(callbacks.onDescriptor)));
  mIdle = owned(new TimerHandler(std::move(callbacks.onIdle)));
  mOnFrame = std::move(callbacks.onFrame);
  mFrame = owned(new TimerHandler([this] {
    if (mFrameRunning && mOnFrame)
      mOnFrame();
  }));
  const bool ok = loop->registerEventHandler(mFd, fd) == kResultOk &&
                  loop->registerTimer(mIdle, kIdleTimerMs) == kResultOk;
  if (!ok)
    Stop();
  return ok;
}

RunLoopClient::RunLoopClient() = default;
RunLoopClient::~RunLoopClient() { Stop(); }

bool RunLoopClient::StartFrameClock()
{
  if (!mLoop || mFrameRefused)
    return false;
  if (mFrameRunning)
    return true;
  mFrameRunning = mLoop->registerTimer(mFrame, kFrameTimerMs) == kResultOk;
  mFrameRefused = !mFrameRunning;
  return mFrameRunning;
}

void RunLoopClient::StopFrameClock()
{
  if (!mFrameRunning)
    return;
  mFrameRunning = false;
  // From inside the frame clock's own callback too: mFrame keeps the handler alive, whatever the host
  // does with its reference.
  mLoop->unregisterTimer(mFrame);
}

void RunLoopClient::Stop()
{
  if (!mLoop)
    return;
  // Unregistering what was never registered is harmless to a host.
  mLoop->unregisterEventHandler(mFd);
  mLoop->unregisterTimer(mIdle);
  StopFrameClock();
  mFd->Forget();
  mIdle->Forget();
  mFrame->Forget();
  mFd = nullptr;
  mIdle = nullptr;
  mFrame = nullptr;
  mOnFrame = nullptr;
  mFrameRefused = false;
  mLoop = nullptr;
}
} // namespace iplug
