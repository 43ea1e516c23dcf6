// skelvane-host: loads a VST3 bundle and prints its description, renders audio through it, times it or
// takes a picture of its editor, or plays audio through it in real time (with its editor open).
#include "Args.h"
#include "Commands.h"

#include <cstdio>

int main(int argc, char** argv) {
  std::string error;
  const auto options = host::ParseArgs(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "skelvane-host: %s\n%s", error.c_str(), host::Usage());
    return 2;
  }
  if (options->command == "info") return host::RunInfo(*options);
  if (options->command == "render") return host::RunRender(*options);
  if (options->command == "bench") return host::RunBench(*options);
  if (options->command == "snapshot") return host::RunSnapshot(*options);
  if (options->command == "play") return host::RunPlay(*options);
  std::fprintf(stderr, "skelvane-host: unknown command \"%s\"\n%s", options->command.c_str(), host::Usage());
  return 2;
}
