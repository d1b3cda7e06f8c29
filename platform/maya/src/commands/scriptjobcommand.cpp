// scriptJob: MEL run when something happens.
//   scriptJob -attributeChange NODE.ATTR SCRIPT | -event NAME SCRIPT | -nodeDeleted NODE SCRIPT |
//             -timeChange SCRIPT [-runOnce BOOL] [-killWithScene] [-parent UI [-replacePrevious]]
//             -> the job number
//   scriptJob -kill N [-force] | -killAll | -exists N | -listJobs | -listEvents
// A job's script runs when its condition occurs; -runOnce jobs end after one run, -killWithScene
// jobs when a new scene starts, -parent jobs when their interface element is deleted.
#include "commands/builtins.h"
#include "commands/helpers.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MDGMessage.h>
#include <maya/MEventMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MSceneMessage.h>
#include <maya/MSyntax.h>

#include <map>
#include <sstream>

namespace mimpl {

namespace {

// One registered script with its condition and lifetime. Jobs holds it under its number, and
// callbacks carry that number instead of the job's address.
struct Job {
  int number = 0;
  std::string description;  // as -listJobs shows it
  std::string script;
  std::string attribute;    // -attributeChange: the attribute's long and short names
  std::string attributeShort;
  std::string parent;  // -parent: the job ends with this interface element
  unsigned long parentSerial = 0;  // ...and not with another one built later under the same path
  bool runOnce = false;
  bool killWithScene = false;
  // Set only after Jobs::add has returned, because the callback is registered with the number that
  // add gives out.
  MCallbackId callback = 0;
};

// Holds the running jobs and their message callbacks. Jobs whose interface element is gone are not
// removed at the moment of deletion but on the next call to exists, all or run.
class Jobs {
 public:
  static Jobs& get() {
    static Jobs jobs;
    return jobs;
  }
  // Numbers start at 1 and are not used again, so an old number cannot reach a newer job. The
  // returned reference stays valid while other jobs come and go, as std::map does not move its
  // elements, and callers use it to store the callback.
  Job& add(Job job) {
    job.number = ++mLast;
    // The scene callbacks are set up with the first job and shared by all later ones; a nonzero id
    // shows that they are already there.
    if (!mSceneCallback) mSceneCallback = MSceneMessage::addCallback(MSceneMessage::kBeforeNew, killSceneJobs, this);
    if (!mOpenCallback) mOpenCallback = MSceneMessage::addCallback(MSceneMessage::kBeforeOpen, killSceneJobs, this);
    return mJobs[job.number] = std::move(job);
  }
  bool kill(int number) {
    auto it = mJobs.find(number);
    if (it == mJobs.end()) return false;
    // The callback must be removed before the entry is erased, since its id is stored only there.
    MMessage::removeCallback(it->second.callback);
    mJobs.erase(it);
    return true;
  }
  void killParentedTo(const std::string& parent) {
    // The numbers are collected first because kill erases from the map, which would invalidate the
    // iterator of a loop running over it.
    std::vector<int> doomed;
    for (auto& [number, job] : mJobs)
      if (job.parent == parent) doomed.push_back(number);
    for (int number : doomed) kill(number);
  }
  void killAll() {
    while (!mJobs.empty()) kill(mJobs.begin()->first);
  }
  bool exists(int number) {
    // Without this, a job whose parent element has been deleted would still be reported as
    // existing.
    endOrphans();
    return mJobs.count(number) != 0;
  }
  const std::map<int, Job>& all() {
    endOrphans();
    return mJobs;
  }

  // Runs a job's script; a -runOnce job ends first, so that its script may start it again.
  void run(int number) {
    // This may end the very job that is about to run, so the lookup has to come after it; a job
    // that is gone is quietly skipped.
    endOrphans();
    auto it = mJobs.find(number);
    if (it == mJobs.end()) return;
    // The script is copied because the job may not outlive this call: a -runOnce job is killed on
    // the next line, and a script can also kill its own job.
    std::string script = it->second.script;
    if (it->second.runOnce) kill(number);
    Session::get().execute(script, nullptr, false);
  }

