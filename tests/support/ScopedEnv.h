#pragma once
// Sets (or, for nullopt, unsets) an environment variable for one scope and restores it afterwards.
#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnv
{
public:
  ScopedEnv(const char* name, std::optional<std::string> value) : mName(name)
  {
    if (const char* old = std::getenv(name))
      mOld = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv()
  {
    if (mOld)
      setenv(mName, mOld->c_str(), 1);
    else
      unsetenv(mName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* mName;
  std::optional<std::string> mOld;
};
