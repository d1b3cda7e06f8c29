// What the packer knows about a package once its source is compiled: everything the archive
// description says, with uids assigned and the inputs' altered outputs derived.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mvn/asm/types.h"

namespace mvn::mvnar {

struct ComboItem {
  asm_::Value value;
  std::string text;
};

// The widget element of an input's GUI: range, step, clamp, combobox items and component labels.
struct WidgetDescription {
  asm_::Value min, max;
  float step = 0.01f;
  bool clamp = false;
  std::vector<ComboItem> items;
  std::array<std::string, 4> componentLabels;
};

struct InputDescription {
  std::string identifier;
  uint32_t uid = 0;
  asm_::IOType type = asm_::IOType::Float;
  asm_::Value defaultValue;
  std::string userTag;
  std::vector<uint32_t> alterOutputs;  // sorted ascending
  // "inputgui"
  std::string label, group, description, widget, visibleIf, showAs;
  std::vector<std::string> channels;
  WidgetDescription widgetDetails;     // numerical inputs
  std::string imageColorType, imageFormat;  // image inputs ("guiimage")
};

struct OutputDescription {
  std::string identifier;
  uint32_t uid = 0;
  asm_::IOType type = asm_::IOType::Image;
  // Image outputs only.
  uint32_t format = 0;
  uint32_t mipmaps = 0;
  bool relativeSize = true;
  int32_t widthLog2 = 0, heightLog2 = 0;  // offsets from "$outputsize" when relative, else absolute
  std::string userTag;
  // "outputgui"
  std::string label, group, visibleIf, typeGui;
  std::vector<std::string> channels;
};

struct PresetEntry {
  std::string identifier;
  uint32_t uid = 0;
  asm_::IOType type = asm_::IOType::Float;
  std::string value;  // value text, or a file path for images
};

struct PresetDescription {
  std::string label, description;
  std::vector<PresetEntry> entries;
};

struct GraphDescription {
  std::string packageUrl, label, description, category, keywords, author, authorUrl, userTag;
  std::string icon;          // archive path of the icon, "" without
  std::string physicalSize;  // "x,y,z" or ""
  std::vector<std::pair<std::string, std::string>> groups;  // identifier, label
  std::vector<OutputDescription> outputs;
  std::vector<InputDescription> inputs;
  std::vector<PresetDescription> presets;
};

struct PackageDescription {
  uint32_t uid = 0;
  std::vector<InputDescription> globalInputs;  // "$time", "$normalformat"
  std::vector<GraphDescription> graphs;
};

}  // namespace mvn::mvnar
