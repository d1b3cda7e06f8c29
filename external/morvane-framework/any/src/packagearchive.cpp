/*
 * Builds a package from archive bytes with the help of the linker library. The constructor
 * registers three callbacks on a linker context, attaches a local collector to a handle and pushes
 * the archive. The callbacks reach the collector through the handle and fill in its XML, assembly
 * and extra files. After the linker objects are released, the XML is parsed like that of any other
 * package.
 */
#include "morvane/framework/package.h"

#include "details/detailsassert.h"
#include "details/detailslinkdata.h"

#include <morvane_linker.h>

namespace MorvaneAir {

namespace {

// What the linker hands over while a package is built from archive bytes.
struct LinkerCollector {
  string xml;
  string assembly;
  PackageDesc::ExtraFiles extraFiles;
};

// Depends on the constructor having stored the collector on the handle before the push.
LinkerCollector& collectorOf(MorvaneLinkerHandle* handle) {
  void* pointer = nullptr;
  const int res = morvaneLinkerHandleGetUserData(handle, &pointer);
  MORVANE_ASSERT(res==0);
  return *static_cast<LinkerCollector*>(pointer);
}

void linkerCallbackArchiveXml(MorvaneLinkerHandle* handle, const unsigned short*, const char* xml) {
  collectorOf(handle).xml = xml;
}

void linkerCallbackArchiveAsm(MorvaneLinkerHandle* handle, const unsigned short*, const char* data, size_t size) {
  // The explicit size lets the assembly contain zero bytes, whereas the XML above ends at its
  // first zero.
  collectorOf(handle).assembly.assign(data, size);
}

// Keeps just the files whose path ends in lower-case ".png". The path is a zero-terminated run of
// 16-bit units, so its length is counted by hand.
void linkerCallbackArchiveExtra(MorvaneLinkerHandle* handle, const unsigned short* path, const void* data,
                                size_t size) {
  static const char16_t suffix[4] = {u'.', u'p', u'n', u'g'};
  std::size_t length = 0;
  while (path[length] != 0) ++length;
  // Drops a bare ".png" as well, and keeps length - 4 below from wrapping around for shorter
  // paths.
  if (length <= 4) return;
  for (std::size_t i = 0; i < 4; ++i)
    if (path[length - 4 + i] != suffix[i]) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  u16string key(reinterpret_cast<const char16_t*>(path), length);
  // Copies the bytes into the collector; a second file with the same path replaces the first.
  collectorOf(handle).extraFiles[std::move(key)].assign(bytes, bytes + size);
}

}  // namespace

// Construction from archive bytes: the linker unpacks the archive and hands its parts to the callbacks.
PackageDesc::PackageDesc(const void* archiveData, std::size_t archiveSize, const OutputOptions& options) {
  MorvaneLinkerContext* context = nullptr;
  MorvaneLinkerHandle* handle = nullptr;
  LinkerCollector collector;
  int res = morvaneLinkerContextInit(&context, 0x10002, 0);
  MORVANE_ASSERT(res==0);
  res = morvaneLinkerContextSetCallback(context, MorvaneLinkerCallback_ArchiveXml,
                                        reinterpret_cast<MorvaneLinkerCallback>(&linkerCallbackArchiveXml));
  MORVANE_ASSERT(res==0);
  res = morvaneLinkerContextSetCallback(context, MorvaneLinkerCallback_ArchiveAsm,
                                        reinterpret_cast<MorvaneLinkerCallback>(&linkerCallbackArchiveAsm));
  MORVANE_ASSERT(res==0);
  res = morvaneLinkerContextSetCallback(context, MorvaneLinkerCallback_ArchiveExtra,
                                        reinterpret_cast<MorvaneLinkerCallback>(&linkerCallbackArchiveExtra));
  MORVANE_ASSERT(res==0);
  res = morvaneLinkerHandleInit(&handle, context);
  MORVANE_ASSERT(res==0);
  // The collector is a local variable, so the handle that points to it has to be released before
  // the constructor returns.
  res = morvaneLinkerHandleSetUserData(handle, &collector);
  MORVANE_ASSERT(res==0);
  // Taking the assembly out right after the push relies on the callbacks having run by then. On
  // failure mLinkData stays null.
  if (morvaneLinkerHandlePushAssemblyMemory(handle, archiveData, archiveSize) == 0)
    mLinkData = makeShared<Details::LinkDataAssembly>(std::move(collector.assembly));
  res = morvaneLinkerHandleRelease(handle);
  MORVANE_ASSERT(res==0);
  res = morvaneLinkerContextRelease(context);
  MORVANE_ASSERT(res==0);

  // Without link data or XML nothing is stored or parsed, and the package has no graphs.
  if (mLinkData && !collector.xml.empty()) {
    if (!collector.extraFiles.empty()) mExtraFiles = std::move(collector.extraFiles);
    mDescriptionXml = std::move(collector.xml);
    parseAndApply(options);
  }
}

}  // namespace MorvaneAir
