#pragma once
// Option variables: named preferences (int, float, string or arrays of them) that outlive the
// session. They are read from and written to userPrefs.mel in the user's preferences folder
// (MAYA_APP_DIR/2018/prefs), as optionVar commands.
#include "mel/value.h"

#include <map>
#include <string>

namespace mimpl {

class OptionVars {
 public:
  std::map<std::string, mel::Value>& values() { return mValues; }
  // The preferences file; empty when MAYA_APP_DIR is unset.
  static std::string preferencesFile();
  // The file's text: one optionVar command per value, arrays as appends (read into an empty set).
  std::string serialize() const;
  // Writes serialize() to preferencesFile() through a temporary; false with `error` on failure.
  bool save(std::string& error) const;

 private:
  std::map<std::string, mel::Value> mValues;
};

}  // namespace mimpl
