/*
 * Adds shader fragments and fragment graphs to the fragment library, from a file or from text in
 * memory. Each public add method passes the library method to use, addFragment or addGraph, to a
 * shared helper, and added() turns the result into the returned name, logging an error on failure.
 */
#include "render/fragmentlibrary.h"
#include "system/session.h"

#include <maya/MFragmentManager.h>

#include <fstream>
#include <string>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

namespace {
constexpr size_t kMaxFragmentFileSize = 16u << 20;

using Add = std::string (mimpl::render::FragmentLibrary::*)(const std::string&, std::string&);

// An empty name is the sign of failure, both from the library and to the caller.
MString added(const std::string& name, const std::string& source, const std::string& error) {
  if (name.empty()) mimpl::Session::get().log.error("The fragment " + source + " cannot be registered: " + error);
  return MString(name.c_str());
}

MString addFromFile(mimpl::render::FragmentLibrary& library, Add add, const MString& fileName) {
  std::string path = fileName.asChar();
  std::ifstream in(path, std::ios::binary);
  if (!in) return added("", "file \"" + path + "\"", "the file cannot be read");
  // Fragment files are small; anything larger (or endless, as a device) is refused unread.
  std::string text(kMaxFragmentFileSize + 1, '\0');
  // Asks for one byte more than the limit, which tells a file of exactly 16777216 bytes, still
  // accepted, from a larger one.
  in.read(&text[0], static_cast<std::streamsize>(text.size()));
  // A smaller file ends the read early and sets the stream's fail state, which is expected here;
  // gcount() gives the real length.
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxFragmentFileSize) return added("", "file \"" + path + "\"", "the file is too large");
  std::string error;
  std::string name = (library.*add)(text, error);
  return added(name, "file \"" + path + "\"", error);
}

MString addFromBuffer(mimpl::render::FragmentLibrary& library, Add add, const char* buffer) {
  // Set beforehand for a null buffer, where the library is not called and could not supply a
  // reason.
  std::string error = "no text given";
  std::string name = buffer ? (library.*add)(buffer, error) : "";
  return added(name, "text", error);
}
}  // namespace

MFragmentManager::MFragmentManager(mimpl::render::FragmentLibrary& library) : mLibrary(library) {}

// Whether a fragment is hidden from the application's lists makes no difference here.
MString MFragmentManager::addShadeFragmentFromFile(const MString& fileName, bool) {
  return addFromFile(mLibrary, &mimpl::render::FragmentLibrary::addFragment, fileName);
}
MString MFragmentManager::addShadeFragmentFromBuffer(const char* buffer, bool) {
  return addFromBuffer(mLibrary, &mimpl::render::FragmentLibrary::addFragment, buffer);
}
MString MFragmentManager::addFragmentGraphFromFile(const MString& fileName) {
  return addFromFile(mLibrary, &mimpl::render::FragmentLibrary::addGraph, fileName);
}
MString MFragmentManager::addFragmentGraphFromBuffer(const char* buffer) {
  return addFromBuffer(mLibrary, &mimpl::render::FragmentLibrary::addGraph, buffer);
}
bool MFragmentManager::hasFragment(const MString& fragmentName) const {
  return mLibrary.find(fragmentName.asChar()) != nullptr;
}
bool MFragmentManager::removeFragment(const MString& fragmentName) { return mLibrary.remove(fragmentName.asChar()); }

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
