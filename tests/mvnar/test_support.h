// Helpers shared by the mvnar tests: temporary folders and small sources.
#pragma once

#include <string>

namespace mvn::mvnar::test {

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& data) const;

 private:
  std::string path_;
};

std::string readAll(const std::string& path);
// A path under the source tree or the build tree.
std::string sourcePath(const std::string& relative);
std::string buildPath(const std::string& relative);

}  // namespace mvn::mvnar::test
