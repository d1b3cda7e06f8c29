// The objects behind the linker's opaque handles.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binarybuilder.h"
#include "linksession.h"
#include "morvane_linker.h"
#include "mvn/asm/binary.h"

namespace mvn::linker {

// What a context holds; shared with its handles so that releasing the context first cannot leave a
// handle pointing at freed settings.
struct ContextSettings {
  unsigned engineId = 0;
  int option3 = 0;
  MorvaneLinkerArchiveXmlCallback archiveXml = nullptr;
  MorvaneLinkerArchiveAsmCallback archiveAsm = nullptr;
  MorvaneLinkerArchiveExtraCallback archiveExtra = nullptr;
  MorvaneLinkerUIDCollisionCallback collision = nullptr;
};

}  // namespace mvn::linker

struct MorvaneLinkerContext {
  std::shared_ptr<mvn::linker::ContextSettings> settings = std::make_shared<mvn::linker::ContextSettings>();
};

struct MorvaneLinkerHandle {
  std::shared_ptr<const mvn::linker::ContextSettings> settings;
  void* userData = nullptr;
  mvn::linker::LinkSession session;
  // The last two links: the cache mapping relates them.
  std::optional<mvn::linker::LinkedBinary> previous, current;
  std::string currentBytes;
  std::vector<uint32_t> mappingNodes;
  mvn::asm_::CacheMapping mapping;
  bool mappingHandedOut = false;
};
