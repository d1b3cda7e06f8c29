// Linking pushed assemblies: renaming, selection and pruning, formats, created outputs, cache mapping
// and misuse of the interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "fixtures.h"
#include "linkerfixture.h"
#include "mvn/asm/optable.h"

namespace {

using namespace mvn::asm_;
using mvn::linker::testing::Linker;
namespace fixtures = mvn::asm_::fixtures;

// Returns a pointer into the given binary, valid as long as that binary lives, or null when no
// output has the uid.
const BinaryOutput* outputByUid(const Binary& binary, uint32_t uid) {
  for (const BinaryOutput& output : binary.outputs)
    if (output.uid == uid) return &output;
  return nullptr;
}

// A node stores its operation as an index into the operation table. at() throws for a node number
// out of range, where plain indexing would read past the end.
std::string opOf(const Binary& binary, uint32_t node) { return opTable()[binary.nodes.at(node).op].name; }

TEST(Link, TwoPushesOfOnePackageRenameAndReportEveryCollision) {
  Linker linker;
  // The second argument is the tag of the push. It comes back as the graphUid of the inputs and
  // outputs that the push brought in.
  ASSERT_EQ(linker.push(fixtures::sampleAssembly(), 0x80000001u), 0);
  EXPECT_TRUE(linker.collisions.empty());
  ASSERT_EQ(linker.push(fixtures::sampleAssembly(), 0x80000002u), 0);

  // Four inputs and three outputs collided; each got a fresh uid.
  ASSERT_EQ(linker.collisions.size(), 7u);
  // Holds the new uids of inputs and outputs together, so a uid given to one of each would be
  // noticed as well.
  std::set<unsigned> fresh;
  std::map<unsigned, unsigned> renamedInputs, renamedOutputs;
  for (const auto& c : linker.collisions) {
    EXPECT_NE(c.newUid, 0u);
    EXPECT_NE(c.newUid, c.previousUid);
    EXPECT_TRUE(fresh.insert(c.newUid).second);
    (c.type == MorvaneLinkerUIDCollision_Input ? renamedInputs : renamedOutputs)[c.previousUid] = c.newUid;
  }
  // The sample has inputs 101 to 104 and outputs 110 to 112. Seven distinct entries in two maps
  // show that no uid was reported twice.
  EXPECT_EQ(renamedInputs.size(), 4u);
  EXPECT_EQ(renamedOutputs.size(), 3u);
  EXPECT_TRUE(renamedInputs.count(101) && renamedInputs.count(104));
  EXPECT_TRUE(renamedOutputs.count(110) && renamedOutputs.count(112));

  // Both copies of every output can be selected, by their own uids.
  for (unsigned uid : {110u, 111u, 112u}) {
    EXPECT_EQ(linker.select(uid), 0);
    EXPECT_EQ(linker.select(renamedOutputs[uid]), 0);
  }
  const Binary binary = linker.link();
  // Inputs keep push order: 0 to 3 are the first copy's and 4 to 7 the second's, so index 5 is the
  // second copy of index 1.
  ASSERT_EQ(binary.inputs.size(), 8u);
  std::set<uint32_t> uids;
  for (const BinaryInput& input : binary.inputs) EXPECT_TRUE(uids.insert(input.uid).second);
  EXPECT_EQ(binary.inputs[1].uid, 102u);
  EXPECT_EQ(binary.inputs[1].graphUid, 0x80000001u);
  EXPECT_EQ(binary.inputs[5].uid, renamedInputs[102]);
  EXPECT_EQ(binary.inputs[5].graphUid, 0x80000002u);
  ASSERT_EQ(binary.outputs.size(), 6u);
  // Five nodes per copy: four for the base colour, one of which also serves the height, and one
  // more for the value output.
  EXPECT_EQ(binary.nodes.size(), 10u);
  // The second copy's base colour reads the second copy's tint.
  const BinaryOutput* second = outputByUid(binary, renamedOutputs[110]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->graphUid, 0x80000002u);
  // References inside a binary are indices into its own tables. The path runs from the output to
  // its node, from there through the first image input to the uniform node, and through that
  // node's first parameter to an entry of the input table.
  const BinaryNode& blend = binary.nodes[second->node];
  const BinaryNode& uniform = binary.nodes[blend.imageInputs[0]];
  EXPECT_EQ(binary.inputs[uniform.params[0].input].uid, renamedInputs[102]);
  EXPECT_EQ(binary.inputs[second->sizeInput].uid, renamedInputs[101]);
}

TEST(Link, PackageWideInputIsOneInputOfTheLink) {
  Assembly assembly = fixtures::sampleAssembly();
  Graph second = fixtures::sampleGraph(200, "pkg://second");
  // Both graphs now declare an input with uid 103. The node below must be bound to it too, as it
  // would otherwise refer to an input its graph no longer has.
  second.inputs[2] = assembly.graphs[0].inputs[2];  // "scale", uid 103, shared
  second.nodes[1].params[0] = fixtures::bind(103);
  assembly.graphs.push_back(second);
  Linker linker;
  ASSERT_EQ(linker.push(assembly, 1), 0);
  // A uid repeated within one push means one shared input and is not reported, whereas the same
  // uid from a second push is renamed.
  EXPECT_TRUE(linker.collisions.empty());
  ASSERT_EQ(linker.select(111), 0);
  ASSERT_EQ(linker.select(211), 0);
  const Binary binary = linker.link();
  // Four inputs from each graph, less the shared one counted once: 4 + 4 - 1 = 7.
  EXPECT_EQ(binary.inputs.size(), 7u);
  ASSERT_EQ(binary.nodes.size(), 2u);
  // Each height output needs just its own perlin node. Equal indices show that both nodes read the
  // same entry of the input table.
  EXPECT_EQ(binary.nodes[0].params[0].input, binary.nodes[1].params[0].input);
}

// Pruning drops nodes that no selected output needs, but inputs stay even when nothing reads them.
TEST(Link, SelectionKeepsEveryInputAndPrunesNodes) {
  Linker linker;
  ASSERT_EQ(linker.push(fixtures::sampleAssembly(), 1), 0);
  ASSERT_EQ(linker.select(111), 0);  // height: the perlin node only
  Binary binary = linker.link();
  EXPECT_EQ(binary.inputs.size(), 4u);
  ASSERT_EQ(binary.nodes.size(), 1u);
  EXPECT_EQ(opOf(binary, 0), "perlin");
  EXPECT_EQ(binary.inputs[binary.nodes[0].params[0].input].identifier, "scale");
  ASSERT_EQ(binary.outputs.size(), 1u);
  EXPECT_EQ(binary.outputs[0].uid, 111u);
  EXPECT_EQ(binary.outputs[0].node, 0u);
  EXPECT_EQ(binary.outputs[0].format, PixelFormat::L16);
  EXPECT_EQ(binary.outputs[0].sizeInput, 0u);

  // The base colour needs all four image nodes, renumbered in their original order.
  ASSERT_EQ(linker.select(110), 0);
  // Links the same handle a second time without a new push. The selection adds up, so 111 is still
  // among the outputs next to 110.
  binary = linker.link();
  ASSERT_EQ(binary.nodes.size(), 4u);
  EXPECT_EQ(opOf(binary, 0), "uniform");
  EXPECT_EQ(opOf(binary, 3), "blend");
  // The blend comes last and reads nodes 0, 1 and 2, so a node's image inputs stand before the
  // node itself.
  EXPECT_EQ(binary.nodes[3].imageInputs, (std::vector<uint32_t>{0, 1, 2}));
  // With the base colour linked too, the perlin node has moved from number 0 to number 1, and the
  // height output has to follow it.
  EXPECT_EQ(outputByUid(binary, 111)->node, 1u);

  // Selection of unknown uids and other modes fail; mode 2 starts over.
  EXPECT_NE(linker.select(999), 0);
  EXPECT_NE(morvaneLinkerHandleSelectOutputs(linker.handle(), 0, 110), 0);
  EXPECT_NE(morvaneLinkerHandleSelectOutputs(linker.handle(), 3, 110), 0);
  // Clearing drops the pushed assemblies along with the selection, which is why 110 is unknown
  // afterwards and a link has nothing to work on.
  ASSERT_EQ(linker.clear(), 0);
  EXPECT_NE(linker.select(110), 0);
  const void* data = nullptr;
  size_t size = 0;
  EXPECT_NE(morvaneLinkerHandleLink(linker.handle(), &data, &size), 0);
  // A new push after the clear starts without collisions.
  ASSERT_EQ(linker.push(fixtures::sampleAssembly(), 1), 0);
  EXPECT_TRUE(linker.collisions.empty());
  // A link with something pushed but nothing selected succeeds and delivers no outputs.
  EXPECT_TRUE(linker.link().outputs.empty());
}

TEST(Link, OutputFormatOverride) {
  Linker linker;
  ASSERT_EQ(linker.push(fixtures::sampleAssembly(), 1), 0);
  ASSERT_EQ(linker.select(110), 0);
  // Format and mipmap count are set together for one output uid.
  EXPECT_EQ(morvaneLinkerHandleSetOutputFormat(linker.handle(), 110, PixelFormat::RGBA16F, 1), 0);
  // Compressed codes are accepted; an unselected pushed output may be given a format too.
  EXPECT_EQ(morvaneLinkerHandleSetOutputFormat(linker.handle(), 111, 0x11, 0), 0);
  EXPECT_NE(morvaneLinkerHandleSetOutputFormat(linker.handle(), 110, 2, 0), 0);      // no format
  EXPECT_NE(morvaneLinkerHandleSetOutputFormat(linker.handle(), 110, 0, 99), 0);     // mipmaps
  EXPECT_NE(morvaneLinkerHandleSetOutputFormat(linker.handle(), 112, 0, 0), 0);      // a value output
  EXPECT_NE(morvaneLinkerHandleSetOutputFormat(linker.handle(), 4242, 0, 0), 0);     // unknown
  ASSERT_EQ(linker.select(111), 0);
  const Binary binary = linker.link();
  // The refused calls for this output in between have left the first setting in place.
  EXPECT_EQ(outputByUid(binary, 110)->format, PixelFormat::RGBA16F);
  EXPECT_EQ(outputByUid(binary, 110)->mipmaps, 1u);
  // This format was set before the output was selected, and selecting it did not reset it.
  EXPECT_EQ(outputByUid(binary, 111)->format, 0x11u);
}

// A valid record that the tests change one step at a time. All ones in width and height ask for no
// override, and channel c reads channel c over the range 0 to 1. The braces zero the remaining
// fields, so there is no flip and no remapping.
MorvaneLinkerOutputCreateRecord identityRecord(uint32_t source) {
  MorvaneLinkerOutputCreateRecord record{};
  record.pixelFormat = PixelFormat::RGBA8;
  record.width = record.height = 0xFFFFFFFFu;
  record.outputUid = source;
  for (uint32_t c = 0; c < 4; ++c) record.channels[c] = {0xFFFFFFFFu, c, 0.f, 1.f};
  return record;
}

TEST(Link, CreatedOutputsDeriveFormatSizeFlipAndChannels) {
  Linker linker;
  ASSERT_EQ(linker.push(fixtures::sampleAssembly(), 1), 0);

  MorvaneLinkerOutputCreateRecord record = identityRecord(110);
  record.pixelFormat = PixelFormat::RGBA16;
  record.mipmapCount = 3;
  record.flipMode = 1;
  record.width = 512;
  // The channel entries take effect through this flag; without it the created output is a plain
  // copy.
  record.channelsRemapped = 1;
  record.channels[0] = {111, 0, 0.f, 1.f};      // red from the height
  record.channels[1] = {110, 1, 0.25f, 0.5f};   // green from the base colour, levelled
  record.channels[2] = {0, 0, 0.f, 1.f};        // blue: none
  record.channels[3] = {110, 3, 0.f, 1.f};
  record.levelsChanged = 1;
  // The variable goes both ways: it enters as the source's uid and, on success, leaves with the
  // uid of the new output.
  unsigned uid = 110;
  ASSERT_EQ(morvaneLinkerHandleCreateOutputEx(linker.handle(), &uid, &record), 0);
  EXPECT_NE(uid, 110u);
  EXPECT_NE(uid, 0u);
  // An unremapped copy of the created output, with a height override only.
  MorvaneLinkerOutputCreateRecord plain = identityRecord(uid);
  // The source here is itself a created output, so created outputs can be chained.
  plain.height = 64;
  unsigned plainUid = uid;
  ASSERT_EQ(morvaneLinkerHandleCreateOutputEx(linker.handle(), &plainUid, &plain), 0);
  EXPECT_NE(plainUid, uid);

  const Binary binary = linker.link();
  // Neither source was selected, but the remapped output reads both: they are delivered too.
  ASSERT_EQ(binary.outputs.size(), 4u);
  // Four outputs are the two created ones plus 110 and 111. The created ones were not selected
  // either: creating an output is enough to have it linked.
  const BinaryOutput* created = outputByUid(binary, uid);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->identifier, "basecolor");
  EXPECT_EQ(created->format, PixelFormat::RGBA16);
  EXPECT_EQ(created->mipmaps, 3u);
  EXPECT_EQ(created->flip, 1u);
  EXPECT_EQ(created->widthOverride, 512u);
  // The record left the height at all ones, which the binary expresses as an override of 0.
  EXPECT_EQ(created->heightOverride, 0u);
  // A created output adds no node of its own but points to the node of its source.
  EXPECT_EQ(opOf(binary, created->node), "blend");
  ASSERT_TRUE(created->remapped);
  // A channel names its source by index into the binary's outputs, so each source has to be
  // delivered along with the remapped output.
  EXPECT_EQ(binary.outputs[created->channels[0].output].uid, 111u);
  EXPECT_EQ(binary.outputs[created->channels[1].output].uid, 110u);
  EXPECT_EQ(created->channels[1].channel, 1u);
  EXPECT_FLOAT_EQ(created->channels[1].rangeLow, 0.25f);
  EXPECT_FLOAT_EQ(created->channels[1].rangeHigh, 0.5f);
  EXPECT_EQ(created->channels[2].output, ChannelSource::None);
  const BinaryOutput* copy = outputByUid(binary, plainUid);
  ASSERT_NE(copy, nullptr);
  // The copy takes neither the remapping nor the RGBA16 format from its source; its format is the
  // one in its own record.
  EXPECT_FALSE(copy->remapped);
  EXPECT_EQ(copy->heightOverride, 64u);
  EXPECT_EQ(copy->format, PixelFormat::RGBA8);

