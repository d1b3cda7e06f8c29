/*
 * Collects the assemblies of a link, gives their inputs and outputs uids and keeps the output
 * slots from which the binary is built. A push sends each uid through claim, which reuses the
 * remembered name or settles on a new one, and turns each output into a slot. Selecting,
 * formatting and deriving outputs then find slots by those uids, so they need the push first.
 * Clearing drops the state of one link but keeps the names, the given uids and the counter, which
 * is what makes names last across links.
 */
#include "linksession.h"

#include <cmath>

#include "mvn/asm/types.h"

namespace mvn::linker {

namespace {

// Renamed uids have bit 30 set, which keeps them apart from the run-time uids (bit 31) of the framework.
constexpr uint32_t FreshUidBase = 1u << 30;
constexpr uint32_t KeepSize = 0xFFFFFFFFu;

bool isPixelFormat(uint32_t format) { return asm_::isUncompressedFormat(format) || asm_::isCompressedFormat(format); }

}  // namespace

// The mask keeps the counter within the low 30 bits so that it cannot disturb the marker bit:
// counts 0 and 1 give 0x40000000 and 0x40000001. The loop steps over uids that were already given
// out, including such values brought in by an assembly. The result is not recorded here; claim
// does that.
uint32_t LinkSession::freshUid() {
  uint32_t uid;
  do {
    uid = FreshUidBase | (nextFresh_++ & (FreshUidBase - 1));
  } while (givenUids_.count(uid));
  return uid;
}

uint32_t LinkSession::claim(const NameKey& key, uint32_t wanted) {
  const auto known = names_.find(key);
  uint32_t uid;
  // A remembered uid is free again once clear has emptied usedUids_. For example, input 5 of a
  // push keeps uid 5 in the next link, but a second push with the same tag in one link gets a
  // fresh uid for it.
  if (known != names_.end() && !usedUids_.count(known->second)) {
    uid = known->second;
  } else {
    // The same push tag twice in one link: the second copy cannot share the first one's names.
    uid = wanted == 0 || givenUids_.count(wanted) ? freshUid() : wanted;
    // Only the first uid of a key is remembered; a second copy in the same link leaves that entry
    // alone.
    if (known == names_.end()) names_.emplace(key, uid);
  }
  usedUids_.insert(uid);
  givenUids_.insert(uid);
  return uid;
}

bool LinkSession::push(const void* data, size_t size, uint32_t graphUid, std::vector<UidRenaming>& renamed) {
  PushedAssembly pushed;
  pushed.graphUid = graphUid;
  std::string error;
  // Decoding fills a local before any member changes, so a refused assembly leaves the session as
  // it was.
  if (!asm_::decodeAssembly(data, size, pushed.assembly, error)) return false;

  renamed.clear();
  // Records a renaming whenever the final uid differs from the assembly's, so a name changed in an
  // earlier link is reported again on each later push.
  const auto name = [&](uint32_t uid, NameKind kind, MorvaneLinkerUIDCollisionType type) {
    const uint32_t final = claim(NameKey{kind, graphUid, uid, 0}, uid);
    if (final != uid) renamed.push_back({type, uid, final});
    return final;
  };
  // A package-wide input repeated in several graphs of the assembly is one input of the link.
  for (const asm_::Graph& graph : pushed.assembly.graphs)
    for (const asm_::GraphInput& input : graph.inputs)
      if (!pushed.inputUids.count(input.uid))
        pushed.inputUids[input.uid] = name(input.uid, NameKind::Input, MorvaneLinkerUIDCollision_Input);

  // This is the place the assembly will take in pushes_. It is appended only after the loop, so
  // outputOf must not be called on the new slots before then.
  const size_t pushIndex = pushes_.size();
  for (size_t g = 0; g < pushed.assembly.graphs.size(); ++g) {
    const auto& outputs = pushed.assembly.graphs[g].outputs;
    for (size_t k = 0; k < outputs.size(); ++k) {
      OutputSlot slot;
      slot.uid = name(outputs[k].uid, NameKind::Output, MorvaneLinkerUIDCollision_Output);
      slot.push = pushIndex, slot.graph = g, slot.output = k;
      slot.format = outputs[k].format;
      slot.mipmaps = outputs[k].mipmaps;
      slotByUid_[slot.uid] = slots_.size();
      slots_.push_back(slot);
    }
  }
  pushes_.push_back(std::move(pushed));
  return true;
}

void LinkSession::clear() {
  pushes_.clear();
  slots_.clear();
  slotByUid_.clear();
  // Makes the remembered uids available to claim again.
  usedUids_.clear();
  // Restarts the ordinals, so the first output created from a given source finds the name it had
  // in the previous link.
  createdFromSlot_.clear();
}

bool LinkSession::select(uint32_t uid) {
  const auto found = slotByUid_.find(uid);
  if (found == slotByUid_.end()) return false;
  slots_[found->second].selected = true;
  return true;
}

// Returns null for an unknown uid and for an output that is not an image. The pointer leads into
// slots_ and is good only until that vector grows or is cleared.
OutputSlot* LinkSession::imageSlot(uint32_t uid) {
  const auto found = slotByUid_.find(uid);
  if (found == slotByUid_.end()) return nullptr;
  OutputSlot& slot = slots_[found->second];
  return outputOf(slot).type == asm_::IOType::Image ? &slot : nullptr;
}

bool LinkSession::setFormat(uint32_t uid, uint32_t format, uint32_t mipmaps) {
  OutputSlot* slot = imageSlot(uid);
  if (!slot || !isPixelFormat(format) || mipmaps > asm_::MaxMipmaps) return false;
  slot->format = format;
  slot->mipmaps = mipmaps;
  return true;
}

bool LinkSession::createOutput(const MorvaneLinkerOutputCreateRecord& record, uint32_t& uid) {
  const OutputSlot* source = imageSlot(record.outputUid);
  if (!source || !isPixelFormat(record.pixelFormat) || record.mipmapCount > asm_::MaxMipmaps ||
      record.flipMode > 3 || record.channelsRemapped > 1 || record.levelsChanged > 1)
    return false;

  OutputSlot created;
  // Copies the source's position, so an output derived from a created one still refers to the
  // pushed output. The source's format, flip and channels are not inherited.
  created.push = source->push, created.graph = source->graph, created.output = source->output;
  created.format = record.pixelFormat;
  created.mipmaps = record.mipmapCount;
  created.selected = created.created = true;
  created.flip = record.flipMode;
  // 0xFFFFFFFF keeps the graph's size; so does 0, which names no size.
  created.widthOverride = record.width == KeepSize ? 0 : record.width;
  created.heightOverride = record.height == KeepSize ? 0 : record.height;
  created.remapped = record.channelsRemapped == 1;
  if (created.remapped) {
    for (size_t c = 0; c < created.channels.size(); ++c) {
      const MorvaneLinkerChannelSource& from = record.channels[c];
      ChannelRef& to = created.channels[c];
      if (from.outputUid != 0) {
        const OutputSlot* channelSource = imageSlot(from.outputUid);
        if (!channelSource || from.sourceChannel > 3) return false;
        // The pointer's distance from the start of slots_ is the slot index. The new slot is not
        // in the list yet, so a source is bound to come earlier, as the builder's backward pass
        // requires.
        to.slot = static_cast<size_t>(channelSource - slots_.data());
        to.channel = from.sourceChannel;
      }
      if (record.levelsChanged) {
        // Without changed levels the range stays at 0 to 1, and the record's values are not looked
        // at.
        if (!std::isfinite(from.rangeLow) || !std::isfinite(from.rangeHigh)) return false;
        to.rangeLow = from.rangeLow;
        to.rangeHigh = from.rangeHigh;
      }
    }
  }
  // A created output has no uid of its own to keep (0 asks for a fresh one the first time).
  const size_t sourceSlot = static_cast<size_t>(source - slots_.data());
  // The first output created from this slot gets ordinal 0, the next one 1. All checks are behind
  // us, so a refused record uses up no ordinal.
  const uint32_t ordinal = createdFromSlot_[sourceSlot]++;
  created.uid = claim(NameKey{NameKind::Created, pushes_[source->push].graphUid, outputOf(*source).uid, ordinal}, 0);
  slotByUid_[created.uid] = slots_.size();
  // Appending may move the slots and leave `source` dangling, so everything read through it comes
  // before this line.
  slots_.push_back(created);
  uid = created.uid;
  return true;
}

}  // namespace mvn::linker
