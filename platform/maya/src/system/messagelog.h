#pragma once
// Messages shown to the user: printed as the script editor shows them and recorded for tests.
#include <mutex>
#include <string>
#include <vector>

namespace mimpl {

class MessageLog {
 public:
  enum Kind { Info, Warning, Error, Output };
  struct Entry {
    Kind kind;
    std::string text;
  };

  void info(const std::string& text);
  void warning(const std::string& text);
  void error(const std::string& text);
  // Text printed by MEL's print, as is.
  void output(const std::string& text);

  std::vector<Entry> entries() const;
  // The recorded texts of one kind.
  std::vector<std::string> texts(Kind kind) const;
  void clear();
  // When false (tests), nothing is printed; messages are still recorded.
  void setEcho(bool echo);
  // scriptEditorInfo -suppressInfo/-suppressWarnings: such messages are recorded but not printed.
  void setSuppressed(Kind kind, bool suppressed);
  bool suppressed(Kind kind) const;

 private:
  void add(Kind kind, const std::string& text);
  mutable std::mutex mMutex;
  std::vector<Entry> mEntries;
  bool mEcho = true;
  bool mSuppressInfo = false, mSuppressWarnings = false;
};

}  // namespace mimpl
