/*
 * Runs the file helpers against real temporary folders: two atomic writers, a bounded reader, a
 * deleter and a lister by extension. The writers share one parameterised suite, which runs its
 * bodies once per entry of a table of callables, so both are held to the same contract. Those
 * bodies also list the folder afterwards, because a leftover temporary counts as a failure just as
 * wrong contents do. Some of them change state of the whole process (current folder, file size
 * limit, a signal's handling) and put it back before checking results.
 */
#include "FileUtils.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "TempFolder.h"

namespace fs = std::filesystem;
using hollowmere::kSmallFileLimit;

namespace
{
// Directory iteration has no defined order, so the names are sorted to make them comparable with a
// literal list. Entries of any kind are listed, but subfolders are not entered.
std::vector<std::string> NamesIn(const fs::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Both writers behind one signature; the shared one reports no text, so the test gives it one.
struct Writer
{
  const char* name;
  std::function<bool(const fs::path&, const std::string&, std::string&)> write;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; otherwise a
// Writer would show up as raw bytes.
void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

// The names also become the suffixes of the test names, so they must be unique and hold only
// letters, digits or underscores.
const Writer kWriters[] = {
    {"WriteFileAtomic", hollowmere::WriteFileAtomic},
    {"WriteSharedFileAtomic",
     [](const fs::path& target, const std::string& contents, std::string& error) {
       const bool ok = hollowmere::WriteSharedFileAtomic(target, contents);
       // The same wording the tests expect from WriteFileAtomic, so one comparison serves both
       // writers. On success the text stays untouched, which is checked too.
       if (!ok)
         error = "could not write " + target.string();
       return ok;
     }},
};

class AtomicWriters : public testing::TestWithParam<Writer>
{
protected:
  // GoogleTest builds a new fixture for each test and parameter, so no writer sees files from
  // another run.
  TempFolder mFolder;
};

TEST_P(AtomicWriters, CreateTheFolderChainAndReplaceWhole)
{
  const fs::path target = mFolder / "a/b/c/file.json";
  std::string error = "untouched";
  // The literal has 15 characters and its terminator makes 16, so the contents carry a CR LF, a
  // zero byte in the middle and another at the end. Text translation or a C string on the way
  // would change them.
  ASSERT_TRUE(GetParam().write(target, std::string("first\r\n\0version", 16), error));
  EXPECT_EQ(ReadTextFile(target), std::string("first\r\n\0version", 16));
  // One byte over sixteen: writing in place without truncating would leave the old tail behind.
  ASSERT_TRUE(GetParam().write(target, "2", error));
  EXPECT_EQ(ReadTextFile(target), "2");
  // Empty contents still have to leave a file; the folder listing below shows that it exists.
  ASSERT_TRUE(GetParam().write(target, "", error));
  EXPECT_EQ(ReadTextFile(target), "");
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(NamesIn(target.parent_path()), std::vector<std::string>{"file.json"});
}

TEST_P(AtomicWriters, RefuseWhatCannotBeReplacedAndLeaveNoTemporary)
{
  fs::create_directories(mFolder / "dir/inside");
  WriteTextFile(mFolder / "plain", "old");
  // A folder that is not empty, a path whose parent is a regular file so that no folder can be
  // made there, and a path ending in a slash, which has no file name.
  const fs::path targets[] = {mFolder / "dir", mFolder / "plain/child.json", mFolder / "dir/"};
  for (const fs::path& target : targets)
  {
    std::string error;
    EXPECT_FALSE(GetParam().write(target, "new", error)) << target;
    EXPECT_EQ(error, "could not write " + target.string());
  }
  EXPECT_TRUE(fs::is_directory(mFolder / "dir/inside"));
  EXPECT_EQ(ReadTextFile(mFolder / "plain"), "old");
  EXPECT_EQ(NamesIn(mFolder.Path()), (std::vector<std::string>{"dir", "plain"}));
  EXPECT_EQ(NamesIn(mFolder / "dir"), std::vector<std::string>{"inside"});
}

// A write that fails halfway (here: the file size limit) keeps the old file and leaves no temporary.
TEST_P(AtomicWriters, FailedWriteKeepsTheOldFile)
{
  const fs::path target = mFolder / "keep.svpreset";
  std::string error;
  ASSERT_TRUE(GetParam().write(target, "old contents", error));
  // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails with an
  // error that the writer can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it again.
  // The 100000 bytes below cannot fit in 4096, so the write breaks off partway.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = GetParam().write(target, std::string(100000, 'x'), error);
  // Restored before any expectation runs, because the limit would also apply to test output that
  // goes to a file.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "could not write " + target.string());
  EXPECT_EQ(ReadTextFile(target), "old contents");
  EXPECT_EQ(NamesIn(mFolder.Path()), std::vector<std::string>{"keep.svpreset"});
}

// An empty or relative target must not land in the process's current folder.
TEST_P(AtomicWriters, RelativeTargetsAreRefused)
{
  const fs::path previous = fs::current_path();
  // With the temporary folder as current folder, a relative target accepted by mistake would show
  // up in the listing at the end.
  fs::current_path(mFolder.Path());
  std::string error;
  const bool relative = GetParam().write("Hollowmere/Shared/updates.json", "x", error);
  const bool bare = GetParam().write("updates.json", "x", error);
  const bool empty = GetParam().write("", "x", error);
  // Must come before the fixture goes, or the process would be left in a deleted folder.
  fs::current_path(previous);
  EXPECT_FALSE(relative);
  EXPECT_FALSE(bare);
  EXPECT_FALSE(empty);
  EXPECT_TRUE(NamesIn(mFolder.Path()).empty());
}

// Writers of one target never mix their bytes, and readers see one whole version at any time.
TEST_P(AtomicWriters, ConcurrentWritersNeverMixBytes)
{
  const fs::path target = mFolder / "shared.json";
  std::string error;
  // The reader may run before any writer has finished, so a complete version has to exist from the
  // start.
  ASSERT_TRUE(GetParam().write(target, std::string(50000, 'a'), error));
  std::atomic<bool> failed{false};
  std::vector<std::thread> writers;
  // The letter fixes the length: 'b' writes 51000 bytes and 'e' 54000, so the first byte tells how
  // long a whole version must be. The letter is captured by value, since the loop variable changes
  // while the threads run.
  for (char fill : {'b', 'c', 'd', 'e'})
    writers.emplace_back([&, fill] {
      std::string ignored;
      for (int i = 0; i < 20; ++i)
        if (!GetParam().write(target, std::string(50000 + 1000 * (fill - 'a'), fill), ignored))
          failed = true;
    });
  std::atomic<bool> torn{false};
  std::thread reader([&] {
    for (int i = 0; i < 200; ++i)
    {
      const std::string seen = ReadTextFile(target);
      // The check for emptiness comes first because seen[0] is read next. A file starting with 'c'
      // must have 52000 bytes, all of them 'c'.
      const bool whole = !seen.empty() && seen.size() == size_t(50000 + 1000 * (seen[0] - 'a')) &&
                         std::all_of(seen.begin(), seen.end(), [&](char c) { return c == seen[0]; });
      if (!whole)
        torn = true;
    }
  });
  for (auto& writer : writers)
    writer.join();
  reader.join();
  EXPECT_FALSE(failed);
  EXPECT_FALSE(torn);
  EXPECT_EQ(NamesIn(mFolder.Path()), std::vector<std::string>{"shared.json"});
}

// The generator puts the writer's name in place of an index at the end of each test name.
INSTANTIATE_TEST_SUITE_P(Both, AtomicWriters, testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// A save killed between its temporary and the rename leaves the temporary behind; the next save of the
// same file removes those of its own pattern that are older than a minute, and nothing else.
TEST(WriteFileAtomic, RemovesItsOwnStaleTemporariesOnly)
{
  TempFolder folder;
  const fs::path target = folder / "Vox.svpreset";
  // The two ages lie well to either side of the one-minute limit, so a slow test run does not tip
  // a case over.
  const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  const auto fresh = fs::file_time_type::clock::now() - std::chrono::seconds(20);
  const struct
  {
    const char* name;
    fs::file_time_type written;
    bool removed;
  } cases[] = {
      {"Vox.svpreset.partial-123", stale, true},
      {"Vox.svpreset.partial-4294967295", stale, true},
      {"Vox.svpreset.partial-77", fresh, false},          // a writer may be at work
      {"Vox.svpreset.partial-12a", stale, false},         // not a random number
      {"Vox.svpreset.partial-", stale, false},
      {"Vox.svpreset.partial-12345678901", stale, false}, // more digits than one is ever given
      {"Vox.svpreset.partial", stale, false},
      {"Vox.svpreset.tmp-123", stale, false},             // the shared writer's
      {"Pad.svpreset.partial-123", stale, false},         // another file's
      {"x.Vox.svpreset.partial-123", stale, false},
  };
  for (const auto& c : cases)
  {
    WriteTextFile(folder / c.name, "left over");
    // Set after the contents, because writing a file renews its time.
    fs::last_write_time(folder / c.name, c.written);
  }
  fs::create_directory(folder / "Vox.svpreset.partial-5"); // a folder is no temporary
  // Made old as well, so that its age is not what spares the folder.
  fs::last_write_time(folder / "Vox.svpreset.partial-5", stale);
  fs::create_symlink(folder / "elsewhere", folder / "Vox.svpreset.partial-6");
  std::string error;
  ASSERT_TRUE(hollowmere::WriteFileAtomic(target, "new", error)) << error;
  EXPECT_EQ(ReadTextFile(target), "new");
  for (const auto& c : cases)
    EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(folder / "Vox.svpreset.partial-5"));
  // Asks about the link itself; exists would follow it to the missing target and report false.
  EXPECT_TRUE(fs::is_symlink(folder / "Vox.svpreset.partial-6"));
}

TEST(ReadSmallFile, BoundAndKinds)
{
  TempFolder folder;
  // The bound is inclusive: exactly kSmallFileLimit bytes are read, one more is refused.
  WriteTextFile(folder / "limit", std::string(kSmallFileLimit, 'x'));
  WriteTextFile(folder / "over", std::string(kSmallFileLimit + 1, 'x'));
  WriteTextFile(folder / "empty", "");
  // The explicit length of 5 keeps the zero byte and the \xFF after it; without it the string
  // would end at the zero.
  WriteTextFile(folder / "bytes", std::string("a\r\n\0\xFF", 5));
  fs::create_symlink(folder / "bytes", folder / "link");
  fs::create_directory(folder / "folder");
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0); // opening it must not wait for a writer

  const struct
  {
    const char* name;
    // An empty string means an empty file was read, nullopt that nothing was; comparing optionals
    // keeps the two apart.
    std::optional<std::string> expected;
  } cases[] = {{"limit", std::string(kSmallFileLimit, 'x')},
               {"over", std::nullopt},
               {"empty", std::string()},
               {"bytes", std::string("a\r\n\0\xFF", 5)},
               {"link", std::string("a\r\n\0\xFF", 5)},
               {"missing", std::nullopt},
               {"folder", std::nullopt},
               {"fifo", std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(hollowmere::ReadSmallFile(folder / c.name), c.expected) << c.name;
  EXPECT_EQ(hollowmere::ReadSmallFile("limit"), std::nullopt);
}

// A huge file is refused after reading just past the bound, not read whole.
TEST(ReadSmallFile, StopsAtTheBound)
{
  TempFolder folder;
  const fs::path huge = folder / "huge";
  WriteTextFile(huge, "");
  std::error_code ec;
  // 64 GiB; the cast comes before the shift because the result does not fit in a 32-bit int.
  fs::resize_file(huge, uintmax_t(64) << 30, ec); // sparse: takes no disk space
  if (ec)
    GTEST_SKIP() << "no sparse files here: " << ec.message();
  EXPECT_EQ(hollowmere::ReadSmallFile(huge), std::nullopt);
}

TEST(RemoveFile, DeletesOnlyAFile)
{
  TempFolder folder;
  WriteTextFile(folder / "a.svpreset", "x");
  fs::create_directory(folder / "empty.svpreset");
  std::string error = "untouched";
  EXPECT_TRUE(hollowmere::RemoveFile(folder / "a.svpreset", error));
  EXPECT_EQ(error, "untouched");
  EXPECT_FALSE(fs::exists(folder / "a.svpreset"));

  // A file that is already gone is a failure, not a silent success. The message holds just the
  // file name, unlike the writers' full path.
  EXPECT_FALSE(hollowmere::RemoveFile(folder / "a.svpreset", error));
  EXPECT_EQ(error, "could not delete a.svpreset");
  // The folder is empty on purpose: a plain filesystem remove would delete an empty folder.
  EXPECT_FALSE(hollowmere::RemoveFile(folder / "empty.svpreset", error));
  EXPECT_EQ(error, "could not delete empty.svpreset");
  EXPECT_TRUE(fs::is_directory(folder / "empty.svpreset"));
  EXPECT_FALSE(hollowmere::RemoveFile("relative.svpreset", error));
  EXPECT_EQ(error, "could not delete relative.svpreset");
}

TEST(ListFilesWithExtension, RegularFilesWithTheExactExtension)
{
  TempFolder folder;
  // The match is case-sensitive and looks at the last extension only. ".svpreset" counts as a name
  // without extension, as std::filesystem treats a leading dot.
  for (const char* name : {"a.svpreset", "b c.svpreset", "C.SVPRESET", "d.svpreset.txt", ".svpreset", "e.txt"})
    WriteTextFile(folder / name, "x");
  // Neither the folder, despite its name, nor the file inside it may be listed.
  fs::create_directory(folder / "sub.svpreset");
  WriteTextFile(folder / "sub.svpreset/inner.svpreset", "x");
  // A link to a regular file is listed under its own name; one that leads nowhere is left out.
  fs::create_symlink(folder / "a.svpreset", folder / "link.svpreset");
  fs::create_symlink(folder / "missing", folder / "dangling.svpreset");

  std::vector<std::string> names;
  for (const fs::path& file : hollowmere::ListFilesWithExtension(folder.Path(), ".svpreset"))
  {
    EXPECT_EQ(file.parent_path(), folder.Path());
    names.push_back(file.filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.svpreset", "b c.svpreset", "link.svpreset"}));

  // A missing folder, a file in place of a folder and a relative path all give an empty list
  // rather than an exception.
  EXPECT_TRUE(hollowmere::ListFilesWithExtension(folder / "missing", ".svpreset").empty());
  EXPECT_TRUE(hollowmere::ListFilesWithExtension(folder / "a.svpreset", ".svpreset").empty());
  EXPECT_TRUE(hollowmere::ListFilesWithExtension("sub.svpreset", ".svpreset").empty());
}
} // namespace
