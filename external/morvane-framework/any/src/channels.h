// Channel lists of outputs and inputs ("channels"/"channel" elements).
#pragma once

#include "morvane/framework/output.h"

class TiXmlElement;

namespace MorvaneAir {

// Index of a usage text in ChannelUseTexts (exact comparison), ChannelUse_UNKNOWN when absent.
ChannelUse channelUseFromText(const char* text);

// Clears both vectors, then reads each "channel" child of the element's "channels" child.
void parseChannels(const TiXmlElement& element, vector<string>& names, vector<ChannelUse>& uses);

}  // namespace MorvaneAir