  // Records that name nothing or ask for the impossible are refused and leave the uid alone.
  const struct {
    const char* name;
    // Each function spoils an otherwise valid record, so a refusal can be put down to the case's
    // name. Lambdas without captures convert to this plain function pointer.
    void (*damage)(MorvaneLinkerOutputCreateRecord&);
  } bad[] = {
      {"unknown source", [](MorvaneLinkerOutputCreateRecord& r) { r.outputUid = 4242; }},
      {"value source", [](MorvaneLinkerOutputCreateRecord& r) { r.outputUid = 112; }},
      {"no format", [](MorvaneLinkerOutputCreateRecord& r) { r.pixelFormat = 3; }},
      {"flip", [](MorvaneLinkerOutputCreateRecord& r) { r.flipMode = 4; }},
      {"remap flag", [](MorvaneLinkerOutputCreateRecord& r) { r.channelsRemapped = 2; }},
      {"unknown channel source",
       [](MorvaneLinkerOutputCreateRecord& r) {
         r.channelsRemapped = 1;
         r.channels[1].outputUid = 4242;
       }},
      {"source channel",
       [](MorvaneLinkerOutputCreateRecord& r) {
         r.channelsRemapped = 1;
         // Channels are numbered 0 to 3, so 4 is the first one out of range.
         r.channels[0] = {111, 4, 0.f, 1.f};
       }},
      {"range",
       [](MorvaneLinkerOutputCreateRecord& r) {
         r.channelsRemapped = r.levelsChanged = 1;
         // The float division gives infinity, and a range bound must be finite.
         r.channels[0] = {111, 0, 0.f, 1.f / 0.f};
       }},
  };
  for (const auto& b : bad) {
    MorvaneLinkerOutputCreateRecord r = identityRecord(110);
    b.damage(r);
    unsigned kept = 110;
    EXPECT_NE(morvaneLinkerHandleCreateOutputEx(linker.handle(), &kept, &r), 0) << b.name;
    EXPECT_EQ(kept, 110u) << b.name;
  }
}

