#include "system/messagelog.h"

#include <cstdio>

namespace mimpl {

void MessageLog::add(Kind kind, const std::string& text) {
  bool echo;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mEntries.push_back({kind, text});
    echo = mEcho && !(kind == Info && mSuppressInfo) && !(kind == Warning && mSuppressWarnings);
  }
  if (!echo) return;
  switch (kind) {
    case Info: std::fprintf(stdout, "%s\n", text.c_str()); break;
    case Output: std::fputs(text.c_str(), stdout); break;
    case Warning: std::fprintf(stderr, "// Warning: %s //\n", text.c_str()); break;
    case Error: std::fprintf(stderr, "// Error: %s //\n", text.c_str()); break;
  }
  std::fflush(kind == Info || kind == Output ? stdout : stderr);
}

void MessageLog::info(const std::string& text) { add(Info, text); }
void MessageLog::warning(const std::string& text) { add(Warning, text); }
void MessageLog::error(const std::string& text) { add(Error, text); }
void MessageLog::output(const std::string& text) { add(Output, text); }

std::vector<MessageLog::Entry> MessageLog::entries() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mEntries;
}

std::vector<std::string> MessageLog::texts(Kind kind) const {
  std::lock_guard<std::mutex> lock(mMutex);
  std::vector<std::string> out;
  for (auto& e : mEntries)
    if (e.kind == kind) out.push_back(e.text);
  return out;
}

void MessageLog::clear() {
  std::lock_guard<std::mutex> lock(mMutex);
  mEntries.clear();
}

void MessageLog::setSuppressed(Kind kind, bool suppressed) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (kind == Info) mSuppressInfo = suppressed;
  if (kind == Warning) mSuppressWarnings = suppressed;
}

bool MessageLog::suppressed(Kind kind) const {
  std::lock_guard<std::mutex> lock(mMutex);
  return (kind == Info && mSuppressInfo) || (kind == Warning && mSuppressWarnings);
}

void MessageLog::setEcho(bool echo) {
  std::lock_guard<std::mutex> lock(mMutex);
  mEcho = echo;
}

}  // namespace mimpl
