/*
 * Supplies the defaults of a file translator, which neither reads nor writes and recognizes no
 * file as its own. A subclass overrides the pair for each direction it supports, such as reader()
 * with haveReadMethod().
 */
#include "system/session.h"

#include <maya/MPxFileTranslator.h>

OPENMAYA_NAMESPACE_OPEN

MPxFileTranslator::MPxFileTranslator() = default;
MPxFileTranslator::~MPxFileTranslator() = default;
MStatus MPxFileTranslator::reader(const MFileObject&, const MString&, FileAccessMode) { return MStatus::kNotImplemented; }
MStatus MPxFileTranslator::writer(const MFileObject&, const MString&, FileAccessMode) { return MStatus::kNotImplemented; }
bool MPxFileTranslator::haveReadMethod() const { return false; }
bool MPxFileTranslator::haveWriteMethod() const { return false; }
bool MPxFileTranslator::haveNamespaceSupport() const { return false; }
bool MPxFileTranslator::haveReferenceMethod() const { return false; }
bool MPxFileTranslator::allowMultipleFileOptimization() const { return false; }
MString MPxFileTranslator::defaultExtension() const { return MString(); }
MString MPxFileTranslator::filter() const { return "*.*"; }
bool MPxFileTranslator::canBeOpened() const { return true; }
// Claims no file, so a subclass that wants files identified must override this.
MPxFileTranslator::MFileKind MPxFileTranslator::identifyFile(const MFileObject&, const char*, short) const {
  return kNotMyFileType;
}
// The mode is session state and not a member of the translator, so translator objects see the same
// value.
MPxFileTranslator::FileAccessMode MPxFileTranslator::fileAccessMode() {
  return mimpl::Session::get().translators.currentMode;
}

OPENMAYA_NAMESPACE_CLOSE
