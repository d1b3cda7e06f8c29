// Presets: named sets of input values, read from and written to XML text, captured from and applied to
// graph instances.
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/types.h"

#include <ostream>

class TiXmlElement;

namespace MorvaneAir {

class GraphDesc;
class GraphInstance;

struct PresetInput {
  static constexpr UInt UnknownType = 0xFFFF;

  UInt mUid = 0;
  string mIdentifier;
  UInt mType = UnknownType;  // MorvaneIOType number
  string mValue;             // value text, or the file path of an image input
};

class Preset {
public:
  enum ApplyMode {
    Apply_Reset = 0,  // inputs the preset does not set go back to their defaults (except images)
    Apply_Merge = 1   // other inputs keep their values
  };

  string mPackageUrl;
  string mLabel;
  string mDescription;
  vector<PresetInput> mInputValues;

  // Reads one "mvnpreset" element; with a graph, identifiers and types come from the graph's inputs.
  void parse(const TiXmlElement& element, const GraphDesc* graph);
  // Appends an entry for every input of the instance that differs from its default.
  void captureFromGraph(const GraphInstance& graph);
  // Sets the instance's inputs; true when at least one entry was applied.
  bool apply(GraphInstance& graph, ApplyMode mode) const;
};

using Presets = vector<Preset>;

// Appends the presets of a "mvnpresets" text; false (nothing appended) on malformed text or no preset.
bool parsePresets(Presets& presets, const string& xmlText);
// Appends the "mvnpreset" children of a graph's "mvnpresets" element to the graph's presets.
void parseEmbeddedPresets(Presets& presets, const TiXmlElement& element, const GraphDesc& graph);
void writePresets(std::ostream& output, const Presets& presets);
void writePreset(std::ostream& output, const Preset& preset);
inline void captureFromGraph(Preset& preset, const GraphInstance& graph) { preset.captureFromGraph(graph); }

}  // namespace MorvaneAir
