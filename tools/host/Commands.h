#pragma once

#include "Args.h"

namespace host {

// Each returns the process exit code: 0 done, 1 the plug-in or a file failed.
int RunInfo(const Options& options);
int RunRender(const Options& options);
int RunBench(const Options& options);
int RunSnapshot(const Options& options);
int RunPlay(const Options& options);

}  // namespace host
