/*
 * Converts between interleaved audio files and the planar Audio used by the rest of the tool. Both
 * directions go through one interleaved buffer holding the whole file, and failures come back as a
 * message with the path in it.
 */
#include "Audio.h"

#include <sndfile.h>

namespace host {

std::optional<Audio> ReadAudioFile(const std::string& path, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    // No handle exists after a failed open, so the library's general error text is asked for with
    // a null handle.
    error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return std::nullopt;
  }
  if (info.channels < 1 || info.frames < 0 || info.samplerate <= 0) {
    sf_close(file);
    error = path + ": no audio in it";
    return std::nullopt;
  }
  std::vector<double> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t got = sf_readf_double(file, interleaved.data(), info.frames);
  sf_close(file);
  Audio audio;
  audio.rate = info.samplerate;
  // Sized by the frames actually decoded, not by the header: if it promises 1000 and 900 can be
  // read, the result has 900 and no silent padding.
  audio.channels.assign(static_cast<size_t>(info.channels), std::vector<double>(static_cast<size_t>(got)));
  // Sample c of frame f sits at f * channels + c; in a stereo file, channel 1 of frame 3 is at 3 *
  // 2 + 1 = 7.
  for (sf_count_t f = 0; f < got; ++f)
    for (int c = 0; c < info.channels; ++c)
      audio.channels[c][f] = interleaved[static_cast<size_t>(f) * info.channels + c];
  return audio;
}

bool WriteAudioFile(const std::string& path, const Audio& audio, std::string& error) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(audio.rate);
  info.channels = static_cast<int>(audio.channels.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  std::vector<double> interleaved(audio.frames() * audio.channels.size());
  for (size_t f = 0; f < audio.frames(); ++f)
    for (size_t c = 0; c < audio.channels.size(); ++c) interleaved[f * audio.channels.size() + c] = audio.channels[c][f];
  const auto frames = static_cast<sf_count_t>(audio.frames());
  const bool ok = sf_writef_double(file, interleaved.data(), frames) == frames;
  if (!ok) error = "cannot write " + path + ": " + sf_strerror(file);
  // Closing can fail too when the last data is written out. The file is closed in either case, but
  // an earlier write error keeps its own message.
  if (sf_close(file) != 0 && ok) {
    error = "cannot finish " + path;
    return false;
  }
  return ok;
}

}  // namespace host
