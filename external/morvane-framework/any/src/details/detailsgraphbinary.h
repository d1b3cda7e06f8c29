// Tables that map one graph state's input and output uids to engine indices in the current link.
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/output.h"

namespace MorvaneAir {

class GraphInstance;

namespace Details {

class GraphBinary {
public:
  static constexpr UInt invalidIndex = 0xFFFFFFFFu;

  struct Input {
    UInt uidDesc;
    UInt uidCurrent;
    UInt index;
  };
  // The linker writes a created output's uid through the address of uidCurrent.
  struct Output {
    UInt uidDesc;
    UInt uidCurrent;
    UInt index;
    OutputFormat format;
    bool overridden;
    bool enqueuedLink;
    UInt descFormat;
    UInt descMipmapCount;
    bool descOptionsChanged;
  };

  explicit GraphBinary(const GraphInstance& instance);
  GraphBinary(const GraphBinary&) = delete;
  GraphBinary& operator=(const GraphBinary&) = delete;

  // Before a link: current uids back to the description uids, every engine index invalid.
  void reset();

  vector<Input> inputs;
  vector<Output> outputs;
  vector<Input*> mInputsByUid;    // sorted by description uid
  vector<Output*> mOutputsByUid;  // sorted by description uid
  bool linked = false;
};

}  // namespace Details
}  // namespace MorvaneAir
