// Command-line options of skelvane-host.
#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
  std::string command, bundle;
  std::string in, out;
  std::vector<std::string> sets;  // "Title=text"
  int block = 0;                  // 0: the command's default
  double rate = 48000.0;
  bool rateGiven = false;
  std::optional<Steinberg::int32> sampleSize;  // unset: 32 bit
  double seconds = 0.0;           // 0: the command's default
  int cpu = -1;                   // bench: the core to run on, -1 for any
  bool editor = false;            // play: with the editor open
};

// Null with a message on bad input.
std::optional<Options> ParseArgs(int argc, char** argv, std::string& error);
const char* Usage();

}  // namespace host
