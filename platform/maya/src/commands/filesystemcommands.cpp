// filetest, sysFile and getFileList: what scripts ask of the file system.
#include "commands/builtins.h"
#include "dg/scene.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace mimpl {

namespace {

// filetest -f|-d|-r|-w|-x|-s|-h|-L PATH: 1 when the file passes the test.
class FiletestCommand : public MPxCommand {
 public:
  static void* creator() { return new FiletestCommand; }
  static MSyntax syntax() {
    MSyntax s;
    // "-l" is accepted along with the documented flags and asks the same question as "-h" and
    // "-L". Each flag has one spelling, used as both its short and its long name.
    for (const char* flag : {"-f", "-d", "-r", "-w", "-x", "-s", "-h", "-L", "-l"}) s.addFlag(flag, flag);
    s.addArg(MSyntax::kString);
    return s;
  }
  // Flags combine: each one given can only turn the result false, so "-f -w" asks for a regular
  // file that is also writable.
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    std::string path = db.commandArgumentString(0).asChar();
    // Both structures start zeroed, and their fields are read only after the matching call has
    // succeeded.
    struct stat st {}, link {};
    bool exists = stat(path.c_str(), &st) == 0;
    // stat follows a symbolic link while lstat looks at the link itself. For a link whose target
    // is gone, exists is false and isLink is true, so "-h" gives 1 and "-f" gives 0.
    bool isLink = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    bool pass = true;
    if (db.isFlagSet("-f")) pass = pass && exists && S_ISREG(st.st_mode);
    if (db.isFlagSet("-d")) pass = pass && exists && S_ISDIR(st.st_mode);
    // access asks the system about the calling user, which takes owner and group into account
    // where the mode bits in st alone would not. It also fails for a missing path.
    if (db.isFlagSet("-r")) pass = pass && access(path.c_str(), R_OK) == 0;
    if (db.isFlagSet("-w")) pass = pass && access(path.c_str(), W_OK) == 0;
    if (db.isFlagSet("-x")) pass = pass && access(path.c_str(), X_OK) == 0;
    if (db.isFlagSet("-s")) pass = pass && exists && st.st_size > 0;
    if (db.isFlagSet("-h") || db.isFlagSet("-L") || db.isFlagSet("-l")) pass = pass && isLink;
    setResult(pass);
    return MStatus::kSuccess;
  }
};

// sysFile -delete PATH | -rename NEW OLD | -copy NEW OLD | -makeDir PATH | -removeEmptyDir PATH:
// true when the operation succeeded.
class SysFileCommand : public MPxCommand {
 public:
  static void* creator() { return new SysFileCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-del", "-delete");
    s.addFlag("-ren", "-rename", MSyntax::kString);
    s.addFlag("-cp", "-copy", MSyntax::kString);
    s.addFlag("-md", "-makeDir");
    s.addFlag("-red", "-removeEmptyDir");
    s.addArg(MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    std::string path = db.commandArgumentString(0).asChar();
    std::error_code error;
    bool ok = false;
    MString other;
    if (db.isFlagSet("-del")) {
      // std::remove can delete an empty directory too, so directories are turned away first. A
      // link to a directory is refused as well, because is_directory follows links.
      ok = !std::filesystem::is_directory(path, error) && std::remove(path.c_str()) == 0;
    } else if (db.getFlagArgument("-ren", 0, other)) {
      // The flag's value is the new name and the command's argument the old one: "-rename b a"
      // moves a to b. Swapping them would move the wrong file.
      ok = std::rename(path.c_str(), other.asChar()) == 0;
    } else if (db.getFlagArgument("-cp", 0, other)) {
      // The order is as for -rename, source in the argument and destination in the flag. An
      // existing destination file is overwritten, and a failure gives false through the error code
      // instead of an exception.
      ok = std::filesystem::copy_file(path, other.asChar(), std::filesystem::copy_options::overwrite_existing, error);
    } else if (db.isFlagSet("-md")) {
      // Missing parent folders are made too. The return value is not used, because it is false
      // when the directory already exists; checking afterwards makes that case count as success.
      std::filesystem::create_directories(path, error);
      ok = std::filesystem::is_directory(path, error);
    } else if (db.isFlagSet("-red")) {
      // rmdir refuses a directory that still has entries, so a full one gives false and keeps its
      // contents.
      ok = std::filesystem::is_directory(path, error) && rmdir(path.c_str()) == 0;
    } else {
      Session::get().log.error("sysFile: use -delete, -rename, -copy, -makeDir or -removeEmptyDir.");
      return MStatus::kFailure;
    }
    // An operation that failed is still a successful command with the result false, so scripts
    // must test the result. Only a call that names no operation is an error.
    setResult(ok);
    return MStatus::kSuccess;
  }
};

// getFileList -folder DIR [-filespec PATTERN]: the names of DIR's entries matching the wildcard, sorted;
// an empty list for a missing folder.
class GetFileListCommand : public MPxCommand {
 public:
  static void* creator() { return new GetFileListCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-fld", "-folder", MSyntax::kString);
    s.addFlag("-fs", "-filespec", MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MString folder, pattern = "*";
    if (!db.getFlagArgument("-fld", 0, folder)) {
      Session::get().log.error("getFileList: give -folder.");
      return MStatus::kFailure;
    }
    // The status is ignored on purpose: without -filespec the pattern stays "*".
    db.getFlagArgument("-fs", 0, pattern);
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that can't be opened gives an iterator already at its end,
    // hence the empty list. Subfolders are listed by name but not entered, and "." and ".." are
    // skipped by the iterator.
    for (auto& entry : std::filesystem::directory_iterator(folder.asChar(), error)) {
      std::string name = entry.path().filename().string();
      // The pattern is matched against the bare name, so it can't select by folder.
      if (wildcardMatch(pattern.asChar(), name.c_str())) names.push_back(name);
    }
    // The iterator promises no order, so sorting keeps the result stable. The comparison is by
    // character code, which puts "B" before "a".
    std::sort(names.begin(), names.end());
    MStringArray out;
    for (auto& n : names) out.append(MString(n.c_str()));
    setResult(out);
    return MStatus::kSuccess;
  }
};

}  // namespace

void registerFileSystemCommands(CommandRegistry& registry) {
  registry.add({"filetest", FiletestCommand::creator, FiletestCommand::syntax, ""});
  registry.add({"sysFile", SysFileCommand::creator, SysFileCommand::syntax, ""});
  registry.add({"getFileList", GetFileListCommand::creator, GetFileListCommand::syntax, ""});
}

}  // namespace mimpl
