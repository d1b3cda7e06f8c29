// Archives dropped from the desktop onto the Hypershade's node editor: each becomes a new shading network.
#pragma once

#include <maya/MExternalDropCallback.h>
#include <maya/MExternalDropData.h>
#include <maya/MString.h>

namespace Qor {
namespace Maya {
namespace UI {

class ExternalDropCallback : public MExternalDropCallback {
public:
  // Runs morvaneUtilityCreateAndLoad once per dropped ".mvnar" URL, in URL order; Maya's own handling
  // of the drop goes on in every case.
  MExternalDropStatus externalDropCallback(bool doDrop, const MString& controlName,
                                           const MExternalDropData& data) override;
};

}  // namespace UI
}  // namespace Maya
}  // namespace Qor
