// The module's entry points besides GetPluginFactory (which the plug-in defines): Linux hosts call
// ModuleEntry after dlopen and ModuleExit before dlclose; InitDll and ExitDll are kept for hosts that
// look for them. Calls are counted so that nested entries balance.
#include <atomic>

#include "pluginterfaces/base/fplatform.h"

namespace
{
std::atomic<int> gModuleCounter{0};
}

extern "C"
{
  SMTG_EXPORT_SYMBOL bool ModuleEntry(void*)
  {
    ++gModuleCounter;
    return true;
  }

  SMTG_EXPORT_SYMBOL bool ModuleExit()
  {
    int count = gModuleCounter.load();
    while (count > 0 && !gModuleCounter.compare_exchange_weak(count, count - 1))
    {
    }
    return count > 0;
  }

  SMTG_EXPORT_SYMBOL bool InitDll()
  {
    return ModuleEntry(nullptr);
  }
  SMTG_EXPORT_SYMBOL bool ExitDll()
  {
    return ModuleExit();
  }
}