// The uid each input and output of one push ends up with: its own unless the push reported a renaming.
std::map<unsigned, unsigned> pushNamed(Linker& linker, const Assembly& assembly, uint32_t tag) {
  // The list gathers collisions over several pushes, so it is emptied first to leave just those of
  // this push.
  linker.collisions.clear();
  EXPECT_EQ(linker.push(assembly, tag), 0);
  std::map<unsigned, unsigned> names;
  for (const Graph& graph : assembly.graphs) {
    // Every uid first stands for itself, and reported renamings then overwrite their entries.
    // Inputs and outputs share the map, which works because the sample uses different uids for
    // them.
    for (const GraphInput& input : graph.inputs) names[input.uid] = input.uid;
    for (const GraphOutput& output : graph.outputs) names[output.uid] = output.uid;
  }
  for (const auto& c : linker.collisions) names[c.previousUid] = c.newUid;
  return names;
}

// Creates a flipped copy of an output and returns its uid. If the call fails, the result is the
// source's own uid, since a refused call leaves the variable alone.
unsigned createFrom(Linker& linker, unsigned source) {
  MorvaneLinkerOutputCreateRecord record = identityRecord(source);
  record.flipMode = 2;
  unsigned uid = source;
  EXPECT_EQ(morvaneLinkerHandleCreateOutputEx(linker.handle(), &uid, &record), 0);
  return uid;
}

