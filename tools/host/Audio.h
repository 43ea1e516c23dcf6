// Planar audio in doubles, audio files through libsndfile, the generated test signal and levels.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

struct Audio {
  double rate = 48000.0;
  std::vector<std::vector<double>> channels;  // [channel][frame]
  size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

std::optional<Audio> ReadAudioFile(const std::string& path, std::string& error);
// 32-bit float WAV, so that levels above full scale survive.
bool WriteAudioFile(const std::string& path, const Audio& audio, std::string& error);

// A stereo drum-like pattern at 120 BPM whose bars alternate loud (peaks near -1 dBFS) and quiet
// (about 17 dB lower): material on which a compressor audibly works.
Audio GenerateTestSignal(double rate, double seconds);

struct Levels {
  double peakDb, rmsDb;  // dBFS over all channels; -inf for silence
};
Levels MeasureLevels(const Audio& audio);
std::string FormatDb(double db);

}  // namespace host
