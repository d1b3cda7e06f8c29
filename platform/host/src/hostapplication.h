#pragma once
// The host's life: environment and default project, the MEL to run, the idle queue between
// commands, the serve loop, and shutdown.
#include "options.h"
#include "urlrecorder.h"

#include <functional>
#include <string>
#include <vector>

namespace mayahost {

class HostApplication {
 public:
  explicit HostApplication(const Options& options);
  // Runs everything the options ask for; returns the exit status.
  int run();
  // Work the host does between commands and while serving (the viewport and Qt add theirs).
  void addEventPump(std::function<void()> pump);

 private:
  void prepareEnvironment();
  // Runs MEL text; records success for the exit status; processes idle work afterwards.
  bool execute(const std::string& text, const std::string& sourceName);
  void processEvents();
  void serve();

  Options mOptions;
  UrlRecorder mUrls;
  std::vector<std::function<void()>> mPumps;
  bool mLastSucceeded = true;
};

}  // namespace mayahost
