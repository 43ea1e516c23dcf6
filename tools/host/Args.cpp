/*
 * Parses the command line in one pass into Options, stopping at the first error with a message.
 * Switches without a value are handled in ParseArgs; other words starting with "--" take the next
 * argument and go through ParseOption, and the rest are collected as positionals. Options are
 * checked for range but not for whether the chosen command uses them.
 */
#include "Args.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace host {
namespace {

// Accepts the text only if the number uses all of it: "48000Hz" parses 48000, stops at "H" and is
// refused. In that case out has already been overwritten, which does not matter here because the
// caller then drops the whole Options.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseOption(Options& o, std::string_view name, std::string_view value, std::string& error) {
  if (name == "--in") {
    o.in = value;
  } else if (name == "--out") {
    o.out = value;
  } else if (name == "--set") {
    // Only the presence of "=" can be checked here; the title and text are matched once the
    // plug-in is loaded, in Session::resolveSettings.
    if (value.find('=') == std::string_view::npos) {
      error = "--set takes \"Parameter Title=text\", got \"" + std::string(value) + "\"";
      return false;
    }
    o.sets.emplace_back(value);
  } else if (name == "--block") {
    if (!ParseNumber(value, o.block) || o.block < 1 || o.block > 65536) {
      error = "--block takes a frame count from 1 to 65536";
      return false;
    }
  } else if (name == "--rate") {
    // from_chars also reads "nan" and "inf". NaN would pass both range comparisons, since each is
    // false for it, so the finite check is needed.
    if (!ParseNumber(value, o.rate) || !std::isfinite(o.rate) || o.rate < 8000 || o.rate > 768000) {
      error = "--rate takes a sample rate from 8000 to 768000 Hz";
      return false;
    }
    o.rateGiven = true;
  } else if (name == "--seconds") {
    // Zero is refused because in Options it means the command's default.
    if (!ParseNumber(value, o.seconds) || !std::isfinite(o.seconds) || o.seconds <= 0 || o.seconds > 3600) {
      error = "--seconds takes a duration above 0 and up to 3600";
      return false;
    }
  } else if (name == "--cpu") {
    // Cores 0 to 1023 fit the fixed-size set that the bench command fills when it pins itself.
    if (!ParseNumber(value, o.cpu) || o.cpu < 0 || o.cpu >= 1024) {
      error = "--cpu takes a core number from 0";
      return false;
    }
  } else {
    error = "unknown option " + std::string(name);
    return false;
  }
  return true;
}

}  // namespace

std::optional<Options> ParseArgs(int argc, char** argv, std::string& error) {
  Options o;
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--editor") {
      o.editor = true;
    } else if (arg == "--float32" || arg == "--float64") {
      o.sampleSize = arg == "--float32" ? Steinberg::Vst::kSample32 : Steinberg::Vst::kSample64;
    } else if (arg.starts_with("--")) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return std::nullopt;
      }
      // The next argument is taken as the value whatever it looks like, so "--in --editor" reads a
      // file called "--editor" and opens no editor.
      if (!ParseOption(o, arg, argv[++i], error)) return std::nullopt;
    } else {
      positional.push_back(arg);
    }
  }
  // Checked after the loop, so options may stand before, between or after the command and the
  // bundle.
  if (positional.size() != 2) {
    error = "expected a command and a bundle";
    return std::nullopt;
  }
  o.command = positional[0];
  o.bundle = positional[1];
  return o;
}

const char* Usage() {
  return "usage:\n"
         "  skelvane-host info BUNDLE\n"
         "  skelvane-host render BUNDLE [--in IN.wav] [--out OUT.wav] [--set \"Title=text\" ...]\n"
         "                [--block N] [--rate R] [--float32|--float64] [--seconds S]\n"
         "  skelvane-host bench BUNDLE [--set \"Title=text\" ...] [--block N] [--rate R]\n"
         "                [--float32|--float64] [--seconds S] [--cpu N]\n"
         "  skelvane-host snapshot BUNDLE --out FILE.png [--set \"Title=text\" ...] [--seconds S]\n"
         "  skelvane-host play BUNDLE [--editor] [--in IN.wav] [--set \"Title=text\" ...] [--block N] [--rate R]\n"
         "                [--seconds S]\n";
}

}  // namespace host