TEST(Link, EveryPushTagKeepsItsUidsAcrossLinksAndNoUidChangesHands) {
  const Assembly sample = fixtures::sampleAssembly();
  Linker linker;
  // For each tag, the names its first push ended up with, which later links are compared against.
  std::map<uint32_t, std::map<unsigned, unsigned>> first;
  // Collects the uids handed out over the whole test. An insertion that fails means that a uid has
  // gone to a second owner.
  std::set<unsigned> given;
  for (uint32_t tag : {1u, 2u, 3u}) {
    first[tag] = pushNamed(linker, sample, tag);
    for (const auto& [uid, name] : first[tag]) EXPECT_TRUE(given.insert(name).second) << name;
  }
  const unsigned createdA = createFrom(linker, first[2].at(110));
  const unsigned createdB = createFrom(linker, first[2].at(110));
  // Two identical requests on one source give two outputs, not the same one twice.
  EXPECT_NE(createdA, createdB);
  EXPECT_TRUE(given.insert(createdA).second && given.insert(createdB).second);
  linker.link();

  // Later links in which tags go, come back, arrive in another order or first appear.
  const std::vector<std::vector<uint32_t>> links = {{3, 2}, {4, 2, 1}, {1, 3, 5}, {2}};
  for (const auto& tags : links) {
    // Clearing removes the pushes, but the handle goes on remembering which uids it gave to which
    // tag.
    ASSERT_EQ(linker.clear(), 0);
    for (uint32_t tag : tags) {
      SCOPED_TRACE(tag);
      const auto names = pushNamed(linker, sample, tag);
      if (first.count(tag) != 0) {
        EXPECT_EQ(names, first[tag]);
      } else {
        // A new tag may not take uids that belong to an absent one. In {4, 2, 1} tag 4 is pushed
        // first and nothing in that link holds 110 yet, but 110 already belongs to tag 1, so tag 4
        // must get another uid.
        first[tag] = names;
        for (const auto& [uid, name] : names) EXPECT_TRUE(given.insert(name).second) << name;
      }
    }
    if (std::find(tags.begin(), tags.end(), 2u) != tags.end()) {
      // Created uids come back by source and by order of the calls: the first request yields A
      // again and the second B. Links without tag 2 skip this, as the source is not there.
      EXPECT_EQ(createFrom(linker, first[2].at(110)), createdA);
      EXPECT_EQ(createFrom(linker, first[2].at(110)), createdB);
    }
    const Binary binary = linker.link();
    // Four inputs per push, although no pushed output was selected.
    EXPECT_EQ(binary.inputs.size(), 4 * tags.size());
  }

  // The same tag twice in one link: the second copy cannot share the first one's uids.
  ASSERT_EQ(linker.clear(), 0);
  EXPECT_EQ(pushNamed(linker, sample, 1), first[1]);
  // 110 and the others already went to the first copy, so each name of the second copy has to be
  // new, even though the tag is known.
  for (const auto& [uid, name] : pushNamed(linker, sample, 1)) EXPECT_TRUE(given.insert(name).second) << name;
  const Binary binary = linker.link();
  std::set<uint32_t> uids;
  for (const BinaryInput& input : binary.inputs) EXPECT_TRUE(uids.insert(input.uid).second);
}

