// The command-line tool, run as a user runs it, on the fixture bundle (and the third-party one).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "DataFolders.h"

namespace {

namespace fs = std::filesystem;

// The status is the command's exit code, or -1 if it could not be started or did not exit
// normally.
struct Result {
  int status;
  std::string output;  // stdout and stderr
};

// Runs the line through the shell with stderr joined to stdout, so messages from both can be
// searched in one string. The output is read to its end before pclose, which waits for the command
// and gives its status.
Result Shell(const std::string& commandLine) {
  const std::string command = commandLine + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string output;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Only the tool's path is quoted here. The arguments go to the shell as they are, so callers quote
// paths and settings that contain spaces.
Result Tool(const std::string& args) { return Shell(std::string("'") + HOST_TOOL + "' " + args); }

// Returns the first capture group of the first match. Without a match the result is NaN, which
// fails each comparison made with it, so a missing figure cannot pass unnoticed.
double Number(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return std::nan("");
  return std::stod(m[1].str());
}

// Gives each test a new folder of its own and deletes it afterwards with all that the test wrote
// there.
class ToolTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/vsthost-tool-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  // The tool's plug-ins keep to a data folder of the test's, with the update check switched off.
  std::string InDataHome(const std::string& args) const {
    // The folder and the marker file are made when the command line is built, so they are in place
    // before the tool starts. Only the environment of that one command is changed.
    const fs::path maker = hollowmere::MakerDataFolder((dir_ / "data").string());
    fs::create_directories(maker);
    std::ofstream(maker / "updates-off");
    return "env XDG_DATA_HOME='" + (dir_ / "data").string() + "' '" + HOST_TOOL + "' " + args;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ToolTest, InfoListsClassesBusesAndParameters) {
  const Result r = Tool(std::string("info ") + FIXTURE_BUNDLE);
  ASSERT_EQ(r.status, 0) << r.output;
  // Each text is searched for on its own, so their order in the output is not checked. The three
  // gain texts are those at normalized 0, 0.25 and 0.5.
  for (const char* expected : {"\"Host Fixture\" (Audio Module Class)", "controller the same object",
                               "samples: 32-bit 64-bit", "bus audio in 0 \"In\": 2 channels, main",
                               "7 \"Gain\" [dB] steps 0, default 0.500000 = \"0.0\"", "-24.0 | -12.0 | 0.0",
                               "Off | On", "bypass", "11 \"Level\"", "read-only", "gain-reduction query: offered"})
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
}

TEST_F(ToolTest, RenderAppliesSettingsAndReportsLevels) {
  const std::string out = (dir_ / "out.wav").string();
  const Result r = Tool(std::string("render ") + FIXTURE_BUNDLE + " --seconds 2 --set \"Gain=-6\" --out '" + out + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  const double inPeak = Number(r.output, "input : peak (-?[0-9.]+) dBFS");
  const double outPeak = Number(r.output, "output: peak (-?[0-9.]+) dBFS");
  const double inRms = Number(r.output, "input : peak [^,]+, RMS (-?[0-9.]+) dBFS");
  EXPECT_NEAR(inPeak, -1.0, 0.01);
  // The input peaks at -1 dBFS, so a gain of -6 dB should bring the output to about -7 dBFS.
  EXPECT_NEAR(outPeak, inPeak - 6.0, 0.01);
  EXPECT_LT(inRms, inPeak - 6.0);  // a pattern with quiet bars, not a constant
  EXPECT_NE(r.output.find("gain reduction (host query): last -3.50 dB, average -3.50 dB, largest -3.50 dB"),
            std::string::npos)
      << r.output;
  ASSERT_TRUE(fs::exists(out));
  // Two seconds of 48000 frames with 2 channels of 4 bytes make 768000 bytes of samples; the file
  // is larger because of its header.
  EXPECT_GT(fs::file_size(out), 2u * 48000 * 2 * 4);

  // Feeds the rendered file back in, so its input peak must equal the output peak reported before.
  // 96000 frames are no multiple of 77: 1246 full blocks leave a last one of 58 frames.
  const Result again = Tool(std::string("render ") + FIXTURE_BUNDLE + " --in '" + out + "' --float64 --block 77");
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NEAR(Number(again.output, "input : peak (-?[0-9.]+) dBFS"), outPeak, 0.01);
  EXPECT_NE(again.output.find("64-bit, 48000 Hz, 77-frame blocks, 96000 frames"), std::string::npos) << again.output;
}

TEST_F(ToolTest, PlayLoopsAFileAtItsOwnRate) {
  const std::string file = (dir_ / "in.wav").string(), shortFile = (dir_ / "short.wav").string();
  const std::string render = std::string("render ") + FIXTURE_BUNDLE;
  // 0.1 s at 44100 Hz is 4410 frames, while 0.3 s of playing needs 13230, so the file has to go
  // round three times.
  ASSERT_EQ(Tool(render + " --rate 44100 --seconds 0.1 --out '" + file + "'").status, 0);
  // 0.001 s at 48000 Hz is 48 frames, fewer than one 64-frame block, which is what the refusal
  // below depends on.
  ASSERT_EQ(Tool(render + " --seconds 0.001 --out '" + shortFile + "'").status, 0);
  const Result r = Tool(std::string("play ") + FIXTURE_BUNDLE + " --in '" + file + "' --seconds 0.3");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("(64-frame blocks, 44100 Hz)"), std::string::npos) << r.output;
  const Result tooShort = Tool(std::string("play ") + FIXTURE_BUNDLE + " --in '" + shortFile + "'");
  EXPECT_EQ(tooShort.status, 1);
  EXPECT_NE(tooShort.output.find("is shorter than one block"), std::string::npos) << tooShort.output;
}

// Each row pairs arguments with the exit status and a part of the message. Status 2 is expected
// for malformed option values, an unknown command and info without a bundle; the other rows expect
// 1, including snapshot without --out.
TEST_F(ToolTest, BadInputGetsAClearRefusal) {
  struct Case {
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {std::string("render ") + FIXTURE_BUNDLE + " --set \"Volume=3\"", 1, "no parameter titled \"Volume\""},
      {std::string("render ") + FIXTURE_BUNDLE + " --set \"Gain=loud\"", 1, "\"Gain\" does not take \"loud\""},
      {std::string("render ") + FIXTURE_BUNDLE + " --in /no/such.wav", 1, "cannot read /no/such.wav"},
      {std::string("render ") + FIXTURE_BUNDLE + " --block 0", 2, "--block takes"},
      {std::string("render ") + FIXTURE_BUNDLE + " --set Gain", 2, "--set takes"},
      {"render /no/such.vst3", 1, "cannot load"},
      {std::string("snapshot ") + FIXTURE_BUNDLE, 1, "snapshot needs --out"},
      {std::string("snapshot ") + FIXTURE_BUNDLE + " --out x.png", 1, "the controller has no view"},
      {"dance x", 2, "unknown command"},
      {"play /no/such.vst3 --editor", 1, "cannot load"},
      {std::string("play ") + FIXTURE_BUNDLE + " --in /no/such.wav", 1, "cannot read /no/such.wav"},
      {"info", 2, "usage:"},
  };
  for (const Case& c : cases) {
    // Failures are not fatal here, so one bad row does not hide the rest, and the arguments are
    // printed to show which row it was.
    const Result r = Tool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST_F(ToolTest, BenchReportsTime) {
  const Result r = Tool(std::string("bench ") + FIXTURE_BUNDLE + " --seconds 0.2 --float64 --cpu 0");
  ASSERT_EQ(r.status, 0) << r.output;
  // The 0.2 s asked for is the total: five runs share it, at 0.04 s each.
  EXPECT_NE(r.output.find("64-bit, 48000 Hz, 64-frame blocks, 2 channels, 5 runs of 0.04 s, on core 0"),
            std::string::npos) << r.output;
  EXPECT_GT(Number(r.output, "ns per frame: median ([0-9.]+)"), 0.0) << r.output;
}

TEST_F(ToolTest, ThirdPartyCompressorRendersAndBenches) {
  if (!fs::exists("/usr/lib/vst3/ZamCompX2.vst3")) GTEST_SKIP() << "zam-plugins is not installed";
  const Result r = Tool("render /usr/lib/vst3/ZamCompX2.vst3 --seconds 2 --set Threshold=-30 --set Ratio=8");
  ASSERT_EQ(r.status, 0) << r.output;
  // Compares RMS and not peaks, because the aim is a drop of more than 6 dB in the average level.
  EXPECT_LT(Number(r.output, "output: peak [^,]+, RMS (-?[0-9.]+) dBFS"),
            Number(r.output, "input : peak [^,]+, RMS (-?[0-9.]+) dBFS") - 6.0)
      << r.output;
  EXPECT_NE(r.output.find("offers no gain-reduction query"), std::string::npos);
  const Result bench = Tool("bench /usr/lib/vst3/ZamCompX2.vst3 --seconds 0.2 --set Threshold=-30");
  EXPECT_EQ(bench.status, 0) << bench.output;
  // The bundle handles 32-bit samples only, so the run must end with status 1 and a stated reason
  // and not fall back to the other size.
  const Result wide = Tool("bench /usr/lib/vst3/ZamCompX2.vst3 --seconds 0.2 --float64");
  EXPECT_EQ(wide.status, 1);
  EXPECT_NE(wide.output.find("cannot process 64-bit samples"), std::string::npos) << wide.output;
}

#ifdef SKELVANE_BUNDLE
// The form the set-up script uses, on the plug-in this project builds.
TEST_F(ToolTest, SkelvaneInfoAndRender) {
  const Result info = Shell(InDataHome(std::string("info '") + SKELVANE_BUNDLE + "'"));
  ASSERT_EQ(info.status, 0) << info.output;
  // The line break after bypass ties that text to the end of an output line.
  for (const char* expected : {"\"Skelvane\" (Audio Module Class)", "samples: 32-bit 64-bit", "\"Drive\" [dB]",
                               "\"Peak Reduction\"", "gain-reduction query: offered", "bypass\n"})
    EXPECT_NE(info.output.find(expected), std::string::npos) << expected << "\n" << info.output;

  const std::string out = (dir_ / "render.wav").string();
  // The single quotes guard the paths and the double quotes the settings, whose titles contain
  // spaces. The shell removes both before the tool sees its arguments.
  const Result r = Shell(InDataHome(std::string("render '") + SKELVANE_BUNDLE + "' --out '" + out +
                                  "' --set \"Left Model=RA-DE\" --set \"RA-DE Drive=4\" --set \"RA-DE Attack=0\""
                                  " --set \"Auto Gain=on\" --seconds 2"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("set Left Model = RA-DE"), std::string::npos) << r.output;
  // The setting was given as 4 but is reported as 4.0, so the tool prints the plug-in's own text
  // for the value.
  EXPECT_NE(r.output.find("set RA-DE Drive = 4.0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("(going in: the loudest sample and the average level)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("gain reduction (host query): last"), std::string::npos) << r.output;
  // The figures show the compression: lower peaks, reduction on the hits, and auto gain keeps the
  // output about as loud as the input.
  const double inPeak = Number(r.output, "input : peak (-?[0-9.]+) dBFS");
  const double outPeak = Number(r.output, "output: peak (-?[0-9.]+) dBFS");
  EXPECT_LT(outPeak, inPeak - 2.) << r.output;
  // Reduction is reported as a negative number, so less than -6 means that more than 6 dB was
  // taken off at the strongest point.
  EXPECT_LT(Number(r.output, "largest (-?[0-9.]+) dB"), -6.) << r.output;
  EXPECT_LT(Number(r.output, "average (-?[0-9.]+) dB"), -1.) << r.output;
  // This pattern spells out the peak part as well, so the captured figure is the RMS that follows
  // it on the same line.
  const double inRms = Number(r.output, "input : peak -?[0-9.]+ dBFS, RMS (-?[0-9.]+) dBFS");
  const double outRms = Number(r.output, "output: peak -?[0-9.]+ dBFS, RMS (-?[0-9.]+) dBFS");
  // The peaks fell by more than 2 dB, yet the average level may move by 3 dB at most, because Auto
  // Gain is on.
  EXPECT_NEAR(outRms, inRms, 3.) << r.output;
  EXPECT_TRUE(fs::exists(out));
}
#endif

}  // namespace
