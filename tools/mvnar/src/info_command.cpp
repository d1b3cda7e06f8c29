/*
 * Runs the info command: reads one archive within a size limit and prints its description,
 * returning 2 for wrong usage, 1 for an archive that cannot be read or described, and 0 otherwise.
 */
#include "mvnar/archive_info.h"
#include "mvnar/commands.h"
#include "mvnar/file_io.h"

namespace mvn::mvnar {

int runInfo(const Arguments& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: mvnar info ARCHIVE.mvnar\n";
    return 2;
  }
  std::string bytes, error;
  if (!readFile(args[0], bytes, error, MaxArchiveFileBytes)) {
    err << "mvnar: " << error << '\n';
    return 1;
  }
  if (!describeArchive(bytes, out, error)) {
    err << "mvnar: " << args[0] << ": " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace mvn::mvnar
