/*
 * Implements the pack command: parses the arguments, reads one source file, or a description and
 * an assembly source with --raw, and writes the archive. Usage errors return 2, failures while
 * reading, packing or writing return 1. The output is written last, so a failed pack leaves an
 * existing file alone.
 */
#include "mvnar/commands.h"
#include "mvnar/file_io.h"
#include "mvnar/packer.h"
#include "mvnar/source_document.h"

namespace mvn::mvnar {

namespace {

constexpr const char* Usage =
    "usage: mvnar pack SOURCE.json -o OUT.mvnar\n"
    "       mvnar pack --raw DESCRIPTION.xml ASSEMBLY-SOURCE.json -o OUT.mvnar\n";

}  // namespace

int runPack(const Arguments& args, std::ostream&, std::ostream& err) {
  bool raw = false;
  std::string output;
  Arguments files;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--raw") {
      // Only notes the mode; the number of files is checked after the loop, so the option may
      // stand anywhere.
      raw = true;
    } else if (args[k] == "-o" && k + 1 < args.size()) {
      // A trailing "-o" with no path after it falls through to the next branch and gives the usage
      // text.
      output = args[++k];
    } else if (!args[k].empty() && args[k][0] == '-') {
      err << Usage;
      return 2;
    } else {
      files.push_back(args[k]);
    }
  }
  if (output.empty() || files.size() != (raw ? 2u : 1u)) {
    err << Usage;
    return 2;
  }
  // With --raw the description is the first file and the source the last; otherwise both positions
  // are the same file.
  const std::string& sourcePath = files.back();
  std::string source, description, error;
  if (!readFile(sourcePath, source, error, MaxSourceFileBytes) ||
      (raw && !readFile(files[0], description, error, MaxSourceFileBytes))) {
    err << "mvnar: " << error << '\n';
    return 1;
  }
  std::string archive;
  try {
    // Relative files are looked up from the folder of the source, not from the current directory.
    archive = raw ? packRaw(description, source, directoryOf(sourcePath)) : packSource(source, directoryOf(sourcePath));
  } catch (const SourceError& e) {
    err << sourcePath << ':' << e.what() << '\n';
    return 1;
  } catch (const PackError& e) {
    err << "mvnar: " << sourcePath << ": " << e.what() << '\n';
    return 1;
  }
  if (!writeFileAtomically(output, archive, error)) {
    err << "mvnar: " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace mvn::mvnar
