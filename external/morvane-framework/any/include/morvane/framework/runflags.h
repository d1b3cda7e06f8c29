// Flags of Renderer::run.
#pragma once

#include "morvane/framework/types.h"

namespace MorvaneAir {

enum RunFlag : UInt {
  RunFlag_NoWait = 1,         // return at once; otherwise block until the render loop is idle
  RunFlag_Supersede = 2,      // re-queued pending work leaves out the outputs the new run computes
  RunFlag_Prioritize = 4,     // the new run is computed before the re-queued pending work
  // The job computed right now is left alone; only later jobs are re-queued. With RunFlag_Supersede, a
  // computation whose every output the new run computes too is stopped once no newer run has come for a
  // short quiet delay (a little longer than the recent intervals between runs): a drag keeps its
  // results coming, and the result of its last edit does not wait for a render of an older state.
  RunFlag_KeepComputing = 8
};

}  // namespace MorvaneAir
