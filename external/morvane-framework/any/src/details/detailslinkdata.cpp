/*
 * Hands a package's assembly bytes to the linker, tagged with the uid of the graph being pushed.
 */
#include "details/detailslinkdata.h"

#include "details/detailsassert.h"
#include "details/detailslinkcontext.h"

#include <morvane_linker.h>

namespace MorvaneAir {
namespace Details {

LinkData::~LinkData() = default;

bool LinkDataAssembly::push(LinkContext& context) const {
  MorvaneLinkerAssemblyRecord record{};
  record.kind = 0;
  // The record points into mAssembly without copying; the explicit size lets the bytes contain
  // zeros.
  record.data = mAssembly.data();
  record.size = mAssembly.size();
  record.graphUid = context.mGraphUid;
  const int res = morvaneLinkerHandlePushAssemblyEx(context.mLinkerHandle, &record);
  if (res != 0) MORVANE_ASSERT(0);
  return true;
}

}  // namespace Details
}  // namespace MorvaneAir
