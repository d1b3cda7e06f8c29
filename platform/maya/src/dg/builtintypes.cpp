/*
 * Defines the built-in node types and hands them to the registry. Each type starts in makeType,
 * which gives it a message attribute, then receives its attributes through add, and is moved into
 * the registry once complete. Small builders wrap the make functions of dg/attribute.h for the
 * shapes that recur here: numeric parents with named children, colors, message arrays and link
 * arrays. The file type also records which inputs affect its outputs, which depends on the order
 * in which its attributes are created and added.
 */
#include "dg/builtintypes.h"

#include "image/filetexturenode.h"

#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>

#include <initializer_list>
#include <string>

namespace mimpl {

// These are the long names that addPlacement gives its attributes, in the same order. A change to
// one list needs the same change in the other, and in the fixed size of 16.
const char* const kPlacementAttributes[16] = {"coverage", "translateFrame", "rotateFrame", "mirrorU", "mirrorV",
                                              "stagger", "wrapU", "wrapV", "repeatUV", "offset", "rotateUV",
                                              "noiseUV", "vertexUvOne", "vertexUvTwo", "vertexUvThree",
                                              "vertexCameraOne"};

namespace {

struct ChildSpec {
  const char* longName;
  const char* shortName;
  double defaultValue;
};

AttributePtr scalar(const char* longName, const char* shortName, int type, double defaultValue = 0.0) {
  return makeNumericAttribute(longName, shortName, type, defaultValue);
}

// Starts from a compound and turns its kind to Numeric, so the parent reports a numeric API type
// and a spelling such as float2. Child names are spelled out in full because some do not follow
// from the parent's. Nothing checks that the number of kids fits the type, so k2Float must be
// given two.
AttributePtr numericCompound(const char* longName, const char* shortName, int type, std::initializer_list<ChildSpec> kids) {
  auto a = makeCompoundAttribute(longName, shortName);
  a->kind = AttrKind::Numeric;
  a->numericType = type;
  for (auto& k : kids) addChild(a, scalar(k.longName, k.shortName, numericComponentType(type), k.defaultValue));
  return a;
}

// Changes the attribute in place and returns the same pointer. It reaches the direct children
// only, which is enough for the scalars, colors and float2 parents passed to it here.
AttributePtr readOnly(AttributePtr a) {
  a->writable = false;
  a->storable = false;
  for (auto& c : a->children) {
    c->writable = false;
    c->storable = false;
  }
  return a;
}

// Children take their names from the parent: outColor with short name oc gives outColorR with ocr,
// and likewise for G and B. Their defaults are 0 until a caller replaces them.
AttributePtr color(const char* longName, const char* shortName) {
  std::string l = longName, s = shortName;
  auto a = makeCompoundAttribute(l, s);
  a->kind = AttrKind::Numeric;
  a->numericType = MFnNumericData::k3Float;
  a->usedAsColor = true;
  for (const char* c : {"R", "G", "B"}) {
    // Adding 32 turns an ASCII capital into its small letter: R is 82 and r is 114.
    std::string lower(1, static_cast<char>(c[0] + 32));
    addChild(a, scalar((l + c).c_str(), (s + lower).c_str(), MFnNumericData::kFloat));
  }
  return a;
}

// Marks the whole tree as owned but lists only its top attribute in the type; children are reached
// through their parent. The pointers in tree stay valid after the move, since only the shared
// pointer moves and not the attribute.
void add(NodeType& type, AttributePtr a) {
  std::vector<Attribute*> tree;
  collectTree(a.get(), tree);
  for (Attribute* t : tree) t->owned = true;
  type.attributes.push_back(std::move(a));
}

// The sixteen placement attributes shared by file and place2dTexture nodes; only the short name of
// rotateUV differs between them ("ro" on file, "r" on place2dTexture).
void addPlacement(NodeType& type, const char* rotateUVShortName) {
  // Coverage, both wraps and repeat default to 1; every other placement value starts at 0.
  add(type, numericCompound("coverage", "c", MFnNumericData::k2Float, {{"coverageU", "cu", 1}, {"coverageV", "cv", 1}}));
  add(type, numericCompound("translateFrame", "tf", MFnNumericData::k2Float,
                            {{"translateFrameU", "tfu", 0}, {"translateFrameV", "tfv", 0}}));
  add(type, scalar("rotateFrame", "rf", MFnNumericData::kDouble));
  add(type, scalar("mirrorU", "mu", MFnNumericData::kBoolean));
  add(type, scalar("mirrorV", "mv", MFnNumericData::kBoolean));
  add(type, scalar("stagger", "s", MFnNumericData::kBoolean));
  add(type, scalar("wrapU", "wu", MFnNumericData::kBoolean, 1));
  add(type, scalar("wrapV", "wv", MFnNumericData::kBoolean, 1));
  add(type, numericCompound("repeatUV", "re", MFnNumericData::k2Float, {{"repeatU", "reu", 1}, {"repeatV", "rev", 1}}));
  add(type, numericCompound("offset", "of", MFnNumericData::k2Float, {{"offsetU", "ofu", 0}, {"offsetV", "ofv", 0}}));
  add(type, scalar("rotateUV", rotateUVShortName, MFnNumericData::kDouble));
  add(type, numericCompound("noiseUV", "n", MFnNumericData::k2Float, {{"noiseU", "nu", 0}, {"noiseV", "nv", 0}}));
  add(type, numericCompound("vertexUvOne", "vt1", MFnNumericData::k2Float, {{"vertexUvOneU", "vt1u", 0}, {"vertexUvOneV", "vt1v", 0}}));
  add(type, numericCompound("vertexUvTwo", "vt2", MFnNumericData::k2Float, {{"vertexUvTwoU", "vt2u", 0}, {"vertexUvTwoV", "vt2v", 0}}));
  add(type, numericCompound("vertexUvThree", "vt3", MFnNumericData::k2Float,
                            {{"vertexUvThreeU", "vt3u", 0}, {"vertexUvThreeV", "vt3v", 0}}));
  // The children's short names are c1x, c1y and c1z, without the v of vc1, so they cannot be
  // derived from the parent's.
  add(type, numericCompound("vertexCameraOne", "vc1", MFnNumericData::k3Float,
                            {{"vertexCameraOneX", "c1x", 0}, {"vertexCameraOneY", "c1y", 0}, {"vertexCameraOneZ", "c1z", 0}}));
}

std::unique_ptr<NodeType> makeType(const char* name, unsigned int id, MFn::Type apiType, const char* classification) {
  auto t = std::make_unique<NodeType>();
  t->name = name;
  t->id = id;
  t->apiType = apiType;
  t->classification = classification;
  // Added before anything else, so message is the first attribute of each type built here.
  add(*t, makeMessageAttribute("message", "msg"));
  return t;
}

// A null defaultText leaves the default unset, while an empty one sets it to empty text. For a
// string, defaultOrEmpty gives empty text in both cases.
AttributePtr typed(const char* longName, const char* shortName, int dataType, const char* defaultText = nullptr) {
  auto a = makeTypedAttribute(longName, shortName, dataType);
  if (defaultText) a->defaultValue = Value::ofText(defaultText);
  return a;
}

AttributePtr messageArray(const char* longName, const char* shortName) {
  auto a = makeMessageAttribute(longName, shortName);
  a->array = true;
  return a;
}

// The members and partition of a set (objectSet, shadingEngine).
void addSetMembership(NodeType& type) {
  add(type, messageArray("dagSetMembers", "dsm"));
  add(type, messageArray("dnSetMembers", "dnsm"));
  add(type, makeMessageAttribute("partition", "pa"));
}

// An array of compounds of two message attributes, as the light linker's links.
AttributePtr linkArray(const char* longName, const char* shortName, std::pair<const char*, const char*> first,
                       std::pair<const char*, const char*> second) {
  // The kind stays Compound, unlike in numericCompound, since the two children are messages and
  // have no common numeric type.
  auto a = makeCompoundAttribute(longName, shortName);
  a->array = true;
  addChild(a, makeMessageAttribute(first.first, first.second));
  addChild(a, makeMessageAttribute(second.first, second.second));
  return a;
}

}  // namespace

// Each local pointer is null after its move into the registry, so a type must have all its
// attributes, flags and default nodes set before its add call.
void registerBuiltinNodeTypes(NodeTypeRegistry& registry) {
  // Type ids below 0x80000 are Maya's own range.
  auto file = makeType("file", 0x52544654, MFn::kFileTexture, "texture/2d");
  // Kept in a local so the filename flag can be set; add receives a copy of the shared pointer, so
  // both refer to one attribute.
  auto ftn = typed("fileTextureName", "ftn", MFnData::kString, "");
  ftn->usedAsFilename = true;
  add(*file, ftn);
  add(*file, typed("colorSpace", "cs", MFnData::kString, "sRGB"));
  add(*file, scalar("alphaIsLuminance", "ail", MFnNumericData::kBoolean));
  add(*file, scalar("alphaOffset", "ao", MFnNumericData::kFloat));
  add(*file, scalar("ignoreColorSpaceFileRules", "ifr", MFnNumericData::kBoolean));
  add(*file, numericCompound("uvCoord", "uv", MFnNumericData::k2Float, {{"uCoord", "u", 0}, {"vCoord", "v", 0}}));
  add(*file, numericCompound("uvFilterSize", "fs", MFnNumericData::k2Float,
                             {{"uvFilterSizeX", "fsx", 0}, {"uvFilterSizeY", "fsy", 0}}));
  addPlacement(*file, "ro");
  auto defaultColor = color("defaultColor", "dc");
  // The default goes on each channel because the parent color has no value of its own. The
  // parent's defaultOrEmpty stays empty.
  for (auto& c : defaultColor->children) c->defaultValue = Value::ofNumber(0.5);
  add(*file, defaultColor);
  // Both outputs are created before the loop, which needs their addresses, but added only after
  // it. Added earlier, they would be among the attributes the loop visits and would be recorded as
  // affecting themselves.
  auto outColor = readOnly(color("outColor", "oc"));
  auto outAlpha = readOnly(scalar("outAlpha", "oa", MFnNumericData::kFloat));
  // Every input of the texture (name, uv, placement, alpha settings) affects both outputs.
  for (auto& input : file->attributes) {
    // Skips the message attribute from makeType, which carries no value that an output could
    // depend on.
    if (input->kind == AttrKind::Message) continue;
    // Links are recorded between top-level attributes only: uvCoord affects outColor, but uCoord
    // and outColorR get no entry. The raw pointers stay valid because the same type owns the
    // outputs once they are added below.
    input->affects.push_back(outColor.get());
    input->affects.push_back(outAlpha.get());
  }
  outColor->affected = true;
  outAlpha->affected = true;
  add(*file, outColor);
  add(*file, outAlpha);
  // The only type here that sets a creator; it makes a new FileTextureNode on each call.
  file->builtinCreator = [] { return new FileTextureNode(); };
  registry.add(std::move(file));

  auto place = makeType("place2dTexture", 0x52504c32, MFn::kPlace2dTexture, "utility/general/placement");
  addPlacement(*place, "r");
  // readOnly also covers outU and outV, so neither the pair nor a single component can be written
  // or stored.
  add(*place, readOnly(numericCompound("outUV", "o", MFnNumericData::k2Float, {{"outU", "ou", 0}, {"outV", "ov", 0}})));
  add(*place, readOnly(numericCompound("outUvFilterSize", "ofs", MFnNumericData::k2Float,
                                       {{"outUvFilterSizeX", "ofsx", 0}, {"outUvFilterSizeY", "ofsy", 0}})));
  registry.add(std::move(place));

  // A material and the set that assigns it, with the attributes scenes connect (no shading here).
  auto lambert = makeType("lambert", 0x524c414d, MFn::kLambert, "shader/surface");
  auto lambertColor = color("color", "c");
  for (auto& c : lambertColor->children) c->defaultValue = Value::ofNumber(0.5);
  add(*lambert, lambertColor);
  add(*lambert, color("transparency", "it"));
  add(*lambert, color("ambientColor", "ambc"));
  add(*lambert, color("incandescence", "ic"));
  // Short names repeat across types, as dc is defaultColor on file and diffuse here. The default
  // 0.8 passes through storeAs and is kept as the nearest float, about 0.800000012.
  add(*lambert, scalar("diffuse", "dc", MFnNumericData::kFloat, 0.8));
  add(*lambert, readOnly(color("outColor", "oc")));
  add(*lambert, readOnly(color("outTransparency", "ot")));
  registry.add(std::move(lambert));

  auto shadingEngine = makeType("shadingEngine", 0x53484144, MFn::kShadingEngine, "");
  shadingEngine->defaultNodes = {"initialShadingGroup"};
  addSetMembership(*shadingEngine);
  // Built with color like lambert's outColor, so the two ends of that connection have the same
  // type and the same three channels. displacementShader is a single float, as file's outAlpha is.
  add(*shadingEngine, color("surfaceShader", "ss"));
  add(*shadingEngine, color("volumeShader", "vs"));
  add(*shadingEngine, scalar("displacementShader", "ds", MFnNumericData::kFloat));
  registry.add(std::move(shadingEngine));

  // The sets, partition and light linker every scene has, with the plugs scenes connect.
  auto objectSet = makeType("objectSet", 0x4f425354, MFn::kSet, "");
  objectSet->defaultNodes = {"defaultLightSet"};
  addSetMembership(*objectSet);
  registry.add(std::move(objectSet));

  auto partition = makeType("partition", 0x50525449, MFn::kPartition, "");
  partition->defaultNodes = {"renderPartition"};
  add(*partition, messageArray("sets", "st"));
  registry.add(std::move(partition));

  auto lightLinker = makeType("lightLinker", 0x4c544c4b, MFn::kLightLink, "");
  // Sets a flag for the whole type, where the set and partition types above list default nodes by
  // name.
  lightLinker->defaultNodeType = true;
  // Each element of link pairs one light with one object; shadowLink repeats the shape under its
  // own names, so the two arrays do not clash within the type.
  add(*lightLinker, linkArray("link", "lnk", {"light", "llnk"}, {"object", "olnk"}));
  add(*lightLinker, linkArray("shadowLink", "slnk", {"shadowLight", "sllk"}, {"shadowObject", "solk"}));
  registry.add(std::move(lightLinker));

  auto textures = makeType("defaultTextureList", 0x4454584c, MFn::kDependencyNode, "");
  textures->defaultNodeType = true;
  add(*textures, messageArray("textures", "tx"));
  registry.add(std::move(textures));

  auto utilities = makeType("defaultRenderUtilityList", 0x4452554c, MFn::kDependencyNode, "");
  utilities->defaultNodeType = true;
  add(*utilities, messageArray("utilities", "u"));
  registry.add(std::move(utilities));
}

}  // namespace mimpl