 private:
  // Jobs whose -parent element was deleted end with it.
  void endOrphans() {
    std::vector<int> doomed;
    for (auto& [number, job] : mJobs)
      if (!job.parent.empty()) {
        const UiElement* element = Session::get().ui.find(job.parent);
        // Finding the path is not enough. If a window is deleted and built again under the same
        // path, its serial differs and the old job still ends.
        if (!element || element->serial != job.parentSerial) doomed.push_back(number);
      }
    for (int number : doomed) kill(number);
  }
  // Static to fit the callback signature; self is the Jobs object passed at registration. It runs
  // before a new scene and before opening one, and touches only jobs with -killWithScene.
  static void killSceneJobs(void* self) {
    auto& jobs = static_cast<Jobs*>(self)->mJobs;
    std::vector<int> doomed;
    for (auto& [number, job] : jobs)
      if (job.killWithScene) doomed.push_back(number);
    for (int number : doomed) static_cast<Jobs*>(self)->kill(number);
  }
  std::map<int, Job> mJobs;
  int mLast = 0;
  MCallbackId mSceneCallback = 0, mOpenCallback = 0;
};

// Callbacks receive the job number packed into the client data pointer. It is never dereferenced,
// so a callback for an ended job merely finds no entry. The step through intptr_t matches the
// integer to the pointer's width.
void* tag(int number) { return reinterpret_cast<void*>(static_cast<intptr_t>(number)); }
int number(void* clientData) { return static_cast<int>(reinterpret_cast<intptr_t>(clientData)); }

// True when `name` is one of the attributes along the plug's path ("color" matches "color.colorR").
bool onPath(const MString& path, const std::string& name) {
  // Each part of the path is compared whole and without its index: "input[2].color" matches
  // "input" and "color", but not "col".
  std::stringstream parts(path.asChar());
  for (std::string part; std::getline(parts, part, '.');)
    if (part.substr(0, part.find('[')) == name) return true;
  return false;
}

void onAttributeChange(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug&, void* clientData) {
  // The message is a set of bits, so the test is by mask. Only a set value or a connection made or
  // broken counts as a change.
  if (!(message & (MNodeMessage::kAttributeSet | MNodeMessage::kConnectionMade | MNodeMessage::kConnectionBroken)))
    return;
  auto& jobs = Jobs::get().all();
  auto it = jobs.find(number(clientData));
  if (it == jobs.end()) return;
  const Job& job = it->second;
  // The path is built once with long names and once with short ones, each compared with the
  // matching name of the job. As it is the full path, a job on "translate" also runs when
  // "translateX" changes.
  if (!onPath(plug.partialName(false, false, false, false, true, true), job.attribute) &&
      !onPath(plug.partialName(false, false, false, false, true, false), job.attributeShort))
    return;
  // The number is passed by value, since run may erase the entry that job refers to; job must not
  // be used after this call.
  Jobs::get().run(job.number);
}
void onEvent(void* clientData) { Jobs::get().run(number(clientData)); }
void onNode(MObject&, void* clientData) { Jobs::get().run(number(clientData)); }
void onTime(MTime&, void* clientData) { Jobs::get().run(number(clientData)); }

// Events this host sends, for -listEvents.
const char* const kEvents[] = {"SceneOpened", "SelectionChanged", "quitApplication", "workspaceChanged", "timeChanged"};

// Handles the managing flags first, each with its own return, and otherwise builds a Job, finds
// its condition and registers one callback for it.
class ScriptJobCommand : public MPxCommand {
 public:
  static void* creator() { return new ScriptJobCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-ac", "-attributeChange", MSyntax::kString, MSyntax::kString);
    s.addFlag("-e", "-event", MSyntax::kString, MSyntax::kString);
    s.addFlag("-nd", "-nodeDeleted", MSyntax::kString, MSyntax::kString);
    s.addFlag("-tc", "-timeChange", MSyntax::kString);
    s.addFlag("-ro", "-runOnce", MSyntax::kBoolean);
    s.addFlag("-kws", "-killWithScene");
    s.addFlag("-p", "-parent", MSyntax::kString);
    s.addFlag("-rp", "-replacePrevious");
    s.addFlag("-per", "-permanent");
    s.addFlag("-pro", "-protected");
    s.addFlag("-cu", "-compressUndo", MSyntax::kBoolean);
    s.addFlag("-k", "-kill", MSyntax::kLong);
    s.makeFlagMultiUse("-k");
    s.addFlag("-ka", "-killAll");
    s.addFlag("-f", "-force");
    s.addFlag("-ex", "-exists", MSyntax::kLong);
    s.addFlag("-lj", "-listJobs");
    s.addFlag("-le", "-listEvents");
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    Jobs& jobs = Jobs::get();
    int id = 0;
    if (db.getFlagArgument("-ex", 0, id)) {
      setResult(jobs.exists(id));
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-k")) {
      // Jobs are ended in the order given. An unknown number stops with an error, and the jobs
      // ended before it stay ended.
      for (unsigned int i = 0; i < db.numberOfFlagUses("-k"); ++i) {
        MArgList use;
        db.getFlagArgumentList("-k", i, use);
        if (!jobs.kill(use.asInt(0))) {
          session.log.error("scriptJob: job " + std::to_string(use.asInt(0)) + " does not exist.");
          return MStatus::kFailure;
        }
      }
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-ka")) {
      jobs.killAll();
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-lj")) {
      MStringArray out;
      for (auto& [n, job] : jobs.all()) out.append(MString((std::to_string(n) + ": " + job.description).c_str()));
      setResult(out);
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-le")) {
      MStringArray out;
      for (const char* e : kEvents) out.append(e);
      setResult(out);
      return MStatus::kSuccess;
    }
    Job job;
    // Without the flag, runOnce keeps its default of false.
    db.getFlagArgument("-ro", 0, job.runOnce);
    MString parent;
    if (db.getFlagArgument("-p", 0, parent)) {
      UiElement* element = session.ui.find(parent.asChar());
      // In batch mode a parent is refused even if the element is found, with the same message as
      // for a missing one.
      if (!element || session.state == MGlobal::kBatch) {
        session.log.error(std::string("scriptJob: the parent '") + parent.asChar() + "' does not exist.");
        return MStatus::kFailure;
      }
      // The element's own path is stored, not the text the user gave, so that killParentedTo can
      // compare plain strings. The serial pins the job to this one element.
      job.parent = element->path;
      job.parentSerial = element->serial;
      // -replacePrevious: the parent's earlier jobs end, as when a layout is rebuilt.
      if (db.isFlagSet("-rp")) jobs.killParentedTo(job.parent);
    }
    job.killWithScene = db.isFlagSet("-kws");
    MString target, script;
    std::string kind;
    // Only one condition is used. If several are given, the order of these tests decides:
    // -attributeChange, -event, -nodeDeleted, then -timeChange.
    if (db.getFlagArgument("-ac", 0, target) && db.getFlagArgument("-ac", 1, script)) kind = "-attributeChange";
    else if (db.getFlagArgument("-e", 0, target) && db.getFlagArgument("-e", 1, script)) kind = "-event";
    else if (db.getFlagArgument("-nd", 0, target) && db.getFlagArgument("-nd", 1, script)) kind = "-nodeDeleted";
    else if (db.getFlagArgument("-tc", 0, script)) kind = "-timeChange";
    else {
      session.log.error("scriptJob: give a condition (-attributeChange, -event, -nodeDeleted, -timeChange) or -kill.");
      return MStatus::kFailure;
    }
    job.script = script.asChar();
    // For example, job 3 on SceneOpened with the script refresh is listed as 3: -event
    // "SceneOpened" "refresh"; the number is put in front by -listJobs.
    job.description = kind + " \"" + target.asChar() + "\" \"" + job.script + "\"";
    if (kind == "-attributeChange") {
      PlugRef plug;
      // The plug is resolved before add, so an unknown attribute fails without leaving a job that
      // has no callback. The node case below keeps the same order.
      if (!findPlug(target.asChar(), plug)) return MStatus::kFailure;
      job.attribute = plug.attribute()->longName;
      job.attributeShort = plug.attribute()->shortName;
      // add comes first because the callback needs the job number. The id must be stored through
      // the returned reference, as the local job is only a copy.
      Job& added = jobs.add(job);
      MObject node(plug.node);
      added.callback = MNodeMessage::addAttributeChangedCallback(node, onAttributeChange, tag(added.number));
      setResult(added.number);
    } else if (kind == "-nodeDeleted") {
      NodePtr node = findNode(target.asChar());
      if (!node) return MStatus::kFailure;
      Job& added = jobs.add(job);
      MObject object(node);
      added.callback = MNodeMessage::addNodePreRemovalCallback(object, onNode, tag(added.number));
      setResult(added.number);
    } else if (kind == "-event") {
      Job& added = jobs.add(job);
      added.callback = MEventMessage::addEventCallback(target, onEvent, tag(added.number));
      setResult(added.number);
    } else {
      // kind has one of four values by now, so this branch is -timeChange.
      Job& added = jobs.add(job);
      added.callback = MDGMessage::addTimeChangeCallback(onTime, tag(added.number));
      setResult(added.number);
    }
    return MStatus::kSuccess;
  }
};

}  // namespace

void registerScriptJobCommand(CommandRegistry& registry) {
  registry.add({"scriptJob", ScriptJobCommand::creator, ScriptJobCommand::syntax, ""});
}

}  // namespace mimpl
