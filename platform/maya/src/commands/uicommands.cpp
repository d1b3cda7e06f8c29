// The interface commands of MEL: windows, layouts, controls, menus and menu items in the session's
// interface model, with -query, -edit and -exists, plus setParent, deleteUI and showWindow. Batch mode
// has no interface: creating fails, -exists answers 0.
#include "commands/builtins.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <utility>

namespace mimpl {

namespace {

enum class Answer { Text, Integer, Number };

struct Kind {
  const char* name;
  bool container;
  Answer value;  // what -query -value gives
};

const Kind kKinds[] = {
    {"window", true, Answer::Text},         {"columnLayout", true, Answer::Text},  {"rowLayout", true, Answer::Text},
    {"rowColumnLayout", true, Answer::Text}, {"frameLayout", true, Answer::Text},  {"formLayout", true, Answer::Text},
    {"scrollLayout", true, Answer::Text},   {"tabLayout", true, Answer::Text},     {"menu", true, Answer::Text},
    {"popupMenu", true, Answer::Text},      {"optionMenu", true, Answer::Text},    {"menuItem", false, Answer::Text},
    {"button", false, Answer::Text},        {"text", false, Answer::Text},         {"textField", false, Answer::Text},
    {"textFieldGrp", false, Answer::Text},  {"checkBox", false, Answer::Integer},  {"intField", false, Answer::Integer},
    {"floatField", false, Answer::Number},  {"intSliderGrp", false, Answer::Integer},
    {"floatSliderGrp", false, Answer::Number}, {"separator", false, Answer::Text}, {"image", false, Answer::Text},
    {"iconTextButton", false, Answer::Text}, {"symbolButton", false, Answer::Text},
    // Controls bound to a plug through -attribute.
    {"attrControlGrp", false, Answer::Text}, {"attrFieldGrp", false, Answer::Text},
    {"attrFieldSliderGrp", false, Answer::Text}, {"attrColorSliderGrp", false, Answer::Text},
    {"attrEnumOptionMenuGrp", false, Answer::Text}, {"attrNavigationControlGrp", false, Answer::Text},
};

struct Flag {
  const char* shortName;
  const char* longName;
  MSyntax::MArgType type;
};

const Flag kFlags[] = {
    {"-p", "-parent", MSyntax::kString},          {"-l", "-label", MSyntax::kString},
    {"-t", "-title", MSyntax::kString},           {"-c", "-command", MSyntax::kString},
    {"-cc", "-changeCommand", MSyntax::kString},  {"-dc", "-dragCommand", MSyntax::kString},
    {"-en", "-enable", MSyntax::kBoolean},        {"-vis", "-visible", MSyntax::kBoolean},
    {"-w", "-width", MSyntax::kLong},             {"-h", "-height", MSyntax::kLong},
    {"-ann", "-annotation", MSyntax::kString},    {"-v", "-value", MSyntax::kString},
    {"-tx", "-text", MSyntax::kString},           {"-min", "-minValue", MSyntax::kDouble},
    {"-max", "-maxValue", MSyntax::kDouble},      {"-f", "-field", MSyntax::kBoolean},
    {"-to", "-tearOff", MSyntax::kBoolean},       {"-sm", "-subMenu", MSyntax::kBoolean},
    {"-d", "-divider", MSyntax::kBoolean},        {"-cb", "-checkBox", MSyntax::kBoolean},
    {"-rb", "-radioButton", MSyntax::kBoolean},   {"-cll", "-collapsable", MSyntax::kBoolean},
    {"-cl", "-collapse", MSyntax::kBoolean},      {"-adj", "-adjustableColumn", MSyntax::kString},
    {"-nc", "-numberOfColumns", MSyntax::kLong},  {"-at", "-attribute", MSyntax::kString},
    {"-i", "-image", MSyntax::kString},           {"-st", "-style", MSyntax::kString},
    {"-rtf", "-resizeToFitChildren", MSyntax::kBoolean}, {"-s", "-sizeable", MSyntax::kBoolean},
    {"-mb", "-menuBar", MSyntax::kBoolean},       {"-sl", "-select", MSyntax::kLong},
    {"-aob", "-allowOptionBoxes", MSyntax::kBoolean}, {"-pmc", "-postMenuCommand", MSyntax::kString},
    {"-dt", "-docTag", MSyntax::kString},         {"-bgc", "-backgroundColor", MSyntax::kString},
    // Queried only.
    {"-ni", "-numberOfItems", MSyntax::kNoArg},   {"-ill", "-itemListLong", MSyntax::kNoArg},
    {"-ils", "-itemListShort", MSyntax::kNoArg},
};

class UiCommand : public MPxCommand {
 public:
  explicit UiCommand(const Kind& kind) : mKind(kind) {}
  // Queries name flags without their values, which the syntax would read as values; doIt checks
  // creations and edits against the syntax itself.
  bool hasSyntax() const override { return false; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.enableEdit();
    s.addFlag("-ex", "-exists");
    for (auto& f : kFlags) s.addFlag(f.shortName, f.longName, f.type);
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    Session& session = Session::get();
    UiModel& ui = session.ui;
    // Query flags take no values ("button -q -label b1"), so queries are read here, not by the syntax.
    for (unsigned int i = 0; i < args.length(); ++i)
      if (args.isFlag(i) && (args.itemText(i) == "-q" || args.itemText(i) == "-query")) return query(args);
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray objects;
    db.getObjects(objects);
    std::string name = objects.length() ? objects[0].asChar() : "";
    if (db.isFlagSet("-ex")) {
      setResult(session.state != MGlobal::kBatch && ui.find(name) != nullptr);
      return MStatus::kSuccess;
    }
    if (session.state == MGlobal::kBatch) {
      session.log.error(std::string(mKind.name) + ": there is no interface in batch mode.");
      return MStatus::kFailure;
    }
    if (db.isEdit()) {
      UiElement* element = ui.find(name);
      if (!element) {
        session.log.error(std::string(mKind.name) + ": Object '" + name + "' not found.");
        return MStatus::kFailure;
      }
      store(db, *element);
      if (std::string(mKind.name) == "optionMenu") selectByLabel(*element);
      return MStatus::kSuccess;
    }
    MString parent;
    db.getFlagArgument("-p", 0, parent);
    std::string error;
    std::string path = ui.create(mKind.name, name, parent.asChar(), mKind.container, error);
    if (path.empty()) {
      session.log.error(std::string(mKind.name) + ": " + error);
      return MStatus::kFailure;
    }
    UiElement& created = *ui.find(path);
    store(db, created);
    // A menu item with -subMenu holds the items that follow, until setParent -menu "..".
    auto sub = created.values.find("subMenu");
    if (sub != created.values.end() && sub->second.truth()) {
      created.container = true;
      ui.setParent(path, true);
    }
    setResult(MString(path.c_str()));
    return MStatus::kSuccess;
  }

