// A loaded plug-in set up for the tool's commands: settings by title, buses for the audio, block runs.
#pragma once

#include "Args.h"
#include "Audio.h"

#include "vsthost/GainReductionInfo.h"
#include "vsthost/Plugin.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

struct Setting {
  vsthost::ParameterInfo parameter;
  std::string text;
  Steinberg::Vst::ParamValue normalized = 0;
};

class Session {
 public:
  // Loads the bundle and creates its first audio effect class. False with a message on failure.
  bool open(const std::string& bundle, std::string& error);
  // Resolves every "Title=text" through the plug-in's own parsing of typed values.
  bool resolveSettings(const std::vector<std::string>& sets, std::string& error);
  // Arranges the main buses for the channel count (or keeps the plug-in's own), sets up and activates.
  bool prepare(int channels, double rate, int block, Steinberg::int32 sampleSize, std::string& error);
  // The settings as parameter changes at offset 0 of the next block, and on the controller.
  void queueSettings();
  // One block: copies in[from, from + frames) to the inputs, processes, copies the outputs into out.
  bool processBlock(const Audio& in, Audio* out, size_t from, int frames);

  vsthost::Plugin& plugin() { return *plugin_; }
  const std::vector<Setting>& settings() const { return settings_; }
  int outputChannels() const;
  vsthost::IGainReductionInfo* gainReduction() const { return gainReduction_.get(); }
  std::string name() const { return name_; }

 private:
  std::unique_ptr<vsthost::Module> module_;  // declared first: outlives the plug-in
  std::unique_ptr<vsthost::Plugin> plugin_;
  std::string name_;
  std::vector<Setting> settings_;
  Steinberg::IPtr<vsthost::IGainReductionInfo> gainReduction_;
};

std::string SampleSizeText(Steinberg::int32 sampleSize);

}  // namespace host
