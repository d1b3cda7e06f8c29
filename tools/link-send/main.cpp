// link-send ARCHIVE...: sends each archive to the host announced on the live link, which loads it into
// its scene. Relative paths are made absolute against the current folder.
#include <morvane_link.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The load-archive message the host's live-link plug-in acts on.
const uint8_t kLoadArchiveType[MORVANE_LINK_TYPE_ID_SIZE] = {0x04, 0x8d, 0x53, 0x72, 0x54, 0x42, 0x6f, 0x27,
                                                            0x65, 0xd3, 0x5b, 0xa4, 0x77, 0x54, 0x70, 0x4f};

const char* usage() {
  return "usage: link-send ARCHIVE...\n"
         "Sends each archive (.mvnar) to the host that announced its live-link endpoint in the runtime\n"
         "folder ($XDG_RUNTIME_DIR, else ~/.morvane-link), which creates a graph node and loads it.\n";
}

// Words the status left by connecting or by a failed write. The texts are literals, so the caller
// frees nothing.
const char* explain(MorvaneLinkError error) {
  switch (error) {
    case MORVANE_LINK_OPEN_FAIL:
      return "no live-link endpoint is announced (is the host running with the morvanelink plug-in loaded?)";
    case MORVANE_LINK_CONN_FAIL:
      return "the announced endpoint refused the connection (the host may have ended)";
    case MORVANE_LINK_READ_FAIL:
      return "the endpoint did not answer in time";
    case MORVANE_LINK_INVALID:
      return "the endpoint did not accept this user's token (announcement out of date?)";
    case MORVANE_LINK_SEND_FAIL:
      return "the connection failed while sending";
    default:
      return "the live-link library failed";
  }
}

// Stops at the first bad argument. Since main() calls this before connecting, one missing file
// means that no archive is sent, not even those listed before it.
bool absolutePaths(int count, char** arguments, std::vector<std::string>& paths) {
  for (int i = 0; i < count; ++i) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(arguments[i], error);
    // The error_code overloads report failures through the return path instead of throwing; a
    // folder is refused like a missing file.
    if (error || !std::filesystem::is_regular_file(path, error)) {
      std::fprintf(stderr, "link-send: %s: no such archive\n", arguments[i]);
      return false;
    }
    // Normalizing works on the text alone: "../a.mvnar" given in /work/x becomes /work/a.mvnar,
    // without resolving symbolic links.
    paths.push_back(path.lexically_normal().string());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The count is tested first, so argv[1] is read only when it exists. Missing arguments print the
  // usage to stderr and exit with 2; a help request prints it to stdout and exits with 0.
  if (argc < 2 || std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help") {
    std::fputs(usage(), argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  std::vector<std::string> paths;
  if (!absolutePaths(argc - 1, argv + 1, paths)) return 1;

  if (morvane_link_init("link-send") != MORVANE_LINK_SUCCESS) {
    std::fprintf(stderr, "link-send: cannot start the live-link library\n");
    return 1;
  }
  uint32_t context = 0;
  MorvaneLinkError status = morvane_link_connect_tcp(&context);
  // A failed connection skips the loop, and a failed write ends it with its status kept for the
  // message below. Archives written before the failure are not taken back.
  for (size_t i = 0; status == MORVANE_LINK_SUCCESS && i < paths.size(); ++i)
    status = morvane_link_write_message(context, kLoadArchiveType, paths[i].c_str());
  // Waits until the host has read everything and closed its side.
  morvane_link_shutdown();
  // Looked at only after the shutdown, so the library is closed on failure as well as on success.
  if (status != MORVANE_LINK_SUCCESS) {
    std::fprintf(stderr, "link-send: %s\n", explain(status));
    return 1;
  }
  return 0;
}
