/*
 * Runs a whole signal through the plug-in offline and reports levels before and after, with an
 * optional output file. The input is loaded first because its channel count and rate decide how
 * the session is prepared. Settings are queued ahead of the first block, then blocks are processed
 * in order into an output of the same length, with gain reduction sampled after each one. The file
 * is written last, so a failed process call leaves none behind.
 */
#include "Commands.h"
#include "Session.h"

#include <cmath>
#include <cstdio>

namespace host {
namespace {

constexpr int kDefaultBlock = 512;
constexpr double kDefaultSeconds = 8.0;

struct GainReductionTrack {
  bool seen = false;
  double last = 0, largest = 0, sum = 0;
  int blocks = 0;
  void add(double db) {
    // One infinite or NaN reading would spoil the sum for good, so such values are left out of all
    // the figures.
    if (!std::isfinite(db)) return;
    last = db;
    // Compares by size but keeps the sign: after -3, -7.5 and 2 the largest is -7.5, the last is 2
    // and the average is -8.5 / 3, about -2.8.
    if (!seen || std::abs(db) > std::abs(largest)) largest = db;
    seen = true;
    sum += db;
    ++blocks;
  }
  double average() const { return blocks > 0 ? sum / blocks : 0.0; }
};

void PrintLevels(const char* what, const Audio& audio, const char* meaning) {
  const Levels levels = MeasureLevels(audio);
  std::printf("%s: peak %sFS, RMS %sFS  (%s)\n", what, FormatDb(levels.peakDb).c_str(),
              FormatDb(levels.rmsDb).c_str(), meaning);
}

std::optional<Audio> LoadInput(const Options& o, std::string& error) {
  // The length option shapes only the generated signal; a file is rendered in full.
  if (o.in.empty()) return GenerateTestSignal(o.rate, o.seconds > 0 ? o.seconds : kDefaultSeconds);
  auto audio = ReadAudioFile(o.in, error);
  // There is no resampling, so the file's own rate wins. The notice needs rateGiven because the
  // default of 48000 alone does not show that the user asked for it.
  if (audio && o.rateGiven && audio->rate != o.rate)
    std::fprintf(stderr, "skelvane-host: %s is at %.0f Hz; rendering at that rate\n", o.in.c_str(), audio->rate);
  return audio;
}

}  // namespace

int RunRender(const Options& o) {
  std::string error;
  const auto input = LoadInput(o, error);
  Session session;
  // Each step runs only if the one before it succeeded, so error holds the message of the step
  // that failed.
  if (!input || !session.open(o.bundle, error) || !session.resolveSettings(o.sets, error)) {
    std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
    return 1;
  }
  const int block = o.block > 0 ? o.block : kDefaultBlock;
  const Steinberg::int32 size = o.sampleSize.value_or(Steinberg::Vst::kSample32);
  if (!session.prepare(static_cast<int>(input->channels.size()), input->rate, block, size, error)) {
    std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %s, %.0f Hz, %d-frame blocks, %zu frames in\n", session.name().c_str(),
              SampleSizeText(size).c_str(), input->rate, block, input->frames());
  // Shows the plug-in's own wording of the value it was given, which may be rounded, and falls
  // back to the user's text.
  for (const Setting& s : session.settings())
    std::printf("set %s = %s (normalized %.6f)\n", s.parameter.title.c_str(),
                session.plugin().displayText(s.parameter.id, s.normalized).value_or(s.text).c_str(), s.normalized);

  Audio output;
  output.rate = input->rate;
  // Allocated in full up front because processBlock writes at an offset and does not grow it. Its
  // length equals the input's, so a tail that rings on after the input is not captured.
  output.channels.assign(static_cast<size_t>(session.outputChannels()), std::vector<double>(input->frames()));
  GainReductionTrack reduction;
  session.queueSettings();
  for (size_t at = 0; at < input->frames(); at += static_cast<size_t>(block)) {
    // For 1200 frames in blocks of 512 the calls take 512, 512 and 176.
    const int frames = static_cast<int>(std::min<size_t>(block, input->frames() - at));
    if (!session.processBlock(*input, &output, at, frames)) {
      std::fprintf(stderr, "skelvane-host: process failed at frame %zu\n", at);
      return 1;
    }
    // Read once per block, so the average counts a short final block as much as a full one.
    if (auto* gr = session.gainReduction()) reduction.add(gr->getGainReductionValueInDb());
  }

  PrintLevels("input ", *input, "going in: the loudest sample and the average level");
  PrintLevels("output", output, "coming out: the same two figures");
  if (session.gainReduction())
    std::printf("gain reduction (host query): last %s, average %s, largest %s  (how far the level was turned "
                "down: in the final block, over all blocks, at most)\n",
                FormatDb(reduction.last).c_str(), FormatDb(reduction.average()).c_str(),
                FormatDb(reduction.largest).c_str());
  else
    std::printf("gain reduction: the plug-in offers no gain-reduction query\n");
  if (session.plugin().latencySamples() > 0)
    std::printf("latency: %u frames (not compensated)\n", session.plugin().latencySamples());
  if (!o.out.empty()) {
    if (!WriteAudioFile(o.out, output, error)) {
      std::fprintf(stderr, "skelvane-host: %s\n", error.c_str());
      return 1;
    }
    std::printf("wrote %s\n", o.out.c_str());
  }
  return 0;
}

}  // namespace host
