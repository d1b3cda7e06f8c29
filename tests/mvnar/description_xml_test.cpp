/*
 * Compiles one JSON source with compilePackage, writes its description as XML text and parses that
 * text back with TinyXML, so the tests see what a reader of the XML would see. The fixture repeats
 * this before each test and keeps pointers to the root and to the graph element. The tests then
 * find inputs and outputs by identifier and compare attributes as strings. Uids are not given in
 * the source, so expected ones are read from the package or from another element of the same XML.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "mvnar/description_writer.h"
#include "mvnar/package_compiler.h"
#include "test_support.h"

namespace mvn::mvnar {
namespace {

// The graph has two separate paths: "decal" and "amount" reach "baseColor" through "img" and
// "mix", while "mode" reaches only "flag" through "count". The alteroutputs checks depend on this
// split, so a new link between the paths changes their expected values. Quotes and ampersands
// stand in several texts to exercise XML escaping.
const char* guiSource = R"({
  "graphs": [{
    "url": "pkg://test/gui",
    "label": "Gui Test",
    "description": "All the \"gui\" & more",
    "category": "Tests",
    "keywords": "a;b",
    "author": "Someone",
    "authorurl": "https://example.invalid",
    "usertag": "tag",
    "physicalSize": [1.5, 2],
    "outputsize": [10, 8],
    "groups": {"main": "Main Group"},
    "inputs": {
      "amount": {"type": "float", "default": 0.25, "label": "Amount", "group": "main", "widget": "slider",
                 "min": 0.1, "max": 2, "step": 0.05, "clamp": true, "visibleif": "input.mode == 1",
                 "description": "How much"},
      "mode": {"type": "int", "default": 1, "widget": "combobox",
               "items": [{"value": 0, "text": "Off"}, {"value": 1, "text": "On"}]},
      "offset": {"type": "float2", "default": [0.5, -1], "labels": ["", "V"], "showas": "pin"},
      "decal": {"type": "image", "format": "float", "channels": ["mask"]},
      "name": {"type": "string", "default": "x&y"}
    },
    "nodes": {
      "img": {"op": "image", "image": "@decal"},
      "mix": {"op": "levels", "input": "img", "gamma": "@amount"},
      "count": {"op": "value", "value": "@mode"}
    },
    "outputs": {
      "baseColor": {"node": "mix", "format": "rgba16", "mipmaps": 3, "size": {"relative": [1, -1]},
                    "group": "main", "visibleif": "input.amount > 0", "usertag": "bc"},
      "flag": {"node": "count", "type": "int", "typegui": "boolean", "usage": ["mask", "any"]}
    },
    "presets": [{"label": "Say \"hi\"", "values": {"amount": 0.5, "name": "", "decal": "dirt.png"}}]
  }]
})";

class DescriptionXml : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests may use graph_ without
  // checking it.
  void SetUp() override {
    SourceDocument doc(guiSource);
    package_ = compilePackage(doc, ".", SourceKind::Package);
    text_ = writeDescription(package_.description);
    xml_.Parse(text_.c_str());
    // This must come before the tree is walked, because a failed parse may leave no root element
    // to start from.
    ASSERT_FALSE(xml_.Error()) << xml_.ErrorDesc();
    root_ = xml_.RootElement();
    graph_ = root_->FirstChildElement("graphs")->FirstChildElement("graph");
    ASSERT_NE(graph_, nullptr);
  }

  // Searches in document order and returns null when nothing matches, which attr() then reports as
  // "<absent>". Each element passed on the way must have an identifier, since a std::string cannot
  // be compared with a null pointer.
  const TiXmlElement* input(const std::string& id) const {
    for (auto* e = graph_->FirstChildElement("inputs")->FirstChildElement("input"); e; e = e->NextSiblingElement())
      if (id == e->Attribute("identifier")) return e;
    return nullptr;
  }
  const TiXmlElement* output(const std::string& id) const {
    for (auto* e = graph_->FirstChildElement("outputs")->FirstChildElement("output"); e; e = e->NextSiblingElement())
      if (id == e->Attribute("identifier")) return e;
    return nullptr;
  }
  // A null element and a missing attribute both give "<absent>", which keeps them apart from an
  // attribute that is present but empty, such as the preset value of "name".
  static std::string attr(const TiXmlElement* e, const char* name) {
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : "<absent>";
  }
  // Stream printing leaves out indentation and line breaks, so an element can be compared with a
  // one-line string, including the order of its attributes.
  static std::string printed(const TiXmlElement* e) {
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    e->Accept(&printer);
    return printer.Str();
  }

  CompiledPackage package_;
  std::string text_;
  TiXmlDocument xml_;
  // Both pointers refer to nodes owned by xml_ and become invalid if it is parsed again or
  // cleared.
  const TiXmlElement* root_ = nullptr;
  const TiXmlElement* graph_ = nullptr;
};

TEST_F(DescriptionXml, PackageAndGraphAttributes) {
  EXPECT_EQ(std::string(root_->Value()), "mvndescription");
  EXPECT_EQ(attr(root_, "asmuid"), std::to_string(package_.assembly.packageUid));
  EXPECT_EQ(attr(graph_, "pkgurl"), "pkg://test/gui");
  EXPECT_EQ(attr(graph_, "label"), "Gui Test");
  // TinyXML decodes entities while parsing, so the expected value is the plain text of the source
  // and not its escaped form.
  EXPECT_EQ(attr(graph_, "description"), "All the \"gui\" & more");
  EXPECT_EQ(attr(graph_, "category"), "Tests");
  EXPECT_EQ(attr(graph_, "keywords"), "a;b");
  EXPECT_EQ(attr(graph_, "author"), "Someone");
  EXPECT_EQ(attr(graph_, "authorurl"), "https://example.invalid");
  EXPECT_EQ(attr(graph_, "usertag"), "tag");
  // The array [1.5, 2] becomes one attribute joined by a comma without a space, and whole numbers
  // get no decimal point.
  EXPECT_EQ(attr(graph_, "physicalSize"), "1.5,2");
  const TiXmlElement* group = graph_->FirstChildElement("guigroups")->FirstChildElement("guigroup");
  EXPECT_EQ(attr(group, "identifier"), "main");
  EXPECT_EQ(attr(group, "label"), "Main Group");
}

TEST_F(DescriptionXml, GlobalAndSystemInputs) {
  std::vector<std::string> globals;
  for (auto* e = root_->FirstChildElement("global")->FirstChildElement("inputs")->FirstChildElement("input"); e;
       e = e->NextSiblingElement())
    globals.push_back(attr(e, "identifier"));
  // Comparing the whole vector fixes the order and also rules out further global inputs.
  EXPECT_EQ(globals, (std::vector<std::string>{"$time", "$normalformat"}));
  // The source declares none of the inputs whose names start with '$'; they are expected among the
  // graph's inputs all the same.
  EXPECT_EQ(attr(input("$randomseed"), "type"), "4");
  EXPECT_EQ(attr(input("$outputsize"), "type"), "8");
  EXPECT_EQ(attr(input("$outputsize"), "default"), "10,8");
  // Equality with a single uid also shows that the value output "flag" is not in the list.
  EXPECT_EQ(attr(input("$outputsize"), "alteroutputs"), attr(output("baseColor"), "uid"));
  EXPECT_EQ(attr(input("$pixelsize"), "type"), "2");
}

TEST_F(DescriptionXml, NumericalInputGuiAndWidgetElement) {
  const TiXmlElement* amount = input("amount");
  // Types are written as numbers: a float input is 0 here, an int output 4, an image 5 and a
  // string 6.
  EXPECT_EQ(attr(amount, "type"), "0");
  EXPECT_EQ(attr(amount, "default"), "0.25");
  EXPECT_EQ(attr(amount, "alteroutputs"), attr(output("baseColor"), "uid"));
  const TiXmlElement* gui = amount->FirstChildElement("inputgui");
  EXPECT_EQ(attr(gui, "label"), "Amount");
  EXPECT_EQ(attr(gui, "group"), "main");
  EXPECT_EQ(attr(gui, "widget"), "slider");
  EXPECT_EQ(attr(gui, "visibleif"), "input.mode == 1");
  EXPECT_EQ(attr(gui, "description"), "How much");
  // The framework reads the first child element of "inputgui" as the widget element.
  const TiXmlElement* widget = gui->FirstChildElement();
  EXPECT_EQ(attr(widget, "min"), "0.1");
  EXPECT_EQ(attr(widget, "max"), "2");
  EXPECT_EQ(attr(widget, "step"), "0.05");
  // A JSON true is written as the word "on".
  EXPECT_EQ(attr(widget, "clamp"), "on");

  const TiXmlElement* combo = input("mode")->FirstChildElement("inputgui")->FirstChildElement();
  const TiXmlElement* item = combo->FirstChildElement("guicomboboxitem");
  EXPECT_EQ(attr(item, "value"), "0");
  EXPECT_EQ(attr(item, "text"), "Off");
  // The items keep their source order, so the sibling after "Off" is "On".
  EXPECT_EQ(attr(item->NextSiblingElement("guicomboboxitem"), "text"), "On");
  // "mode" drives the value output only.
  EXPECT_EQ(attr(input("mode"), "alteroutputs"), attr(output("flag"), "uid"));

  const TiXmlElement* offset = input("offset");
  EXPECT_EQ(attr(offset, "default"), "0.5,-1");
  EXPECT_EQ(attr(offset->FirstChildElement("inputgui"), "showas"), "pin");
  const TiXmlElement* offsetWidget = offset->FirstChildElement("inputgui")->FirstChildElement();
  // An empty label writes no attribute, and the labels after it keep their index: ["", "V"] gives
  // label1 alone.
  EXPECT_EQ(attr(offsetWidget, "label0"), "<absent>");
  EXPECT_EQ(attr(offsetWidget, "label1"), "V");
}

TEST_F(DescriptionXml, ImageAndStringInputs) {
  const TiXmlElement* decal = input("decal");
  EXPECT_EQ(attr(decal, "type"), "5");
  const TiXmlElement* gui = decal->FirstChildElement("inputgui");
  // The source names neither a widget nor a colour type for "decal", so this value and the "color"
  // below are defaults.
  EXPECT_EQ(attr(gui, "widget"), "image");
  const TiXmlElement* image = gui->FirstChildElement("guiimage");
  EXPECT_EQ(attr(image, "colortype"), "color");
  EXPECT_EQ(attr(image, "format"), "float");
  EXPECT_EQ(attr(gui->FirstChildElement("channels")->FirstChildElement("channel"), "names"), "mask");
  EXPECT_EQ(attr(input("name"), "type"), "6");
  EXPECT_EQ(attr(input("name"), "default"), "x&y");
}

TEST_F(DescriptionXml, OutputsImageAndValue) {
  const TiXmlElement* base = output("baseColor");
  EXPECT_EQ(attr(base, "type"), "5");
  EXPECT_EQ(attr(base, "format"), "16");
  EXPECT_EQ(attr(base, "mipmaps"), "3");
  EXPECT_EQ(attr(base, "dynamicSize"), "yes");
  // These sizes equal 256 x 256 scaled by the powers of two in "relative": 256 * 2 = 512 and 256 /
  // 2 = 128. They do not follow the graph's outputsize [10, 8], whose width would give 2^(10+1) =
  // 2048.
  EXPECT_EQ(attr(base, "width"), "512");
  EXPECT_EQ(attr(base, "height"), "128");
  EXPECT_EQ(attr(base, "usertag"), "bc");
  const TiXmlElement* gui = base->FirstChildElement("outputgui");
  // Without a label in the source, the identifier is used.
  EXPECT_EQ(attr(gui, "label"), "baseColor");
  // An output's group is written as the group's label, whereas the gui of the input "amount"
  // carries the key "main".
  EXPECT_EQ(attr(gui, "group"), "Main Group");
  EXPECT_EQ(attr(gui, "visibleif"), "input.amount > 0");
  EXPECT_EQ(attr(gui->FirstChildElement("channels")->FirstChildElement("channel"), "names"), "baseColor");

  const TiXmlElement* flag = output("flag");
  EXPECT_EQ(attr(flag, "type"), "4");
  EXPECT_EQ(attr(flag, "format"), "<absent>");
  const TiXmlElement* flagGui = flag->FirstChildElement("outputgui");
  EXPECT_EQ(attr(flagGui, "typegui"), "boolean");
  const TiXmlElement* channel = flagGui->FirstChildElement("channels")->FirstChildElement("channel");
  EXPECT_EQ(attr(channel, "names"), "mask");
  EXPECT_EQ(attr(channel->NextSiblingElement("channel"), "names"), "any");
}

TEST_F(DescriptionXml, EmbeddedPresetsInPresetFileFormat) {
  const TiXmlElement* presets = graph_->FirstChildElement("mvnpresets");
  EXPECT_EQ(attr(presets, "formatversion"), "1.1");
  EXPECT_EQ(attr(presets, "count"), "1");
  const TiXmlElement* preset = presets->FirstChildElement("mvnpreset");
  EXPECT_EQ(attr(preset, "pkgurl"), "pkg://test/gui");
  EXPECT_EQ(attr(preset, "label"), "Say \"hi\"");
  const TiXmlElement* amount = preset->FirstChildElement("presetinput");
  // The uid and type in a preset must be those of the input it sets, so the uid is taken from the
  // input's own element.
  EXPECT_EQ(printed(amount), "<presetinput identifier=\"amount\" uid=\"" + attr(input("amount"), "uid") +
                                 "\" type=\"0\" value=\"0.5\" />");
  // The elements follow the order of the preset's values, with "name" before "decal", although the
  // inputs are declared the other way round. Inputs that the preset does not mention get no
  // element in between.
  const TiXmlElement* name = amount->NextSiblingElement();
  EXPECT_EQ(attr(name, "value"), "");
  const TiXmlElement* decal = name->NextSiblingElement();
  EXPECT_EQ(attr(decal, "type"), "5");
  // An image value goes into "filepath" and leaves "value" out.
  EXPECT_EQ(attr(decal, "filepath"), "dirt.png");
  EXPECT_EQ(attr(decal, "value"), "<absent>");
}

}  // namespace
}  // namespace mvn::mvnar