TEST(Link, CacheMappingFollowsStructureNotUids) {
  Linker linker;
  ASSERT_EQ(linker.push(fixtures::sampleAssembly(), 1), 0);
  ASSERT_EQ(linker.select(110), 0);
  const Binary first = linker.link();
  const CacheMapping* mapping = linker.cacheMapping();
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->magic, CacheMapping::Magic);
  ASSERT_EQ(mapping->nodeCount, first.nodes.size());
  // Nothing was linked before, so there is no earlier node to point to.
  for (uint32_t k = 0; k < mapping->nodeCount; ++k) EXPECT_EQ(mapping->previousNode[k], CacheMapping::None);

  // Another package pushed first; its nodes do not map, this package's still map onto the first link's.
  Assembly other = fixtures::sampleAssembly();
  // The parameter is changed to 9 so that this perlin node differs in structure from the sample's.
  other.graphs[0].nodes[1].params[1] = fixtures::constant(Value::ints(IOType::Int, 9));  // perlin octaves
  ASSERT_EQ(linker.clear(), 0);
  ASSERT_EQ(linker.push(other, 2), 0);
  ASSERT_EQ(linker.push(fixtures::sampleAssembly(), 1), 0);
  // The other package came first in this link, yet it is the one renamed: the uids belong to tag 1
  // from the earlier link.
  ASSERT_FALSE(linker.collisions.empty());
  unsigned renamedBaseColor = 0;
  for (const auto& c : linker.collisions)
    if (c.type == MorvaneLinkerUIDCollision_Output && c.previousUid == 110) renamedBaseColor = c.newUid;
  ASSERT_EQ(linker.select(renamedBaseColor), 0);  // the other package's base colour
  ASSERT_EQ(linker.select(110), 0);               // this package's keeps its uid
  const Binary second = linker.link();
  // The mapping describes the latest link, so it has to be fetched again after each one.
  mapping = linker.cacheMapping();
  ASSERT_EQ(mapping->nodeCount, 8u);
  // Nodes 0-3 belong to the other package: each reads inputs of another push or nodes that do, so none
  // maps; nodes 4-7 are the first link's nodes 0-3.
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(mapping->previousNode[k], CacheMapping::None) << k;
  // This package now stands behind four foreign nodes, so its node 4 was node 0 before and its
  // node 7 was node 3.
  for (uint32_t k = 4; k < 8; ++k) EXPECT_EQ(mapping->previousNode[k], k - 4) << k;

  // A changed constant upstream unmaps the node and everything downstream of it.
  ASSERT_EQ(linker.clear(), 0);
  Assembly changed = fixtures::sampleAssembly();
  changed.graphs[0].nodes[1].params[1] = fixtures::constant(Value::ints(IOType::Int, 9));
  ASSERT_EQ(linker.push(changed, 1), 0);
  ASSERT_EQ(linker.select(110), 0);
  // Compared with the second link and not the first, where this package held nodes 4 to 7. That is
  // why the uniform maps to 4 and the image to 6.
  const Binary third = linker.link();
  mapping = linker.cacheMapping();
  ASSERT_EQ(mapping->nodeCount, 4u);
  EXPECT_EQ(mapping->previousNode[0], 4u);                  // uniform <- tint of push 1
  EXPECT_EQ(mapping->previousNode[1], CacheMapping::None);  // perlin with other octaves
  EXPECT_EQ(mapping->previousNode[2], 6u);                  // image <- photo of push 1
  EXPECT_EQ(mapping->previousNode[3], CacheMapping::None);  // blend reads the changed perlin
  // Asking again gives the same mapping; a flag, or a mapping this handle never gave, is refused.
  void* again = nullptr;
  EXPECT_EQ(morvaneLinkerHandleGetCacheMapping(linker.handle(), &again, 0, const_cast<CacheMapping*>(mapping)), 0);
  EXPECT_EQ(again, mapping);
  // Its contents are never set, and they need not be: the handle must refuse it for not being its
  // own.
  CacheMapping foreign;
  EXPECT_NE(morvaneLinkerHandleGetCacheMapping(linker.handle(), &again, 0, &foreign), 0);
  EXPECT_NE(morvaneLinkerHandleGetCacheMapping(linker.handle(), &again, 1, nullptr), 0);
}

