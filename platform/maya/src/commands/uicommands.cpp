// The interface commands of MEL: windows, layouts, controls, menus and menu items in the session's
// interface model, with -query, -edit and -exists, plus setParent, deleteUI and showWindow. Batch mode
// has no interface: creating fails, -exists answers 0.
#include "commands/boundcontrols.h"
#include "commands/builtins.h"
#include "commands/formattachments.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <utility>

namespace mimpl {

namespace {

// Turns tables of kinds and flags into commands that create, edit and query elements of the
// session's interface model. One command class serves the main table, and a compile-time index
// gives each row its own creator and syntax function. Creations and edits are parsed with the
// syntax built from the row, and their values go into the element's map under the long flag name.
// Queries skip that parsing, take the first flag and read the same map. A smaller table drives
// control and layout, and separate commands set the parent, delete elements, show windows and
// print the tree.
enum class Answer { Text, Integer, Number };

// One row describes a flag for three uses: building the syntax, storing its value and answering
// queries. A flag with a count above 1 or with multiUse is kept as a list, others as a single
// value. The count may be at most 4, the number of type slots that syntaxOf fills.
struct Flag {
  const char* shortName;
  const char* longName;
  MSyntax::MArgType type;
  unsigned int count = 1;  // arguments of that type
  bool multiUse = false;
};

using FlagList = std::vector<Flag>;

// The flags every interface command takes.
const FlagList kCommonFlags = {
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
    {"-nc", "-numberOfColumns", MSyntax::kLong},  {"-i", "-image", MSyntax::kString},
    {"-st", "-style", MSyntax::kString},          {"-rtf", "-resizeToFitChildren", MSyntax::kBoolean},
    {"-mb", "-menuBar", MSyntax::kBoolean},       {"-sl", "-select", MSyntax::kLong},
    {"-aob", "-allowOptionBoxes", MSyntax::kBoolean}, {"-pmc", "-postMenuCommand", MSyntax::kString},
    {"-dt", "-docTag", MSyntax::kString},         {"-bgc", "-backgroundColor", MSyntax::kString},
    // Queried only.
    {"-ni", "-numberOfItems", MSyntax::kNoArg},   {"-ill", "-itemListLong", MSyntax::kNoArg},
    {"-ils", "-itemListShort", MSyntax::kNoArg},
};

// The flags of particular commands, as Maya names them.
const FlagList kWindowFlags = {{"-s", "-sizeable", MSyntax::kBoolean}};
// The short name of -attribute is -a here and -at in the other bound controls, so code that serves
// them together has to ask for the long name.
const FlagList kAttrControlFlags = {{"-a", "-attribute", MSyntax::kString},
                                    {"-hmb", "-hideMapButton", MSyntax::kBoolean},
                                    {"-po", "-preventOverride", MSyntax::kBoolean}};
// -s means -step here but -sizeable for a window. Short names need to be unique only within one
// kind's own and shared flags, since a syntax is built for one kind at a time.
const FlagList kAttrFieldFlags = {{"-at", "-attribute", MSyntax::kString}, {"-hmb", "-hideMapButton", MSyntax::kBoolean},
                                  {"-nf", "-numberOfFields", MSyntax::kLong}, {"-pre", "-precision", MSyntax::kLong},
                                  {"-s", "-step", MSyntax::kDouble}};
const FlagList kAttrFieldSliderFlags = {
    {"-at", "-attribute", MSyntax::kString},      {"-hmb", "-hideMapButton", MSyntax::kBoolean},
    {"-smn", "-sliderMinValue", MSyntax::kDouble}, {"-smx", "-sliderMaxValue", MSyntax::kDouble},
    {"-fmn", "-fieldMinValue", MSyntax::kDouble},  {"-fmx", "-fieldMaxValue", MSyntax::kDouble},
    {"-pre", "-precision", MSyntax::kLong},        {"-s", "-step", MSyntax::kDouble},
    {"-ss", "-sliderStep", MSyntax::kDouble},      {"-fs", "-fieldStep", MSyntax::kDouble}};
// The two colour flags take three numbers each and are stored as lists of three. On a control
// bound to a plug, an edit also passes them on to that plug.
const FlagList kAttrColorFlags = {{"-at", "-attribute", MSyntax::kString}, {"-hmb", "-hideMapButton", MSyntax::kBoolean},
                                  {"-sb", "-showButton", MSyntax::kBoolean}, {"-rgb", "-rgbValue", MSyntax::kDouble, 3},
                                  {"-hsv", "-hsvValue", MSyntax::kDouble, 3}};
// -enumeratedItem takes two strings and may be repeated. The uses are stored end to end, so -ei a
// b -ei c d becomes {a, b, c, d} and each pair starts at an even index.
const FlagList kAttrEnumFlags = {{"-at", "-attribute", MSyntax::kString},
                                 {"-ei", "-enumeratedItem", MSyntax::kString, 2, true},
                                 {"-el", "-extraLabel", MSyntax::kString}};
const FlagList kAttrNavigationFlags = {{"-at", "-attribute", MSyntax::kString}};
const FlagList kCheckBoxGrpFlags = {
    {"-ncb", "-numberOfCheckBoxes", MSyntax::kLong}, {"-v1", "-value1", MSyntax::kBoolean},
    {"-v2", "-value2", MSyntax::kBoolean},           {"-v3", "-value3", MSyntax::kBoolean},
    {"-v4", "-value4", MSyntax::kBoolean},           {"-l1", "-label1", MSyntax::kString},
    {"-l2", "-label2", MSyntax::kString},            {"-l3", "-label3", MSyntax::kString},
    {"-l4", "-label4", MSyntax::kString},            {"-onc", "-onCommand", MSyntax::kString},
    {"-ofc", "-offCommand", MSyntax::kString}};
// Kinds refer to their flag lists instead of copying them, so even the empty list must be a named
// object that lives as long as the tables.
const FlagList kNoFlags;

// One row defines a whole command: its name, whether its elements hold children, and the flags it
// takes.
struct Kind {
  const char* name;
  bool container;
  // The common table declares -value as a string for every kind, so the stored text is converted
  // to this type when it is queried.
  Answer value;  // what -query -value gives
  const FlagList& own;
  // A pointer allows a default and lets a row replace the common flags, as the control and layout
  // rows do with the empty list.
  const FlagList* shared = &kCommonFlags;
};

// The row number becomes a template argument at registration, and the row count is computed from
// the array. A new row is therefore enough to add a command, and the order of the rows carries no
// meaning.
const Kind kKinds[] = {
    {"window", true, Answer::Text, kWindowFlags},
    {"columnLayout", true, Answer::Text, kNoFlags},
    {"rowLayout", true, Answer::Text, kNoFlags},
    {"rowColumnLayout", true, Answer::Text, kNoFlags},
    {"frameLayout", true, Answer::Text, kNoFlags},
    {"formLayout", true, Answer::Text, kNoFlags},  // and the attachment flags
    {"scrollLayout", true, Answer::Text, kNoFlags},
    {"tabLayout", true, Answer::Text, kNoFlags},
    {"menu", true, Answer::Text, kNoFlags},
    {"popupMenu", true, Answer::Text, kNoFlags},
    {"optionMenu", true, Answer::Text, kNoFlags},
    {"menuItem", false, Answer::Text, kNoFlags},
    {"button", false, Answer::Text, kNoFlags},
    {"text", false, Answer::Text, kNoFlags},
    {"textField", false, Answer::Text, kNoFlags},
    {"textFieldGrp", false, Answer::Text, kNoFlags},
    {"checkBox", false, Answer::Integer, kNoFlags},
    {"checkBoxGrp", false, Answer::Integer, kCheckBoxGrpFlags},
    {"intField", false, Answer::Integer, kNoFlags},
    {"floatField", false, Answer::Number, kNoFlags},
    {"intSliderGrp", false, Answer::Integer, kNoFlags},
    {"floatSliderGrp", false, Answer::Number, kNoFlags},
    {"separator", false, Answer::Text, kNoFlags},
    {"image", false, Answer::Text, kNoFlags},
    {"iconTextButton", false, Answer::Text, kNoFlags},
    {"symbolButton", false, Answer::Text, kNoFlags},
    // Controls bound to a plug through -attribute.
    {"attrControlGrp", false, Answer::Text, kAttrControlFlags},
    {"attrFieldGrp", false, Answer::Text, kAttrFieldFlags},
    {"attrFieldSliderGrp", false, Answer::Text, kAttrFieldSliderFlags},
    {"attrColorSliderGrp", false, Answer::Text, kAttrColorFlags},
    {"attrEnumOptionMenuGrp", false, Answer::Text, kAttrEnumFlags},
    {"attrNavigationControlGrp", false, Answer::Text, kAttrNavigationFlags},
};

// The conversion to std::string makes this a comparison of characters. Comparing the two const
// char pointers directly would compare addresses.
bool isFormLayout(const Kind& kind) { return std::string(kind.name) == "formLayout"; }

// Visits a kind's own flags before the shared ones. A query takes the first match, so an own flag
// would win over a shared one of the same name.
template <typename Visit>
void forEachFlag(const Kind& kind, Visit visit) {
  for (auto& f : kind.own) visit(f);
  for (auto& f : *kind.shared) visit(f);
}

// Builds the syntax from the same rows that store and query use, so a flag added to a table is
// parsed, kept and answered without further code.
MSyntax syntaxOf(const Kind& kind) {
  MSyntax s;
  s.enableQuery();
  s.enableEdit();
  s.addFlag("-ex", "-exists");
  forEachFlag(kind, [&](const Flag& f) {
    // Unused slots stay kNoArg, which means no argument. A colour flag with a count of 3 gives
    // three doubles and one kNoArg.
    MSyntax::MArgType t[4] = {MSyntax::kNoArg, MSyntax::kNoArg, MSyntax::kNoArg, MSyntax::kNoArg};
    for (unsigned int k = 0; k < f.count; ++k) t[k] = f.type;
    s.addFlag(f.shortName, f.longName, t[0], t[1], t[2], t[3]);
    // A flag has to be added to the syntax before it can be made multi-use.
    if (f.multiUse) s.makeFlagMultiUse(f.shortName);
  });
  // Attachment flags are not in the tables, so store does not see them. applyAttachments and
  // queryAttachments handle them instead.
  if (isFormLayout(kind)) addAttachmentFlags(s);
  s.setObjectType(MSyntax::kStringObjects, 0, 1);
  return s;
}

// Drops the leading dash, so "-label" becomes "label". Code that reads the value map directly
// relies on this form, for example with "subMenu", "select" and "visible".
std::string key(const char* longName) { return longName + 1; }

// Keeps the values of the flags given, by long name; flags of several arguments or uses keep a list.
void store(const MArgDatabase& db, const Kind& kind, UiElement& element) {
  forEachFlag(kind, [&](const Flag& f) {
    // The parent is skipped because it belongs to the element's place in the tree and is read from
    // element.parent. Flags without arguments have nothing to keep.
    if (!db.isFlagSet(f.shortName) || std::string(f.shortName) == "-p" || f.type == MSyntax::kNoArg) return;
    mel::Value v;
    if (f.count > 1 || f.multiUse) {
      // The list starts empty on each call, so an edit replaces the earlier list instead of adding
      // to it.
      v = f.type == MSyntax::kDouble ? mel::Value::ofFloatArray({}) : mel::Value::ofStringArray({});
      for (unsigned int use = 0; use < db.numberOfFlagUses(f.shortName); ++use) {
        MArgList list;
        db.getFlagArgumentList(f.shortName, use, list);
        for (unsigned int k = 0; k < list.length(); ++k) {
          if (f.type == MSyntax::kDouble) v.fa.push_back(list.asDouble(k));
          else v.sa.push_back(list.asString(k).asChar());
        }
      }
    } else if (f.type == MSyntax::kBoolean) {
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
      MString text;
      db.getFlagArgument(f.shortName, 0, text);
      v = mel::Value::ofString(text.asChar());
    }
    // Only flags that were given reach this assignment, so an edit leaves the other stored values
    // as they were.
    element.values[key(f.longName)] = v;
  });
}

// The stored value of a flag, with the defaults Maya gives for what was never set (controls are
// enabled and visible).
mel::Value storedFlag(const UiElement& element, const Flag& f) {
  // Answers for flags that were not set as well, so a query of a known flag gets a value of a
  // fitting shape instead of an error.
  auto it = element.values.find(key(f.longName));
  if (it != element.values.end()) return it->second;
  // An unset number list has one zero for each argument, so -rgbValue gives {0, 0, 0}. An unset
  // string list is empty.
  if (f.count > 1 || f.multiUse) return f.type == MSyntax::kDouble ? mel::Value::ofFloatArray(std::vector<double>(f.count, 0.0))
                                                                   : mel::Value::ofStringArray({});
  if (f.type == MSyntax::kString) return mel::Value::ofString("");
  bool onByDefault = std::string(f.shortName) == "-en" || std::string(f.shortName) == "-vis";
  return mel::Value::ofInt(onByDefault);
}

// The first flag of a query ("button -q -label b1" names no value) and the element's name.
void readQuery(const MArgList& args, std::string& name, std::string& flag) {
  // Flags after the first are ignored, and if several words are not flags the last one is taken as
  // the name. An absent name or flag stays empty, which the callers report as not found or not
  // queryable.
  for (unsigned int i = 0; i < args.length(); ++i) {
    std::string item = args.asString(i).asChar();
    if (!args.isFlag(i)) name = item;
    else if (item != "-q" && item != "-query" && flag.empty()) flag = item;
  }
}

// Found means the caller goes on with the element. Answered means the result is already set and
// the command succeeds. Failed means the error is already logged, so callers only return the
// failure.
enum class Lookup { Found, Answered, Failed };

// The element that a query or an edit names, when `accepts` takes it. -exists is answered here, in
// batch mode too (where nothing exists); otherwise a missing element is an error.
Lookup lookUp(const char* kind, const std::string& name, const std::string& flag, UiElement*& element,
              bool (*accepts)(const UiElement&)) {
  Session& session = Session::get();
  element = session.state == MGlobal::kBatch ? nullptr : session.ui.find(name);
  // An element of the wrong kind counts as missing, so "layout -exists" on a button answers 0 and
  // a query of it reports an error.
  if (element && accepts && !accepts(*element)) element = nullptr;
  // This test comes before both other outcomes, so that -exists gives 1 or 0 whether or not the
  // element was found, and a missing one logs no error.
  if (flag == "-ex" || flag == "-exists") {
    session.result = mel::Value::ofInt(element != nullptr);
    return Lookup::Answered;
  }
  if (element) return Lookup::Found;
  session.log.error(std::string(kind) + ": Object '" + name + "' not found.");
  return Lookup::Failed;
}

class UiCommand : public MPxCommand {
 public:
  explicit UiCommand(const Kind& kind) : mKind(kind) {}
  // Queries name flags without their values, which the syntax would read as values; doIt checks
  // creations and edits against the syntax itself.
  bool hasSyntax() const override { return false; }
  // The order of the steps matters. Queries leave before the syntax is applied, -exists is
  // answered before batch mode is refused, and the plug is checked before an element is created or
  // changed.
  MStatus doIt(const MArgList& args) override {
    Session& session = Session::get();
    UiModel& ui = session.ui;
    // Query flags take no values ("button -q -label b1"), so queries are read here, not by the syntax.
    for (unsigned int i = 0; i < args.length(); ++i)
      if (args.isFlag(i) && (args.itemText(i) == "-q" || args.itemText(i) == "-query")) return query(args);
    MStatus status;
    MArgDatabase db(syntaxOf(mKind), args, &status);
    if (!status) return status;
    MStringArray objects;
    db.getObjects(objects);
    // A missing name becomes an empty string. Creation passes it to the model as it is, while
    // -exists and -edit look it up like a name.
    std::string name = objects.length() ? objects[0].asChar() : "";
    if (db.isFlagSet("-ex")) {
      setResult(session.state != MGlobal::kBatch && ui.find(name) != nullptr);
      return MStatus::kSuccess;
    }
    if (session.state == MGlobal::kBatch) {
      session.log.error(std::string(mKind.name) + ": there is no interface in batch mode.");
      return MStatus::kFailure;
    }
    // A control bound to a plug needs one it can show.
    MString attribute;
    // The long name is used because the short one differs between kinds. A plug that cannot be
    // bound fails here, while the model is still unchanged.
    if (db.isFlagSet("-attribute") && (!db.getFlagArgument("-attribute", 0, attribute) || !canBind(mKind.name, attribute.asChar())))
      return MStatus::kFailure;
    if (db.isEdit()) {
      UiElement* element = ui.find(name);
      if (!element) {
        session.log.error(std::string(mKind.name) + ": Object '" + name + "' not found.");
        return MStatus::kFailure;
      }
      // Attachments are applied before the other flags are stored, so if they fail the element's
      // stored values stay as they were.
      if (isFormLayout(mKind) && !applyAttachments(ui, *element, db)) return MStatus::kFailure;
      store(db, mKind, *element);
      // store has just put the label under "value", and this turns it into a selected index.
      if (std::string(mKind.name) == "optionMenu") selectByLabel(*element);
      for (const char* colour : {"-rgbValue", "-hsvValue"}) {
        if (!db.isFlagSet(colour)) continue;
        // The flags take three arguments each, read by index: -rgbValue 1 0 0 gives {1, 0, 0}. An
        // unbound control skips editColor and keeps only the stored list.
        std::vector<double> components(3);
        for (unsigned int k = 0; k < 3; ++k) db.getFlagArgument(colour, k, components[k]);
        if (!boundPlug(*element).empty() && !editColor(*element, key(colour), components)) return MStatus::kFailure;
      }
      return MStatus::kSuccess;
    }
    MString parent;
    db.getFlagArgument("-p", 0, parent);
    std::string error;
    // An empty path is the sign of failure, and the reason is then in error.
    std::string path = ui.create(mKind.name, name, parent.asChar(), mKind.container, error);
    if (path.empty()) {
      session.log.error(std::string(mKind.name) + ": " + error);
      return MStatus::kFailure;
    }
    UiElement& created = *ui.find(path);
    store(db, mKind, created);
    // A new form has no children yet, so any attachment it is given names no child.
    if (isFormLayout(mKind) && !applyAttachments(ui, created, db)) {
      // The element already exists at this point, so it is removed again and a failed command
      // leaves no form behind.
      ui.remove(path);
      return MStatus::kFailure;
    }
    // A menu item with -subMenu holds the items that follow, until setParent -menu "..".
    auto sub = created.values.find("subMenu");
    // The value is tested as well as the key, because "-subMenu false" is stored too and must
    // leave an ordinary item.
    if (sub != created.values.end() && sub->second.truth()) {
      created.container = true;
      // The second argument selects the current menu instead of the current layout, so the layout
      // for new controls stays the same.
      ui.setParent(path, true);
    }
    setResult(MString(path.c_str()));
    return MStatus::kSuccess;
  }

