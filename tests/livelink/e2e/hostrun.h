#pragma once
// One mayahost run with the live-link plug-in, driven from outside as a desktop tool would: the host
// serves a script in its own folder (home, runtime folder, plug-in path), link-send and raw peers talk
// to it while it runs, and its output is read when it has ended.
#include <sys/types.h>

#include <string>
#include <vector>

namespace linke2e {

class HostRun {
 public:
  explicit HostRun(const std::string& name);
  ~HostRun();

  const std::string& folder() const { return mFolder; }
  void writeFile(const std::string& relative, const std::string& text, int mode = 0644);
  // Starts `mayahost -serve` on `script`; `path` becomes the host's PATH.
  void start(const std::string& script, const std::string& path = "/usr/bin:/bin");
  // Waits until the host's standard output holds `text`; false when it reported an error or ended first,
  // or took too long.
  bool waitForOutput(const std::string& text);
  std::string announced(const std::string& key) const;
  // Runs link-send with `arguments`; its exit status, with its standard error in `*errors`.
  int linkSend(const std::vector<std::string>& arguments, std::string* errors = nullptr);
  // Waits for the host to end (killing it after a minute); its exit status. Output is in out()/err().
  int finish();
  // Ends the host at once; its output so far is in out()/err().
  void stop();
  const std::string& out() const { return mOut; }
  const std::string& err() const { return mErr; }

 private:
  std::vector<std::string> environment(const std::string& path) const;
  pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
              const std::string& outFile, const std::string& errFile);

  std::string mFolder;
  pid_t mHost = -1;
  std::string mOut, mErr;
};

// A peer that speaks the wire format by hand, for what link-send never sends.
class RawPeer {
 public:
  explicit RawPeer(int port);
  ~RawPeer();
  // Sends the hello with `token`, then each frame; returns when the host has closed the connection,
  // after this side stopped sending. False when the host did not close within ten seconds.
  bool sendAndClose(const std::string& token, const std::vector<std::string>& frames);

 private:
  int mFd = -1;
};

std::string frame(const unsigned char* type, const std::string& payload);
extern const unsigned char kHelloType[16];
extern const unsigned char kLoadArchiveType[16];
extern const unsigned char kUpdateArchiveType[16];

}  // namespace linke2e
