/*
 * Prints what a plug-in bundle says about itself: first its factory and classes, then one live
 * instance with its buses and parameters. The factory part opens the module on its own, and the
 * instance comes from a Session that is opened but not prepared for processing. Nothing is
 * rendered. Output goes to stdout as it is gathered, so a bundle whose instance fails still shows
 * its factory.
 */
#include "Commands.h"
#include "Session.h"

#include "vsthost/Strings.h"

#include <cstdio>

namespace host {
namespace {

using namespace Steinberg;

// Reports failure only through the error text, which RunInfo tests for being empty. The module
// handle is local and is let go on return, before the session opens the bundle again.
void PrintFactory(const std::string& bundle, std::string& error) {
  auto module = vsthost::Module::Open(bundle, error);
  if (!module) return;
  const vsthost::FactoryInfo f = module->factoryInfo();
  std::printf("module %s\nfactory: vendor \"%s\", url \"%s\", email \"%s\", flags 0x%x\n",
              module->libraryPath().c_str(), f.vendor.c_str(), f.url.c_str(), f.email.c_str(),
              static_cast<unsigned>(f.flags));
  for (const vsthost::ClassInfo& c : module->classes()) {
    std::printf("class %s \"%s\" (%s)\n", c.cidText.c_str(), c.name.c_str(), c.category.c_str());
    // A class without an SDK version gets just the line above, without its further details.
    if (!c.sdkVersion.empty())
      std::printf("  subcategories \"%s\", vendor \"%s\", version \"%s\", sdk \"%s\", flags 0x%x\n",
                  c.subCategories.c_str(), c.vendor.c_str(), c.version.c_str(), c.sdkVersion.c_str(), c.classFlags);
  }
}

void PrintBuses(vsthost::Plugin& p) {
  // The loops give a fixed order: audio in, audio out, event in, event out.
  for (Vst::MediaType type : {Vst::kAudio, Vst::kEvent}) {
    for (Vst::BusDirection dir : {Vst::kInput, Vst::kOutput}) {
      for (int32 i = 0; i < p.busCount(type, dir); ++i) {
        const auto bus = p.busInfo(type, dir, i);
        // A bus that gives no information is left out, but the others keep their real index, so a
        // gap in the numbers shows it.
        if (!bus) continue;
        std::printf("bus %s %s %d \"%s\": %d channels, %s%s\n", type == Vst::kAudio ? "audio" : "event",
                    dir == Vst::kInput ? "in" : "out", i, bus->name.c_str(), bus->channelCount,
                    bus->busType == Vst::kMain ? "main" : "aux",
                    bus->flags & Vst::BusInfo::kDefaultActive ? ", active by default" : "");
      }
    }
  }
}

// Each word brings its own leading space, so the result can follow the comma in the parameter line
// directly and is empty when none of these flags is set.
std::string FlagText(int32 flags) {
  std::string out;
  if (flags & Vst::ParameterInfo::kCanAutomate) out += " automatable";
  if (flags & Vst::ParameterInfo::kIsReadOnly) out += " read-only";
  if (flags & Vst::ParameterInfo::kIsList) out += " list";
  if (flags & Vst::ParameterInfo::kIsHidden) out += " hidden";
  if (flags & Vst::ParameterInfo::kIsBypass) out += " bypass";
  return out;
}

// Every step of a stepped parameter (up to 24), otherwise five points across the range.
std::string DisplayTexts(const vsthost::Plugin& p, const vsthost::ParameterInfo& info) {
  std::string out;
  // A step count of n means n + 1 values: 3 steps give four points at 0, 1/3, 2/3 and 1. A count
  // of 0 means continuous, and it shares the five points 0, 0.25, 0.5, 0.75 and 1 with counts of
  // 24 and more. There are at least two points either way, so the division by points - 1 is sound.
  const bool stepped = info.stepCount > 0 && info.stepCount < 24;
  const int32 points = stepped ? info.stepCount + 1 : 5;
  for (int32 i = 0; i < points; ++i) {
    const double v = static_cast<double>(i) / (points - 1);
    // A value the plug-in cannot put into words shows as "?", which keeps the later texts in their
    // places.
    out += (i ? " | " : "") + p.displayText(info.id, v).value_or("?");
  }
  return out;
}

void PrintParameters(const vsthost::Plugin& p) {
  const auto parameters = p.parameters();
  std::printf("%zu parameters:\n", parameters.size());
  for (const vsthost::ParameterInfo& info : parameters) {
    std::printf("  %u \"%s\"", info.id, info.title.c_str());
    // The short title appears only where it adds something to the full one.
    if (!info.shortTitle.empty() && info.shortTitle != info.title) std::printf(" (\"%s\")", info.shortTitle.c_str());
    std::printf(" [%s] steps %d, default %.6f = \"%s\",%s\n", info.units.c_str(), info.stepCount,
                info.defaultNormalized, p.displayText(info.id, info.defaultNormalized).value_or("?").c_str(),
                FlagText(info.flags).c_str());
    std::printf("      %s\n", DisplayTexts(p, info).c_str());
  }
}

}  // namespace

int RunInfo(const Options& o) {
  std::string error;
  PrintFactory(o.bundle, error);
  Session session;
  // The session is not opened once the factory step has failed, so the first error is the one
  // printed.
  if (!error.empty() || !session.open(o.bundle, error)) {
    std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
    return 1;
  }
  vsthost::Plugin& p = session.plugin();
  // A single component and a separate controller class are told apart here because both are valid
  // plug-in layouts.
  std::printf("instance of \"%s\": controller %s; samples:%s%s; latency %u, tail %u\n", session.name().c_str(),
              !p.controller() ? "none" : p.separateController() ? "a separate class" : "the same object",
              p.canProcessSampleSize(Vst::kSample32) ? " 32-bit" : "",
              p.canProcessSampleSize(Vst::kSample64) ? " 64-bit" : "", p.latencySamples(), p.tailSamples());
  std::printf("gain-reduction query: %s\n", session.gainReduction() ? "offered" : "not offered");
  PrintBuses(p);
  PrintParameters(p);
  return 0;
}

}  // namespace host
