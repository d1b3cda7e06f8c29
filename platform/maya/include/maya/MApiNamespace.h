#pragma once
// Every API class lives in a versioned namespace that is inlined into Autodesk::Maya and brought into
// the global scope, so user code names classes as ::MString while a stray global forward declaration
// ("class MString;") clashes exactly as it would against the real devkit.

#define OPENMAYA_NAMESPACE OpenMaya20180000
#define OPENMAYA_NAMESPACE_OPEN \
  namespace Autodesk {          \
  namespace Maya {              \
  inline namespace OpenMaya20180000 {
#define OPENMAYA_NAMESPACE_CLOSE \
  }                              \
  }                              \
  }
#define OPENMAYA_MAJOR_NAMESPACE_OPEN OPENMAYA_NAMESPACE_OPEN
#define OPENMAYA_MAJOR_NAMESPACE_CLOSE OPENMAYA_NAMESPACE_CLOSE

OPENMAYA_NAMESPACE_OPEN
class MAnimControl;
class MAnimUtil;
class MArgDatabase;
class MArgList;
class MArgParser;
class MCallbackIdArray;
class MDataBlock;
class MDataHandle;
class MDGMessage;
class MDGModifier;
class MDoubleArray;
class MEventMessage;
class MExternalContentInfoTable;
class MExternalContentLocationTable;
class MFileObject;
class MFn;
class MFnAnimCurve;
class MFnAttribute;
class MFnBase;
class MFnCompoundAttribute;
class MFnData;
class MFnDependencyNode;
class MFnNumericAttribute;
class MFnNumericData;
class MFnPlugin;
class MFnStringArrayData;
class MFnStringData;
class MFnTypedAttribute;
class MGlobal;
class MIntArray;
class MItDependencyNodes;
class MItSelectionList;
class MMessage;
class MNodeMessage;
class MObject;
class MObjectArray;
class MPlug;
class MPlugArray;
class MPxCommand;
class MPxNode;
class MSceneMessage;
class MSelectionList;
class MStatus;
class MString;
class MStringArray;
class MSyntax;
class MTime;
class MTypeId;
namespace MHWRender {
class MRenderer;
class MTextureManager;
}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE

using namespace Autodesk::Maya;
