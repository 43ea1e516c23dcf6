/*
 * Ties a scratch directory's life to a C++ scope and adds two helpers that write and read whole
 * files as raw bytes. Copying is deleted because two owners would both remove the same tree.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

class TempFolder
{
public:
  TempFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "skelvane-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
    if (!mkdtemp(pattern.data()))
      ADD_FAILURE() << "mkdtemp failed";
    mPath = pattern;
  }
  ~TempFolder()
  {
    std::error_code ignored;
    // The error_code overload reports file system errors without throwing; an exception leaving a
    // destructor would end the process.
    std::filesystem::remove_all(mPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return mPath; }
  std::filesystem::path operator/(const std::string& name) const { return mPath / name; }

private:
  std::filesystem::path mPath;
};

inline void WriteTextFile(const std::filesystem::path& file, const std::string& contents)
{
  std::ofstream out(file, std::ios::binary);
  out << contents;
  ASSERT_TRUE(out.good()) << file;
}

inline std::string ReadTextFile(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
