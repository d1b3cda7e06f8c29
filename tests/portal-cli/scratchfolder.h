/*
 * Constructing a ScratchFolder makes a fresh directory with mkdtemp and destroying it deletes the
 * whole tree, so paths built with operator/ are usable only while the object lives.
 */
#pragma once
// A temporary folder removed with its contents at the end of a test, and small file helpers.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "portal-cli-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary folder";
    mPath = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  const std::string& path() const { return mPath; }
  std::string operator/(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

inline void writeFile(const std::string& path, const std::string& text, mode_t mode) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
  // chmod sets exactly the requested mode, whereas the stream creates the file with default
  // permissions reduced by the umask.
  chmod(path.c_str(), mode);
}
