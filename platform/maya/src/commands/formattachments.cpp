/*
 * Keeps the edge attachments of a form's children as flat string lists in the form's values and
 * reads them back for queries. One table describes the flags and drives the syntax, the checks,
 * the storage and the queries alike. The syntax must have been through addAttachmentFlags before
 * the argument database given to applyAttachments is built from it. Applying first checks the
 * whole command, then for each attachment clears the edge and appends the new record.
 */
#include "commands/formattachments.h"

#include "system/session.h"

#include <maya/MArgList.h>

#include <algorithm>

namespace mimpl {

namespace {

struct AttachFlag {
  const char* shortName;
  const char* longName;
  // This is also the length of one record in the stored list, so code that walks a list steps by
  // it. For -attachControl a record is four strings, such as "b", "top", "5", "a", with the other
  // control at index 3.
  unsigned int arguments;  // CONTROL EDGE, then the offset and the other control or position
  int otherControl;        // index of the argument naming another child, or -1
  MSyntax::MArgType last;  // the type of the fourth argument
};

constexpr MSyntax::MArgType kString = MSyntax::kString, kLong = MSyntax::kLong, kNone = MSyntax::kNoArg;
// The long name without its dash is the key in the form's values, "attachForm" for "-attachForm".
// -attachNone is stored like the rest, as records of two strings.
const AttachFlag kAttachFlags[] = {
    {"-af", "-attachForm", 3, -1, kNone},          {"-ac", "-attachControl", 4, 3, kString},
    {"-ap", "-attachPosition", 4, -1, kLong},      {"-an", "-attachNone", 2, -1, kNone},
    {"-aof", "-attachOppositeForm", 3, -1, kNone}, {"-aoc", "-attachOppositeControl", 4, 3, kString},
};

// The match is exact and in lower case, so "Top" or a shortened name is refused.
bool isEdge(const std::string& edge) {
  return edge == "top" || edge == "bottom" || edge == "left" || edge == "right";
}

// The child of the form that `name` (a name or a full path) stands for, or null.
const UiElement* childOf(UiModel& ui, const UiElement& form, const std::string& name) {
  // The form keeps its children as paths, and a path that no longer leads to an element is passed
  // over.
  for (auto& path : form.children) {
    const UiElement* child = ui.find(path);
    if (child && (child->name == name || child->path == name)) return child;
  }
  return nullptr;
}

// Drops whatever attachment the edge of the control had, under any flag.
void detach(UiElement& form, const std::string& control, const std::string& edge) {
  // An edge has one attachment across all flags, so each list is searched: putting "b" "top" under
  // attachControl must also remove it from attachForm.
  for (auto& flag : kAttachFlags) {
    auto it = form.values.find(flag.longName + 1);
    if (it == form.values.end()) continue;
    std::vector<std::string>& list = it->second.sa;
    // The index moves on only when nothing was erased, since erasing brings the next record to the
    // same place. From b,top,5,b,left,0, detaching the top of b erases at 0, finds b,left,0 there,
    // keeps it and ends at 3.
    for (size_t k = 0; k + flag.arguments <= list.size();) {
      if (list[k] == control && list[k + 1] == edge) list.erase(list.begin() + k, list.begin() + k + flag.arguments);
      else k += flag.arguments;
    }
  }
}

}  // namespace

void addAttachmentFlags(MSyntax& syntax) {
  for (auto& flag : kAttachFlags) {
    // Rows with more than two arguments have an offset in third place; -attachNone stops after
    // control and edge, so its last two types are kNone.
    syntax.addFlag(flag.shortName, flag.longName, kString, kString, flag.arguments > 2 ? kLong : kNone, flag.last);
    // One command may attach many edges with the same flag, and applyAttachments goes through the
    // uses one by one.
    syntax.makeFlagMultiUse(flag.shortName);
  }
  syntax.addFlag("-nd", "-numberOfDivisions", MSyntax::kLong);
}

bool applyAttachments(UiModel& ui, UiElement& form, const MArgDatabase& db) {
  Session& session = Session::get();
  // Every attachment is checked before any is stored, so a failing command changes nothing.
  std::vector<std::pair<const AttachFlag*, std::vector<std::string>>> given;
  // Attachments are gathered in table order, not in the order they were typed. If one command
  // gives the same edge under two flags, the later row of the table is the one that stays.
  for (auto& flag : kAttachFlags) {
    for (unsigned int use = 0; use < db.numberOfFlagUses(flag.shortName); ++use) {
      MArgList list;
      db.getFlagArgumentList(flag.shortName, use, list);
      std::vector<std::string> arguments;
      for (unsigned int k = 0; k < list.length(); ++k) arguments.push_back(list.asString(k).asChar());
      // Past this check, indexes 0, 1 and otherControl are known to be inside the list.
      if (arguments.size() != flag.arguments) return false;
      // The attached control and, where the flag has one, the other control must both be children
      // of this form; -1 marks flags without a second control.
      for (int k : {0, flag.otherControl}) {
        if (k < 0) continue;
        const UiElement* child = childOf(ui, form, arguments[static_cast<size_t>(k)]);
        if (!child) {
          bool exists = ui.find(arguments[static_cast<size_t>(k)]) != nullptr;
          session.log.error("formLayout: " + (exists ? "'" + arguments[static_cast<size_t>(k)] + "' is not a child of '" + form.name + "'."
                                                     : "Object '" + arguments[static_cast<size_t>(k)] + "' not found."));
          return false;
        }
        // A full path is replaced by the child's plain name, so that detach recognises the same
        // control however the command spelled it.
        arguments[static_cast<size_t>(k)] = child->name;
      }
      if (!isEdge(arguments[1])) {
        session.log.error("formLayout: Invalid edge '" + arguments[1] + "'. Valid edges are top, left, bottom and right.");
        return false;
      }
      given.emplace_back(&flag, std::move(arguments));
    }
  }
  if (db.isFlagSet("-nd")) {
    int divisions = 0;
    db.getFlagArgument("-nd", 0, divisions);
    if (divisions <= 0) {
      session.log.error("formLayout: The number of divisions must be greater than zero.");
      return false;
    }
    // This comes after the last check that can fail, so a refused command leaves the old number of
    // divisions in place.
    form.values["numberOfDivisions"] = mel::Value::ofInt(divisions);
  }
  for (auto& [flag, arguments] : given) {
    // Clearing the edge just before appending also settles repeats within one command: the last
    // one gathered wins.
    detach(form, arguments[0], arguments[1]);
    mel::Value& list = form.values[flag->longName + 1];
    // A key used for the first time, or one holding another type, becomes an empty string list; an
    // existing list is kept and extended.
    if (list.type != mel::Type::StringArray) list = mel::Value::ofStringArray({});
    list.sa.insert(list.sa.end(), arguments.begin(), arguments.end());
  }
  return true;
}

bool queryAttachments(UiModel& ui, const UiElement& form, const std::string& flag, mel::Value& out) {
  if (flag == "-nd" || flag == "-numberOfDivisions") {
    auto it = form.values.find("numberOfDivisions");
    // A form that was never given a number of divisions answers 100.
    out = it == form.values.end() ? mel::Value::ofInt(100) : it->second;
    return true;
  }
  for (auto& f : kAttachFlags) {
    if (flag != f.shortName && flag != f.longName) continue;
    out = mel::Value::ofStringArray({});
    auto it = form.values.find(f.longName + 1);
    // A known flag with nothing stored still answers, with an empty list. False is kept for flags
    // that don't belong to attachments, so the caller can tell the two apart.
    if (it == form.values.end()) return true;
    const std::vector<std::string>& list = it->second.sa;
    for (size_t k = 0; k + f.arguments <= list.size(); k += f.arguments) {
      // A record is reported only while both controls it names are children of the form. If "a" is
      // gone, "b top 5 a" is left out of the answer but stays in the stored list.
      bool present = childOf(ui, form, list[k]) && (f.otherControl < 0 || childOf(ui, form, list[k + static_cast<size_t>(f.otherControl)]));
      if (present) out.sa.insert(out.sa.end(), list.begin() + static_cast<long>(k), list.begin() + static_cast<long>(k + f.arguments));
    }
    return true;
  }
  return false;
}

}  // namespace mimpl
