// Archive reading through the linker's interface, as the framework does it, then a link of the
// assembly that the archive delivered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "morvane_linker.h"

namespace {

struct Collected {
  std::string assembly;
  bool xml = false;
};

Collected& collected(MorvaneLinkerHandle* handle) {
  void* user = nullptr;
  morvaneLinkerHandleGetUserData(handle, &user);
  return *static_cast<Collected*>(user);
}

void onXml(MorvaneLinkerHandle* handle, const unsigned short*, const char*) { collected(handle).xml = true; }

void onAsm(MorvaneLinkerHandle* handle, const unsigned short*, const char* data, size_t size) {
  collected(handle).assembly.assign(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MorvaneLinkerContext* context = nullptr;
  MorvaneLinkerHandle* handle = nullptr;
  Collected seen;
  if (morvaneLinkerContextInit(&context, MORVANE_LINKER_API_VERSION, 0) != 0) std::abort();
  morvaneLinkerContextSetCallback(context, MorvaneLinkerCallback_ArchiveXml, reinterpret_cast<MorvaneLinkerCallback>(&onXml));
  morvaneLinkerContextSetCallback(context, MorvaneLinkerCallback_ArchiveAsm, reinterpret_cast<MorvaneLinkerCallback>(&onAsm));
  morvaneLinkerHandleInit(&handle, context);
  morvaneLinkerHandleSetUserData(handle, &seen);
  const int result = morvaneLinkerHandlePushAssemblyMemory(handle, data, size);
  // An accepted archive delivered its description and an assembly that links.
  if (result == 0) {
    if (!seen.xml || seen.assembly.empty()) std::abort();
    const MorvaneLinkerAssemblyRecord record{0, 0, seen.assembly.data(), seen.assembly.size(), 1, 0};
    const void* binary = nullptr;
    size_t binarySize = 0;
    if (morvaneLinkerHandlePushAssemblyEx(handle, &record) != 0 ||
        morvaneLinkerHandleLink(handle, &binary, &binarySize) != 0)
      std::abort();
  } else if (seen.xml || !seen.assembly.empty()) {
    std::abort();  // a rejected archive must call nothing
  }
  morvaneLinkerHandleRelease(handle);
  morvaneLinkerContextRelease(context);
  return 0;
}
