/*
 * Wraps one loaded plug-in for the commands, from opening the bundle to processing blocks. The
 * order matters: open creates the plug-in that the other methods use, resolveSettings turns the
 * user's texts into values, prepare activates the plug-in, queueSettings hands the values over and
 * processBlock then moves audio through. Failures in the first three steps return false with a
 * message.
 */
#include "Session.h"

#include "vsthost/Strings.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>

namespace host {

using namespace Steinberg;

bool Session::open(const std::string& bundle, std::string& error) {
  module_ = vsthost::Module::Open(bundle, error);
  if (!module_) return false;
  const std::vector<vsthost::ClassInfo> classes = module_->classes();
  const vsthost::ClassInfo* cls = vsthost::FindClass(classes, vsthost::kAudioEffectCategory);
  if (!cls) {
    error = bundle + " has no audio effect class";
    return false;
  }
  name_ = cls->name;
  plugin_ = vsthost::Plugin::Create(*module_, cls, error);
  if (!plugin_) return false;
  // The query interface may sit on either half of a plug-in, so the component is asked first and
  // the controller second. If neither has it the pointer stays null, which callers test.
  gainReduction_ = plugin_->queryComponent<vsthost::IGainReductionInfo>(vsthost::IGainReductionInfo_iid);
  if (!gainReduction_)
    gainReduction_ = plugin_->queryController<vsthost::IGainReductionInfo>(vsthost::IGainReductionInfo_iid);
  return true;
}

bool Session::resolveSettings(const std::vector<std::string>& sets, std::string& error) {
  for (const std::string& set : sets) {
    // Splits at the first "=", so the text may contain more of them: "A=b=c" gives title "A" and
    // text "b=c". The argument parser has already made sure there is one.
    const size_t eq = set.find('=');
    const std::string title = set.substr(0, eq), text = set.substr(eq + 1);
    const auto parameter = plugin_->findParameter(title);
    if (!parameter) {
      error = "no parameter titled \"" + title + "\"; the parameters are:";
      for (const auto& p : plugin_->parameters()) error += "\n  " + p.title;
      return false;
    }
    const auto value = plugin_->valueFromText(parameter->id, text);
    if (!value) {
      error = "\"" + parameter->title + "\" does not take \"" + text + "\"";
      return false;
    }
    // Settings are kept in the order given, and a repeated title is added again, not merged.
    // Clamping keeps the value in the normalized range of 0 to 1.
    settings_.push_back({*parameter, text, std::clamp(*value, 0.0, 1.0)});
  }
  return true;
}

bool Session::prepare(int channels, double rate, int block, int32 sampleSize, std::string& error) {
  if (!plugin_->canProcessSampleSize(sampleSize)) {
    error = name_ + " cannot process " + SampleSizeText(sampleSize) + " samples";
    return false;
  }
  const int32 inputs = plugin_->busCount(Vst::kAudio, Vst::kInput);
  const int32 outputs = plugin_->busCount(Vst::kAudio, Vst::kOutput);
  // A count of 1 asks for mono, and every other count asks for stereo.
  const Vst::SpeakerArrangement wanted = channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
  std::vector<Vst::SpeakerArrangement> in, out;
  // Only the first bus gets the wanted layout; further ones are offered their present arrangement
  // back, because the request has to cover all buses at once.
  for (int32 i = 0; i < inputs; ++i) in.push_back(i == 0 ? wanted : plugin_->busArrangement(Vst::kInput, i).value_or(0));
  for (int32 i = 0; i < outputs; ++i) out.push_back(i == 0 ? wanted : plugin_->busArrangement(Vst::kOutput, i).value_or(0));
  plugin_->setBusArrangements(in, out);  // a refusal keeps the plug-in's own arrangement
  if (inputs > 0) plugin_->activateBus(Vst::kAudio, Vst::kInput, 0, true);
  if (outputs > 0) plugin_->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
  // VST 3 wants the setup while the plug-in is inactive, then activation, then the start of
  // processing, so these three calls cannot change places.
  if (plugin_->setupProcessing(rate, block, sampleSize) != kResultOk) {
    error = name_ + " refused " + std::to_string(rate) + " Hz with " + std::to_string(block) + "-frame blocks";
    return false;
  }
  if (plugin_->setActive(true) != kResultOk) {
    error = name_ + " failed to activate";
    return false;
  }
  plugin_->setProcessing(true);
  return true;
}

void Session::queueSettings() {
  // The value goes out twice: set directly on the plug-in and queued as a change for the next
  // process call, so the processing side receives it with the audio.
  for (const Setting& s : settings_) {
    plugin_->setNormalized(s.parameter.id, s.normalized);
    plugin_->inputChanges().add(s.parameter.id, 0, s.normalized);
  }
}

// Counts the channels of the real buffers, not those asked for in prepare, since the plug-in may
// have refused that layout.
int Session::outputChannels() const { return plugin_->buffers().channels(false, 0); }

bool Session::processBlock(const Audio& in, Audio* out, size_t from, int frames) {
  vsthost::ProcessBuffers& buffers = plugin_->buffers();
  const int inChannels = buffers.channels(true, 0);
  for (int c = 0; c < inChannels && !in.channels.empty(); ++c) {
    // When the plug-in has more inputs than the source, the last source channel is repeated: mono
    // into stereo uses index min(1, 0) = 0 for the right side. Surplus source channels are not
    // read.
    const auto& source = in.channels[std::min<size_t>(c, in.channels.size() - 1)];
    // The range from "from" to from + frames must lie within the source; the callers choose their
    // blocks and this does not check it.
    buffers.setInput(0, c, source.data() + from, frames);
  }
  if (plugin_->process(frames) != kResultOk) return false;
  if (out) {
    // Copies only the channels that both sides have, and writes at the same offset the input was
    // read from.
    for (int c = 0; c < static_cast<int>(out->channels.size()) && c < outputChannels(); ++c)
      for (int i = 0; i < frames; ++i) out->channels[c][from + i] = buffers.output(0, c, i);
  }
  return true;
}

std::string SampleSizeText(int32 sampleSize) { return sampleSize == Vst::kSample64 ? "64-bit" : "32-bit"; }

}  // namespace host