TEST(LinkerInterface, MisuseFailsCleanly) {
  MorvaneLinkerContext* context = nullptr;
  // The refused version must leave the pointer null, so that a caller is not handed a context it
  // did not get.
  EXPECT_NE(morvaneLinkerContextInit(&context, 0x10001, 0), 0);
  EXPECT_EQ(context, nullptr);
  EXPECT_NE(morvaneLinkerContextInit(nullptr, 0x10002, 0), 0);
  ASSERT_EQ(morvaneLinkerContextInit(&context, 0x10002, 3), 0);
  EXPECT_NE(morvaneLinkerContextSetOption(context, 1, 0), 0);
  EXPECT_NE(morvaneLinkerContextSetCallback(context, 1, nullptr), 0);
  EXPECT_NE(morvaneLinkerContextSetCallback(nullptr, 2, nullptr), 0);
  EXPECT_NE(morvaneLinkerHandleInit(nullptr, context), 0);
  MorvaneLinkerHandle* handle = nullptr;
  EXPECT_NE(morvaneLinkerHandleInit(&handle, nullptr), 0);
  ASSERT_EQ(morvaneLinkerHandleInit(&handle, context), 0);

  // Starts as a non-null value, its own address, so that the null below proves that the call wrote
  // to it.
  void* user = &user;
  EXPECT_EQ(morvaneLinkerHandleGetUserData(handle, &user), 0);
  EXPECT_EQ(user, nullptr);
  EXPECT_NE(morvaneLinkerHandleGetUserData(handle, nullptr), 0);
  EXPECT_NE(morvaneLinkerHandleSetUserData(nullptr, nullptr), 0);

  const std::string bytes = encodeAssembly(fixtures::sampleAssembly());
  MorvaneLinkerAssemblyRecord record{0, 0, bytes.data(), bytes.size(), 1, 0};
  record.kind = 1;
  EXPECT_NE(morvaneLinkerHandlePushAssemblyEx(handle, &record), 0);
  record.kind = 0;
  // One byte short of the encoded assembly, so the push must notice that the data ends too early.
  record.size = bytes.size() - 1;
  EXPECT_NE(morvaneLinkerHandlePushAssemblyEx(handle, &record), 0);
  record.data = nullptr;
  EXPECT_NE(morvaneLinkerHandlePushAssemblyEx(handle, &record), 0);
  EXPECT_NE(morvaneLinkerHandlePushAssemblyEx(handle, nullptr), 0);

  const void* data = nullptr;
  size_t size = 0;
  EXPECT_NE(morvaneLinkerHandleLink(handle, &data, &size), 0);  // nothing pushed
  void* mapping = nullptr;
  EXPECT_NE(morvaneLinkerHandleGetCacheMapping(handle, &mapping, 0, nullptr), 0);  // nothing linked
  // The record is repaired and pushed to the same handle, which shows that the refused pushes
  // before it left nothing behind.
  record.data = bytes.data();
  record.size = bytes.size();
  ASSERT_EQ(morvaneLinkerHandlePushAssemblyEx(handle, &record), 0);  // no collision callback set: fine
  EXPECT_NE(morvaneLinkerHandleLink(handle, nullptr, &size), 0);
  EXPECT_NE(morvaneLinkerHandleLink(handle, &data, nullptr), 0);
  unsigned uid = 110;
  EXPECT_NE(morvaneLinkerHandleCreateOutputEx(handle, &uid, nullptr), 0);
  EXPECT_NE(morvaneLinkerHandleCreateOutputEx(handle, nullptr, nullptr), 0);
  EXPECT_NE(morvaneLinkerHandleSelectOutputs(nullptr, 1, 110), 0);
  EXPECT_NE(morvaneLinkerHandleSetOutputFormat(nullptr, 110, 0, 0), 0);
  EXPECT_NE(morvaneLinkerGetCurrentVersion(nullptr), 0);

  // The context may go first: the handle keeps what it needs.
  EXPECT_EQ(morvaneLinkerContextRelease(context), 0);
  // Also shows that the failed link, selection and creation calls above have not spoiled the
  // pushed assembly.
  EXPECT_EQ(morvaneLinkerHandleLink(handle, &data, &size), 0);
  EXPECT_EQ(morvaneLinkerHandleRelease(handle), 0);
  EXPECT_NE(morvaneLinkerHandleRelease(nullptr), 0);
  EXPECT_NE(morvaneLinkerContextRelease(nullptr), 0);
}