 private:
  // KIND -q -FLAG [-FLAG...] NAME: the first flag's value; -exists also works in batch mode.
  MStatus query(const MArgList& args) const {
    Session& session = Session::get();
    std::string name, flag;
    readQuery(args, name, flag);
    UiElement* element = nullptr;
    Lookup lookup = lookUp(mKind.name, name, flag, element, nullptr);
    if (lookup != Lookup::Found) return lookup == Lookup::Answered ? MStatus::kSuccess : MStatus::kFailure;
    // Option menus and form layouts get the first chance at a flag. Their helpers return false for
    // flags they do not handle, and those go on to the table lookup below.
    if (std::string(mKind.name) == "optionMenu" && queryOptionMenu(*element, flag)) return MStatus::kSuccess;
    if (isFormLayout(mKind) && queryAttachments(session.ui, *element, flag, session.result)) return MStatus::kSuccess;
    const Flag* found = nullptr;
    forEachFlag(mKind, [&](const Flag& f) {
      // Both spellings are accepted, and the test on found keeps the first match.
      if (!found && (flag == f.shortName || flag == f.longName)) found = &f;
    });
    if (!found) {
      session.log.error(std::string(mKind.name) + ": cannot query '" + flag + "'.");
      return MStatus::kFailure;
    }
    // store leaves the parent out of the value map, so it has to be read from the element.
    if (std::string(found->shortName) == "-p") {
      setResult(MString(element->parent.c_str()));
      return MStatus::kSuccess;
    }
    // A bound colour control shows its plug's colour.
    if (queryColor(*element, key(found->longName), session.result)) return MStatus::kSuccess;
    mel::Value v = storedFlag(*element, *found);
    // The stored text is turned into the kind's own type. A checkBox created with "-value true"
    // holds "true" and answers 1, while an intField holding "7" goes through asInt and answers 7.
    if (std::string(found->shortName) == "-v" && mKind.value != Answer::Text) {
      std::string text = v.asString();
      bool on = text == "true" || text == "on" || text == "yes";
      v = mKind.value == Answer::Integer ? mel::Value::ofInt(on ? 1 : v.asInt()) : mel::Value::ofFloat(v.asFloat());
    }
    session.result = v;
    return MStatus::kSuccess;
  }
  // An option menu's value is the label of its selected item (-select, from 1; the first by default).
  static int selectedItem(const UiElement& menu) {
    // The index counts from 1, and a menu without a stored selection counts as having its first
    // item selected.
    auto it = menu.values.find("select");
    return it == menu.values.end() ? 1 : static_cast<int>(it->second.asInt());
  }
  // An item without a label goes by its name, both when the menu's value is queried and when an
  // item is selected by label.
  static std::string itemLabel(const UiElement& item) {
    auto it = item.values.find("label");
    return it == item.values.end() ? item.name : it->second.asString();
  }
  // Returns false when the flag is not special to option menus, which tells the caller to treat it
  // as an ordinary stored flag.
  bool queryOptionMenu(UiElement& menu, const std::string& flag) const {
    UiModel& ui = Session::get().ui;
    if (flag == "-v" || flag == "-value") {
      int selected = selectedItem(menu);
      // The stored index is not limited by the number of items, so it is checked before use. With
      // three items, 2 reads children[1], while 0 or 4 gives an empty string.
      bool inRange = selected >= 1 && static_cast<size_t>(selected) <= menu.children.size();
      setResult(MString(inRange ? itemLabel(*ui.find(menu.children[static_cast<size_t>(selected - 1)])).c_str() : ""));
    } else if (flag == "-sl" || flag == "-select") {
      // An empty menu reports 0 instead of the default of 1, as it has no item to select.
      setResult(menu.children.empty() ? 0 : selectedItem(menu));
    } else if (flag == "-ni" || flag == "-numberOfItems") {
      setResult(static_cast<int>(menu.children.size()));
    } else if (flag == "-ill" || flag == "-itemListLong" || flag == "-ils" || flag == "-itemListShort") {
      MStringArray items;
      bool full = flag == "-ill" || flag == "-itemListLong";
      // The long list gives the children's paths as the menu stores them, and the short list gives
      // each element's name.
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
    // With items "Low" and "High", the label "High" matches at k = 1 and stores 2. If several
    // items share the label the last one is selected, and if none has it the selection stays the
    // same.
    for (size_t k = 0; k < menu.children.size(); ++k)
      if (itemLabel(*Session::get().ui.find(menu.children[k])) == value->second.asString())
        menu.values["select"] = mel::Value::ofInt(static_cast<long long>(k + 1));
    // The label is dropped once it is used, because a query derives the value from the selected
    // item. A kept label would also be matched again by later edits that do not set a value.
    menu.values.erase(value);
  }
  // Refers to a row of the static table, so it stays valid for as long as the command exists.
  const Kind& mKind;
};

// A creator takes no arguments, so the row has to be part of its type. Each index makes a separate
// function that passes its own row to the command.
template <size_t K>
void* createUiCommand() {
  return new UiCommand(kKinds[K]);
}

template <size_t K>
MSyntax syntaxOfKind() {
  return syntaxOf(kKinds[K]);
}

// Expands to one registry.add for each index, from 0 to the last row, in table order.
template <size_t... K>
void registerKinds(CommandRegistry& registry, std::index_sequence<K...>) {
  (registry.add({kKinds[K].name, createUiCommand<K>, syntaxOfKind<K>, ""}), ...);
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
    // -topLevel wins over a given name. With neither, the target is an empty string and the model
    // decides whether to accept it.
    std::string target = db.isFlagSet("-top") ? "MayaWindow" : objects.length() ? objects[0].asChar() : "";
    if (!session.ui.setParent(target, menu)) {
      session.log.error("setParent: Object '" + target + "' not found.");
      return MStatus::kFailure;
    }
    // Read after the move, so a relative target such as ".." reports the place it led to.
    setResult(MString((menu ? session.ui.currentMenu() : session.ui.currentLayout()).c_str()));
    return MStatus::kSuccess;
  }
};

// deleteUI NAME...; showWindow NAME (kept as the window's "visible" value); hostInterface [ROOT]
// prints the interface tree, bound controls with their plugs and values.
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
    // Names are removed in the order given and the first missing one ends the command, so the
    // elements before it stay deleted.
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
    // Without a name the current layout is used, and the window that holds it is the one shown.
    std::string name = args.length() ? args.asString(0).asChar() : session.ui.currentLayout();
    // Keeps the part before the first bar, so "win|column|row" finds "win". Without a bar, find
    // returns npos and substr keeps the whole name.
    UiElement* window = session.ui.find(name.substr(0, name.find('|')));
    if (session.state == MGlobal::kBatch || !window || window->kind != "window") {
      session.log.error("showWindow: Object '" + name + "' not found.");
      return MStatus::kFailure;
    }
    // This is the key that the -visible flag uses, so "window -query -visible" sees the change.
    window->values["visible"] = mel::Value::ofInt(1);
    return MStatus::kSuccess;
  }
};

