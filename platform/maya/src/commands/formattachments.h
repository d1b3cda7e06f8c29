#pragma once
// The attachments of a formLayout's children: -attachForm CONTROL EDGE OFFSET, -attachControl CONTROL
// EDGE OFFSET OTHER, -attachPosition CONTROL EDGE OFFSET POSITION, -attachNone CONTROL EDGE,
// -attachOppositeForm CONTROL EDGE OFFSET and -attachOppositeControl CONTROL EDGE OFFSET OTHER. Each
// edge of a child has one attachment, so a later one replaces what the edge had. Kept in the form's
// values under the long flag names, as the flat string lists that -query gives.
#include "system/uimodel.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <string>

namespace mimpl {

void addAttachmentFlags(MSyntax& syntax);
// Checks and stores the attachments the command gives; false, with Maya's error shown, when one names
// no child of the form or no edge.
bool applyAttachments(UiModel& ui, UiElement& form, const MArgDatabase& db);
// -query of an attachment flag (short or long name): the attachments of children that still exist.
bool queryAttachments(UiModel& ui, const UiElement& form, const std::string& flag, mel::Value& out);

}  // namespace mimpl
