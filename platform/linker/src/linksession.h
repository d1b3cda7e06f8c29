// What has been pushed and selected for the next link: the assemblies with their uid renamings, and
// one output slot per output that a link may deliver (pushed outputs and created ones, in the order
// they appeared, so that a created output's channel sources always come before it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "morvane_linker.h"
#include "mvn/asm/assembly.h"

namespace mvn::linker {

struct PushedAssembly {
  uint32_t graphUid = 0;
  asm_::Assembly assembly;
  std::map<uint32_t, uint32_t> inputUids;   // assembly uid -> uid in this link
};

struct ChannelRef {
  static constexpr size_t None = static_cast<size_t>(-1);
  size_t slot = None;                       // index into LinkSession::slots(), None: channel is 0
  uint32_t channel = 0;
  float rangeLow = 0.f, rangeHigh = 1.f;
};

struct OutputSlot {
  uint32_t uid = 0;
  // The assembly output this slot delivers (a created output: its source's).
  size_t push = 0, graph = 0, output = 0;
  uint32_t format = 0, mipmaps = 0;
  bool selected = false;
  bool created = false;
  uint32_t flip = 0, widthOverride = 0, heightOverride = 0;
  bool remapped = false;
  std::array<ChannelRef, 4> channels{};
};

struct UidRenaming {
  MorvaneLinkerUIDCollisionType type;
  uint32_t previousUid, newUid;
};

class LinkSession {
 public:
  // Decodes and adds one assembly; returns false (and changes nothing) when it is malformed. Input and
  // output uids that are already present in this link get fresh ones, listed in `renamed`.
  bool push(const void* data, size_t size, uint32_t graphUid, std::vector<UidRenaming>& renamed);
  // Forgets pushes, selection, formats and created outputs.
  void clear();
  bool select(uint32_t uid);
  bool setFormat(uint32_t uid, uint32_t format, uint32_t mipmaps);
  // Adds a selected output derived from record.outputUid; its uid goes to `uid`.
  bool createOutput(const MorvaneLinkerOutputCreateRecord& record, uint32_t& uid);

  const std::vector<PushedAssembly>& pushes() const { return pushes_; }
  const std::vector<OutputSlot>& slots() const { return slots_; }
  const asm_::GraphOutput& outputOf(const OutputSlot& slot) const {
    return pushes_[slot.push].assembly.graphs[slot.graph].outputs[slot.output];
  }

 private:
  uint32_t freshUid();
  OutputSlot* imageSlot(uint32_t uid);

  std::vector<PushedAssembly> pushes_;
  std::vector<OutputSlot> slots_;
  std::map<uint32_t, size_t> slotByUid_;
  std::set<uint32_t> usedUids_;
  uint32_t nextFresh_ = 0;
};

}  // namespace mvn::linker