// control and layout: -exists, and -query / -edit of what every control (layout) has, whatever its
// kind: "control -edit -visible false NAME" hides a button or an attrControlGrp alike.
const FlagList kControlFlags = {
    {"-p", "-parent", MSyntax::kString},       {"-en", "-enable", MSyntax::kBoolean},
    {"-vis", "-visible", MSyntax::kBoolean},   {"-w", "-width", MSyntax::kLong},
    {"-h", "-height", MSyntax::kLong},         {"-ann", "-annotation", MSyntax::kString},
    {"-dt", "-docTag", MSyntax::kString},      {"-bgc", "-backgroundColor", MSyntax::kString},
};
// The template argument of ControlCommand is the index here: false picks control and true picks
// layout, so the two rows must keep this order. The empty shared list limits both commands to the
// flags above.
const Kind kControlKinds[] = {{"control", false, Answer::Text, kControlFlags, &kNoFlags},
                              {"layout", true, Answer::Text, kControlFlags, &kNoFlags}};

// Layouts chooses both the table row and the filter for accepted elements, and the rest of the
// command is the same for control and layout.
template <bool Layouts>
class ControlCommand : public MPxCommand {
 public:
  static void* creator() { return new ControlCommand; }
  static MSyntax syntax() { return syntaxOf(kControlKinds[Layouts]); }
  bool hasSyntax() const override { return false; }
  MStatus doIt(const MArgList& args) override {
    Session& session = Session::get();
    const Kind& kind = kControlKinds[Layouts];
    // All arguments are scanned because -query need not come first, and the answer decides whether
    // the syntax may be applied at all.
    bool querying = false;
    for (unsigned int i = 0; i < args.length(); ++i)
      querying |= args.isFlag(i) && (args.itemText(i) == "-q" || args.itemText(i) == "-query");
    std::string name, flag;
    MStatus status;
    // Filled only when the call is not a query. The store call below runs under the same
    // condition, so it does not see an empty database.
    MArgDatabase db;
    if (querying) {
      readQuery(args, name, flag);
    } else {
      db = MArgDatabase(syntax(), args, &status);
      if (!status) return status;
      MStringArray objects;
      db.getObjects(objects);
      name = objects.length() ? objects[0].asChar() : "";
      // Passes -exists on in the form a query would have, so lookUp answers it in both cases.
      if (db.isFlagSet("-ex")) flag = "-ex";
    }
    UiElement* element = nullptr;
    Lookup lookup = lookUp(kind.name, name, flag, element, isOfKind);
    if (lookup != Lookup::Found) return lookup == Lookup::Answered ? MStatus::kSuccess : MStatus::kFailure;
    // These commands create nothing. A call that is not a query changes the named element, which
    // lookUp has already found.
    if (!querying) {
      store(db, kind, *element);
      return MStatus::kSuccess;
    }
    for (auto& f : kControlFlags) {
      if (flag != f.shortName && flag != f.longName) continue;
      if (std::string(f.shortName) == "-p") setResult(MString(element->parent.c_str()));
      else session.result = storedFlag(*element, f);
      return MStatus::kSuccess;
    }
    session.log.error(std::string(kind.name) + ": cannot query '" + flag + "'.");
    return MStatus::kFailure;
  }

