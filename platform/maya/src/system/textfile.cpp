/*
 * Reads a whole stream in 64 KB pieces into a string under a byte limit; the path version opens
 * and closes the file around that same loop.
 */
#include "system/textfile.h"

#include <cerrno>
#include <cstring>

namespace mimpl {

bool readTextStream(std::FILE* stream, const std::string& name, std::string& text, std::string& error, size_t limit) {
  text.clear();
  char buffer[65536];
  for (;;) {
    size_t got = std::fread(buffer, 1, sizeof buffer, stream);
    if (got == 0) break;
    // Tested before the append, so the text never grows past the limit; a file of exactly the
    // limit still passes.
    if (text.size() + got > limit) {
      text.clear();
      error = "The file \"" + name + "\" is too large (more than " + std::to_string(limit >> 20) + " MB).";
      return false;
    }
    text.append(buffer, got);
  }
  // fread gives 0 both at the end and on failure, so ferror is what tells a whole text from a cut
  // one.
  if (std::ferror(stream)) {
    text.clear();
    error = "Cannot read the file \"" + name + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool readTextFile(const std::string& path, std::string& text, std::string& error, size_t limit) {
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (!stream) {
    error = "Cannot open the file \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  bool ok = readTextStream(stream, path, text, error, limit);
  std::fclose(stream);
  return ok;
}

}  // namespace mimpl