 private:
  static std::string key(const char* longName) { return longName + 1; }
  void store(const MArgDatabase& db, UiElement& element) const {
    for (auto& f : kFlags) {
      if (!db.isFlagSet(f.shortName) || std::string(f.shortName) == "-p" || f.type == MSyntax::kNoArg) continue;
      mel::Value v;
      if (f.type == MSyntax::kBoolean) {
        bool b = false;
        db.getFlagArgument(f.shortName, 0, b);
        v = mel::Value::ofInt(b);
      } else if (f.type == MSyntax::kLong) {
        int i = 0;
        db.getFlagArgument(f.shortName, 0, i);
        v = mel::Value::ofInt(i);
      } else if (f.type == MSyntax::kDouble) {
        double d = 0;
        db.getFlagArgument(f.shortName, 0, d);
        v = mel::Value::ofFloat(d);
      } else {
        MString s;
        db.getFlagArgument(f.shortName, 0, s);
        v = mel::Value::ofString(s.asChar());
      }
      element.values[key(f.longName)] = v;
    }
  }
  // KIND -q -FLAG [-FLAG...] NAME: the first flag's value; -exists also works in batch mode.
  MStatus query(const MArgList& args) const {
    Session& session = Session::get();
    std::string name, flag;
    for (unsigned int i = 0; i < args.length(); ++i) {
      std::string item = args.asString(i).asChar();
      if (!args.isFlag(i)) name = item;
      else if (item != "-q" && item != "-query" && flag.empty()) flag = item;
    }
    UiElement* element = session.state == MGlobal::kBatch ? nullptr : session.ui.find(name);
    if (flag == "-ex" || flag == "-exists") {
      setResult(element != nullptr);
      return MStatus::kSuccess;
    }
    if (!element) {
      session.log.error(std::string(mKind.name) + ": Object '" + name + "' not found.");
      return MStatus::kFailure;
    }
    if (std::string(mKind.name) == "optionMenu" && queryOptionMenu(*element, flag)) return MStatus::kSuccess;
    for (auto& f : kFlags) {
      if (flag != f.shortName && flag != f.longName) continue;
      if (std::string(f.shortName) == "-p") {
        setResult(MString(element->parent.c_str()));
        return MStatus::kSuccess;
      }
      auto it = element->values.find(key(f.longName));
      bool onByDefault = std::string(f.shortName) == "-en" || std::string(f.shortName) == "-vis";
      mel::Value v = it != element->values.end() ? it->second
                     : f.type == MSyntax::kString ? mel::Value::ofString("")
                                                  : mel::Value::ofInt(onByDefault);
      if (std::string(f.shortName) == "-v" && mKind.value != Answer::Text) {
        std::string text = v.asString();
        bool on = text == "true" || text == "on" || text == "yes";
        v = mKind.value == Answer::Integer ? mel::Value::ofInt(on ? 1 : v.asInt()) : mel::Value::ofFloat(v.asFloat());
      }
      session.result = v;
      return MStatus::kSuccess;
    }
    session.log.error(std::string(mKind.name) + ": cannot query '" + flag + "'.");
    return MStatus::kFailure;
  }
  // An option menu's value is the label of its selected item (-select, from 1; the first by default).
  static int selectedItem(const UiElement& menu) {
    auto it = menu.values.find("select");
    return it == menu.values.end() ? 1 : static_cast<int>(it->second.asInt());
  }
  static std::string itemLabel(const UiElement& item) {
    auto it = item.values.find("label");
    return it == item.values.end() ? item.name : it->second.asString();
  }
  bool queryOptionMenu(UiElement& menu, const std::string& flag) const {
    UiModel& ui = Session::get().ui;
    if (flag == "-v" || flag == "-value") {
      int selected = selectedItem(menu);
      bool inRange = selected >= 1 && static_cast<size_t>(selected) <= menu.children.size();
      setResult(MString(inRange ? itemLabel(*ui.find(menu.children[static_cast<size_t>(selected - 1)])).c_str() : ""));
    } else if (flag == "-sl" || flag == "-select") {
      setResult(menu.children.empty() ? 0 : selectedItem(menu));
    } else if (flag == "-ni" || flag == "-numberOfItems") {
      setResult(static_cast<int>(menu.children.size()));
    } else if (flag == "-ill" || flag == "-itemListLong" || flag == "-ils" || flag == "-itemListShort") {
      MStringArray items;
      bool full = flag == "-ill" || flag == "-itemListLong";
      for (auto& child : menu.children) items.append(MString(full ? child.c_str() : ui.find(child)->name.c_str()));
      setResult(items);
    } else {
      return false;
    }
    return true;
  }
  // optionMenu -edit -value LABEL selects the item with that label.
  static void selectByLabel(UiElement& menu) {
    auto value = menu.values.find("value");
    if (value == menu.values.end()) return;
    for (size_t k = 0; k < menu.children.size(); ++k)
      if (itemLabel(*Session::get().ui.find(menu.children[k])) == value->second.asString())
        menu.values["select"] = mel::Value::ofInt(static_cast<long long>(k + 1));
    menu.values.erase(value);
  }
  const Kind& mKind;
};

template <size_t K>
void* createUiCommand() {
  return new UiCommand(kKinds[K]);
}

template <size_t... K>
void registerKinds(CommandRegistry& registry, std::index_sequence<K...>) {
  (registry.add({kKinds[K].name, createUiCommand<K>, UiCommand::syntax, ""}), ...);
}

// setParent LAYOUT | ".." [-menu]; setParent -query gives the current layout (or menu).
class SetParentCommand : public MPxCommand {
 public:
  static void* creator() { return new SetParentCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-m", "-menu");
    s.addFlag("-top", "-topLevel");
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    bool menu = db.isFlagSet("-m");
    if (db.isQuery()) {
      setResult(MString((menu ? session.ui.currentMenu() : session.ui.currentLayout()).c_str()));
      return MStatus::kSuccess;
    }
    MStringArray objects;
    db.getObjects(objects);
    std::string target = db.isFlagSet("-top") ? "MayaWindow" : objects.length() ? objects[0].asChar() : "";
    if (!session.ui.setParent(target, menu)) {
      session.log.error("setParent: Object '" + target + "' not found.");
      return MStatus::kFailure;
    }
    setResult(MString((menu ? session.ui.currentMenu() : session.ui.currentLayout()).c_str()));
    return MStatus::kSuccess;
  }
};

// deleteUI NAME...; showWindow NAME (kept as the window's "visible" value); hostInterface [ROOT]
// prints the interface tree.
class DeleteUiCommand : public MPxCommand {
 public:
  static void* creator() { return new DeleteUiCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-wnd", "-window");
    s.addFlag("-lay", "-layout");
    s.addFlag("-ctl", "-control");
    s.addFlag("-m", "-menu");
    s.addFlag("-mi", "-menuItem");
    s.addFlag("-pmn", "-panel");
    s.setObjectType(MSyntax::kStringObjects, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray objects;
    db.getObjects(objects);
    for (unsigned int i = 0; i < objects.length(); ++i) {
      if (!Session::get().ui.remove(objects[i].asChar())) {
        Session::get().log.error(std::string("deleteUI: Object '") + objects[i].asChar() + "' not found.");
        return MStatus::kFailure;
      }
    }
    return MStatus::kSuccess;
  }
};

class ShowWindowCommand : public MPxCommand {
 public:
  static void* creator() { return new ShowWindowCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    Session& session = Session::get();
    std::string name = args.length() ? args.asString(0).asChar() : session.ui.currentLayout();
    UiElement* window = session.ui.find(name.substr(0, name.find('|')));
    if (session.state == MGlobal::kBatch || !window || window->kind != "window") {
      session.log.error("showWindow: Object '" + name + "' not found.");
      return MStatus::kFailure;
    }
    window->values["visible"] = mel::Value::ofInt(1);
    return MStatus::kSuccess;
  }
};

// control -exists NAME / layout -exists NAME: whether a control (layout) of that name exists.
template <bool Layouts>
class ExistsCommand : public MPxCommand {
 public:
  static void* creator() { return new ExistsCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-ex", "-exists");
    s.setObjectType(MSyntax::kStringObjects, 1, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray objects;
    db.getObjects(objects);
    Session& session = Session::get();
    UiElement* element = session.state == MGlobal::kBatch ? nullptr : session.ui.find(objects[0].asChar());
    bool layout = element && element->container && element->kind != "window" && element->kind.find("enu") == std::string::npos;
    setResult(element != nullptr && element->kind != "window" && element->kind != "menuItem" && (!Layouts || layout));
    return MStatus::kSuccess;
  }
};

class HostInterfaceCommand : public MPxCommand {
 public:
  static void* creator() { return new HostInterfaceCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    Session& session = Session::get();
    std::string root;
    if (args.length()) {
      UiElement* element = session.ui.find(args.asString(0).asChar());
      if (!element) {
        session.log.error(std::string("hostInterface: Object '") + args.asString(0).asChar() + "' not found.");
        return MStatus::kFailure;
      }
      root = element->path;
    }
    std::string tree = session.ui.dump(root);
    session.log.output(tree);
    setResult(MString(tree.c_str()));
    return MStatus::kSuccess;
  }
};

}  // namespace

void registerUiCommands(CommandRegistry& registry) {
  registerKinds(registry, std::make_index_sequence<sizeof kKinds / sizeof kKinds[0]>());
  registry.add({"setParent", SetParentCommand::creator, SetParentCommand::syntax, ""});
  registry.add({"deleteUI", DeleteUiCommand::creator, DeleteUiCommand::syntax, ""});
  registry.add({"showWindow", ShowWindowCommand::creator, ShowWindowCommand::syntax, ""});
  registry.add({"hostInterface", HostInterfaceCommand::creator, HostInterfaceCommand::syntax, ""});
  registry.add({"control", ExistsCommand<false>::creator, ExistsCommand<false>::syntax, ""});
  registry.add({"layout", ExistsCommand<true>::creator, ExistsCommand<true>::syntax, ""});
}

}  // namespace mimpl
