// The attribute editor: hostAttributeEditor NODE builds the editor of a node by running the MEL
// procedure AE<type>Template (sourced from AE<type>Template.mel when needed) inside a window
// "attributeEditor", and prints the control tree it made (a bound control with its plug and the plug's
// value); for another node of the type on show, the controls follow the new node and the -callCustom
// replace procedures run. The procedure lays out the editor with editorTemplate:
//   -beginScrollLayout / -endScrollLayout, -beginLayout LABEL [-collapse BOOL] / -endLayout,
//   [-label LABEL] -addControl ATTR [CHANGE_COMMAND], -suppress ATTR, -addSeparator,
//   -callCustom NEW_PROC REPLACE_PROC ATTR... (NEW_PROC gets "NODE.ATTR" for each), -addExtraControls
//   (every other attribute, in an "Extra Attributes" frame), -dimControl NODE ATTR BOOL.
#include "commands/boundcontrols.h"
#include "commands/builtins.h"
#include "commands/helpers.h"
#include "scene/mawriter.h"
#include "system/session.h"

#include <maya/MSyntax.h>

#include <algorithm>
#include <cctype>

namespace mimpl {

namespace {

const char* const kEditorWindow = "attributeEditor";

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Runs MEL made of a command, its flags ("-label") and quoted values.
bool runMel(const std::string& command, const std::vector<std::string>& arguments) {
  std::string text = command;
  for (auto& a : arguments) {
    bool flag = a.size() > 1 && a[0] == '-' && std::isalpha(static_cast<unsigned char>(a[1]));
    text += " " + (flag ? a : melQuote(a));
  }
  return Session::get().execute(text + ";", nullptr, false);
}

class EditorTemplateCommand : public MPxCommand {
 public:
  static void* creator() { return new EditorTemplateCommand; }
  MStatus doIt(const MArgList& args) override {
    Session& session = Session::get();
    UiModel::EditorBuild& build = session.ui.editor;
    NodePtr node = build.node.empty() ? nullptr : findNode(build.node, false);
    if (!node) {
      session.log.error("editorTemplate: no attribute editor is being built.");
      return MStatus::kFailure;
    }
    std::vector<std::string> items;
    for (unsigned int i = 0; i < args.length(); ++i)
      items.push_back(args.isFlag(i) ? args.itemText(i).asChar() : args.asString(i).asChar());
    std::string label;
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string& flag = items[i];
      auto next = [&](size_t k) { return i + k < items.size() ? items[i + k] : std::string(); };
      if (flag == "-l" || flag == "-label") {
        label = next(1);
        ++i;
      } else if (flag == "-bsl" || flag == "-beginScrollLayout") {
        if (!runMel("scrollLayout", {})) return MStatus::kFailure;
      } else if (flag == "-esl" || flag == "-endScrollLayout" || flag == "-el" || flag == "-endLayout") {
        runMel("setParent", {".."});
      } else if (flag == "-bl" || flag == "-beginLayout") {
        std::string collapse = next(2) == "-collapse" || next(2) == "-cl" ? next(3) : "";
        std::vector<std::string> a{"-label", next(1), "-collapsable", "true"};
        if (!collapse.empty()) a.insert(a.end(), {"-collapse", collapse});
        if (!runMel("frameLayout", a)) return MStatus::kFailure;
        i += collapse.empty() ? 1 : 3;
      } else if (flag == "-ac" || flag == "-addControl") {
        std::string attribute = next(1);
        ++i;
        if (!node->findAttribute(attribute)) continue;  // as in Maya, an unknown attribute shows nothing
        if (!addControl(*node, attribute, label)) return MStatus::kFailure;
        label.clear();
        if (!next(1).empty() && next(1)[0] != '-') ++i;  // its change command
      } else if (flag == "-s" || flag == "-suppress") {
        build.suppressed.push_back(next(1));
        ++i;
      } else if (flag == "-as" || flag == "-addSeparator") {
        runMel("separator", {});
      } else if (flag == "-ccu" || flag == "-callCustom") {
        std::string create = next(1);
        UiModel::CustomControl custom{next(2), {}, session.ui.currentLayout()};
        std::vector<std::string> plugs;
        size_t k = 3;
        for (; i + k < items.size() && items[i + k][0] != '-'; ++k) {
          plugs.push_back(node->name + "." + items[i + k]);
          custom.attributes.push_back(items[i + k]);
          build.shown.push_back(items[i + k]);
        }
        i += k - 1;
        build.customs.push_back(custom);
        if (!runMel(create, plugs)) return MStatus::kFailure;
      } else if (flag == "-aec" || flag == "-addExtraControls") {
        if (!addExtraControls(*node)) return MStatus::kFailure;
      } else if (flag == "-dc" || flag == "-dimControl") {
        i += 3;
      } else if (flag == "-beginNoOptimize" || flag == "-endNoOptimize" || flag == "-bno" || flag == "-eno") {
      } else {
        session.log.error("editorTemplate: Invalid flag '" + flag + "'");
        return MStatus::kFailure;
      }
    }
    return MStatus::kSuccess;
  }

