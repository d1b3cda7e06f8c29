/*
 * Finds the example archives in the build tree and turns one into an engine binary held in memory.
 * linkExample decodes the archive's assembly, pushes those same assembly bytes through the linker
 * with the graph outputs selected by uid, then decodes the linked result. The decoded assembly
 * serves twice: first for the uids to select, and after linking to find which graph an output uid
 * belongs to.
 */
#include "examplebinary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "morvane_engine.h"
#include "morvane_linker.h"
#include "mvn/asm/assembly.h"
#include "mvn/asm/binary.h"
#include "mvn/asm/container.h"

namespace enginetest {

std::vector<std::string> exampleArchives() {
  std::vector<std::string> found;
  const std::filesystem::path folder = std::filesystem::path(MORVANE_BUILD_DIR) / "examples";
  // With an error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".mvnar") found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

bool linkExample(const std::string& archivePath, ExampleBinary& out, std::string& error) {
  std::ifstream file(archivePath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  mvn::asm_::Archive archive;
  mvn::asm_::Assembly assembly;
  if (!mvn::asm_::readArchive(bytes.data(), bytes.size(), archive, error)) return false;
  if (!mvn::asm_::decodeAssembly(archive.assembly.data.data(), archive.assembly.data.size(), assembly, error))
    return false;

  MorvaneVersion version{};
  morvaneGetCurrentVersionImpl(&version, MORVANE_API_VERSION);
  MorvaneLinkerContext* context = nullptr;
  MorvaneLinkerHandle* handle = nullptr;
  if (morvaneLinkerContextInit(&context, MORVANE_LINKER_API_VERSION, version.engineIdentifier) != 0 ||
      morvaneLinkerHandleInit(&handle, context) != 0) {
    error = "linker set-up failed";
    if (context) morvaneLinkerContextRelease(context);
    return false;
  }
  bool ok = morvaneLinkerHandleSelectOutputs(handle, 2, 0) == 0;
  MorvaneLinkerAssemblyRecord record{};
  record.data = archive.assembly.data.data();
  record.size = archive.assembly.data.size();
  record.graphUid = 1;
  ok = ok && morvaneLinkerHandlePushAssemblyEx(handle, &record) == 0;
  // After the first failed call, `ok &&` skips the remaining linker calls, yet both releases below
  // still run.
  for (const auto& graph : assembly.graphs)
    for (const auto& output : graph.outputs) ok = ok && morvaneLinkerHandleSelectOutputs(handle, 1, output.uid) == 0;
  const void* data = nullptr;
  size_t size = 0;
  ok = ok && morvaneLinkerHandleLink(handle, &data, &size) == 0;
  // Copied before the release below, since the pointer came from that handle.
  if (ok) out.binary.assign(static_cast<const char*>(data), size);
  morvaneLinkerHandleRelease(handle);
  morvaneLinkerContextRelease(context);
  if (!ok) {
    error = "linking failed";
    return false;
  }

  mvn::asm_::Binary binary;
  // A failure here leaves out.binary already replaced while out.outputNames still has its former
  // content.
  if (!mvn::asm_::decodeBinary(out.binary.data(), out.binary.size(), binary, error)) return false;
  out.outputNames.clear();
  for (const auto& output : binary.outputs) {
    std::string graphName;
    for (const auto& graph : assembly.graphs)
      for (const auto& o : graph.outputs)
        if (o.uid == output.uid) graphName = graph.packageUrl;
    // An output uid that no graph lists keeps an empty graph name, giving "/identifier".
    out.outputNames.push_back(graphName + "/" + output.identifier);
  }
  return true;
}

}  // namespace enginetest
