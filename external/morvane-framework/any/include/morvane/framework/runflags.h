// Flags of Renderer::run.
#pragma once

#include "morvane/framework/types.h"

namespace MorvaneAir {

enum RunFlag : UInt {
  RunFlag_NoWait = 1,         // return at once; otherwise block until the render loop is idle
  RunFlag_Supersede = 2,      // re-queued pending work leaves out the outputs the new run computes
  RunFlag_Prioritize = 4,     // the new run is computed before the re-queued pending work
  RunFlag_KeepComputing = 8   // the job computed right now is left alone; only later jobs are re-queued
};

}  // namespace MorvaneAir
