#include "system/optionvars.h"

#include "scene/mawriter.h"
#include "system/atomicfile.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace mimpl {

namespace {
// Every digit a double needs to read back the same, in the C locale's notation.
std::string exact(double v) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::string item(const char* flag, const std::string& name, const std::string& value) {
  return std::string("optionVar ") + flag + " " + melQuote(name) + " " + value + ";\n";
}
}  // namespace

std::string OptionVars::preferencesFile() {
  const char* app = std::getenv("MAYA_APP_DIR");
  return app ? std::string(app) + "/2018/prefs/userPrefs.mel" : "";
}

std::string OptionVars::serialize() const {
  std::string out = "//Maya Preference 2018\n//\n\n";
  for (auto& [name, v] : mValues) {
    switch (v.type) {
      case mel::Type::Int: out += item("-iv", name, std::to_string(v.i)); break;
      case mel::Type::Float: out += item("-fv", name, exact(v.f)); break;
      case mel::Type::String: out += item("-sv", name, melQuote(v.s)); break;
      // Arrays are rebuilt from appends; an empty array has nothing to keep.
      case mel::Type::IntArray:
        for (long long x : v.ia) out += item("-iva", name, std::to_string(x));
        break;
      case mel::Type::FloatArray:
        for (double x : v.fa) out += item("-fva", name, exact(x));
        break;
      case mel::Type::StringArray:
        for (auto& x : v.sa) out += item("-sva", name, melQuote(x));
        break;
      default: break;
    }
  }
  return out;
}

bool OptionVars::save(std::string& error) const {
  std::string file = preferencesFile();
  if (file.empty()) {
    error = "MAYA_APP_DIR is not set";
    return false;
  }
  std::error_code code;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), code);
  return writeFileAtomically(file, serialize(), error);
}

}  // namespace mimpl