 private:
  static bool addControl(const Node& node, const std::string& attribute, const std::string& label) {
    Session::get().ui.editor.shown.push_back(attribute);
    return runMel("attrControlGrp", {"-attribute", node.name + "." + attribute, "-label",
                                     label.empty() ? niceNameOf(*node.findAttribute(attribute)) : label});
  }
  static bool addExtraControls(Node& node) {
    UiModel::EditorBuild& build = Session::get().ui.editor;
    std::vector<std::string> extra;
    for (Attribute* a : node.topLevelAttributes()) {
      if (a->hidden || !a->writable || a->kind == AttrKind::Message) continue;
      if (contains(build.shown, a->longName) || contains(build.suppressed, a->longName)) continue;
      extra.push_back(a->longName);
    }
    if (extra.empty()) return true;
    if (!runMel("frameLayout", {"-label", "Extra Attributes", "-collapsable", "true", "-collapse", "true"})) return false;
    for (auto& attribute : extra)
      if (!addControl(node, attribute, "")) return false;
    return runMel("setParent", {".."});
  }
};

class HostAttributeEditorCommand : public MPxCommand {
 public:
  static void* creator() { return new HostAttributeEditorCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addArg(MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    Session& session = Session::get();
    NodePtr node = findNode(args.asString(0).asChar());
    if (!node) return MStatus::kFailure;
    if (session.state == MGlobal::kBatch) {
      session.log.error("hostAttributeEditor: there is no interface in batch mode.");
      return MStatus::kFailure;
    }
    UiModel& ui = session.ui;
    UiElement* shown = ui.find(kEditorWindow);
    bool switching = shown && ui.editorShown.type == node->type->name && !ui.editorShown.node.empty();
    if (switching) {
      if (!switchNode(ui, *node)) return MStatus::kFailure;
    } else {
      ui.remove(kEditorWindow);
      std::string error;
      std::string window = ui.create("window", kEditorWindow, "", true, error);
      ui.create("columnLayout", "", window, true, error);
      ui.editor = UiModel::EditorBuild{node->name, node->type->name, {}, {}, {}};
      bool ok = runMel("AE" + node->type->name + "Template", {node->name});
      ui.editorShown = ok ? ui.editor : UiModel::EditorBuild{};
      ui.editor = UiModel::EditorBuild{};
      if (!ok) return MStatus::kFailure;
    }
    UiElement* window = ui.find(kEditorWindow);
    window->values["title"] = mel::Value::ofString("Attribute Editor: " + node->name);
    std::string tree = ui.dump(window->path, bindingText);
    session.log.output(tree);
    setResult(MString(tree.c_str()));
    return MStatus::kSuccess;
  }

 private:
  // The editor on show takes another node of its type: the controls bound with -attribute follow it,
  // and each -callCustom replace procedure runs with the new node's plugs, in the layout it was made in.
  static bool switchNode(UiModel& ui, const Node& node) {
    std::string before = ui.editorShown.node + ".";
    std::vector<std::string> pending{kEditorWindow};
    for (size_t k = 0; k < pending.size(); ++k) {
      UiElement* element = ui.find(pending[k]);
      if (!element) continue;
      auto bound = element->values.find("attribute");
      if (bound != element->values.end() && bound->second.asString().rfind(before, 0) == 0)
        bound->second = mel::Value::ofString(node.name + "." + bound->second.asString().substr(before.size()));
      pending.insert(pending.end(), element->children.begin(), element->children.end());
    }
    ui.editorShown.node = node.name;
    for (auto& custom : ui.editorShown.customs) {
      std::vector<std::string> plugs;
      for (auto& attribute : custom.attributes) plugs.push_back(node.name + "." + attribute);
      if (ui.find(custom.layout)) ui.setParent(custom.layout, false);
      if (!runMel(custom.replaceProcedure, plugs)) return false;
    }
    return true;
  }
};

}  // namespace

void registerEditorTemplateCommands(CommandRegistry& registry) {
  registry.add({"editorTemplate", EditorTemplateCommand::creator, nullptr, ""});
  registry.add({"hostAttributeEditor", HostAttributeEditorCommand::creator, HostAttributeEditorCommand::syntax, ""});
}

}  // namespace mimpl