 private:
  // Controls are what sits in a window; layouts are the controls that hold others. Windows, menus
  // and menu items are neither.
  static bool isOfKind(const UiElement& element) {
    if (element.kind == "window" || element.kind == "menuItem") return false;
    // The shared ending "enu" covers both "menu" and "Menu", so menu, popupMenu and optionMenu are
    // not taken for layouts although they are containers.
    bool layout = element.container && element.kind.find("enu") == std::string::npos;
    return !Layouts || layout;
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
  // Without an argument the root stays empty and is passed to the dump like that. A given name is
  // first resolved to its full path, and an unknown one is an error.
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
    std::string tree = session.ui.dump(root, bindingText);
    // The tree goes to the log and also becomes the result, so a script can read it as a string.
    session.log.output(tree);
    setResult(MString(tree.c_str()));
    return MStatus::kSuccess;
  }
};

}  // namespace

// Dividing the array's size by the size of one row gives the number of kinds at compile time, so
// the table and the registered commands stay in step. The commands outside that table are added by
// name.
void registerUiCommands(CommandRegistry& registry) {
  registerKinds(registry, std::make_index_sequence<sizeof kKinds / sizeof kKinds[0]>());
  registry.add({"setParent", SetParentCommand::creator, SetParentCommand::syntax, ""});
  registry.add({"deleteUI", DeleteUiCommand::creator, DeleteUiCommand::syntax, ""});
  registry.add({"showWindow", ShowWindowCommand::creator, ShowWindowCommand::syntax, ""});
  registry.add({"hostInterface", HostInterfaceCommand::creator, HostInterfaceCommand::syntax, ""});
  registry.add({"control", ControlCommand<false>::creator, ControlCommand<false>::syntax, ""});
  registry.add({"layout", ControlCommand<true>::creator, ControlCommand<true>::syntax, ""});
}

}  // namespace mimpl