TEST(LinkerInterface, ReportsVersion) {
  MorvaneLinkerVersion version;
  // A field that the call leaves untouched would read as 0xABABABAB, so the zeros expected below
  // prove that it was written.
  std::memset(&version, 0xAB, sizeof version);
  ASSERT_EQ(morvaneLinkerGetCurrentVersion(&version), 0);
  // Read as 32-bit words, so that index 8 lies at byte 8 * 4 = 32.
  const auto* bytes = reinterpret_cast<const uint32_t*>(&version);
  EXPECT_EQ(bytes[0], 1u);
  EXPECT_EQ(bytes[1], 0u);
  EXPECT_EQ(bytes[2], 0u);
  EXPECT_NE(bytes[8], 0u);  // build hash at byte 32
  EXPECT_EQ(bytes[9], 0u);
  // These sizes are part of the binary interface. Checking them at compile time stops a changed
  // field or padding from shifting the layout that callers were built with.
  static_assert(sizeof(MorvaneLinkerVersion) == 64, "version record is 64 bytes");
  static_assert(sizeof(MorvaneLinkerAssemblyRecord) == 32, "assembly record is 32 bytes");
  static_assert(sizeof(MorvaneLinkerOutputCreateRecord) == 96, "output creation record is 96 bytes");
}

}  // namespace
