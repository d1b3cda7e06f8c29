// Context of pushing one graph state's link data into the linker: records the uid changes the linker
// reports so that the graph state's binary tables match the linked engine binary.
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/types.h"

#include <morvane_linker.h>

#include <utility>

namespace MorvaneAir {
namespace Details {

class GraphBinary;

struct LinkContext {
  LinkContext(MorvaneLinkerHandle* linkerHandle, GraphBinary* binary, UInt graphUid)
      : mLinkerHandle(linkerHandle), mBinary(binary), mGraphUid(graphUid) {}

  // The address of the current uid of the graph's input or output with this description uid, or null.
  UInt* lookup(bool isOutput, UInt uid) const;
  // The current uid of `uid`, or `uid` itself and false when the graph has no such uid.
  std::pair<UInt, bool> translate(bool isOutput, UInt uid) const;
  // A uid of the graph was renamed by the linker; unknown uids are ignored.
  void applyCollision(MorvaneLinkerUIDCollisionType type, UInt previousUid, UInt newUid);

  MorvaneLinkerHandle* mLinkerHandle;
  GraphBinary* mBinary;
  UInt mGraphUid;
};

}  // namespace Details
}  // namespace MorvaneAir
