// Relinking with several instances of one package: instances come and go in every order, and each one
// renders its own input values, exactly as it does when it is rendered alone. Every relink renames the
// uids that collide, so values or results carried from one binary to the next by uid must still belong
// to the same instance.
#include "renderertestsupport.h"

#include "mvn/asm/types.h"

#include <algorithm>
#include <memory>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace RendererTest;

namespace {

// The values an instance is given. The default instance keeps the description's values.
struct Values {
  float amount = 0.5f;
  float gain = 1.0f;
  std::string motif = "abc";
  bool operator<(const Values& other) const {
    return std::tie(amount, gain, motif) < std::tie(other.amount, other.gain, other.motif);
  }
};

// What an instance renders: the numeric output and the bytes of its image outputs.
struct Rendered {
  float sum = 0.0f;
  std::map<std::string, std::string> images;
};

void apply(GraphInstance& instance, const Values& values) {
  setFloat(instance, "amount", values.amount);
  setFloat(instance, "gain", values.gain);
  static_cast<InputInstanceString&>(input(instance, "motif")).setValue(values.motif.c_str());
  setOutputSize(instance, 3);
}

Rendered grabRendered(GraphInstance& instance) {
  Rendered rendered;
  for (const auto& out : instance.getOutputs()) {
    Grabbed grabbed = grabAll(*out);
    EXPECT_NE(grabbed.newest, nullptr) << out->mDesc.mIdentifier;
    if (!grabbed.newest) continue;
    if (grabbed.newest->mType != MorvaneIOType_Image) {
      rendered.sum = floatValue(*grabbed.newest);
      continue;
    }
    const MorvaneTexture& texture = castToConcrete(static_cast<const RenderResultImage&>(*grabbed.newest).getTexture());
    const std::size_t size = std::size_t(texture.width) * texture.height * mvn::asm_::bytesPerPixel(texture.format);
    rendered.images[out->mDesc.mIdentifier.c_str()] = std::string(static_cast<const char*>(texture.pixels), size);
  }
  return rendered;
}

void expectSame(const Rendered& actual, const Rendered& expected, const std::string& where) {
  EXPECT_FLOAT_EQ(actual.sum, expected.sum) << where;
  EXPECT_EQ(actual.images.size(), expected.images.size()) << where;
  for (const auto& [identifier, bytes] : expected.images) {
    const auto found = actual.images.find(identifier);
    ASSERT_NE(found, actual.images.end()) << where << ": " << identifier;
    EXPECT_TRUE(found->second == bytes) << where << ": " << identifier << " differs from the instance rendered alone";
  }
}

class RelinkTest : public ::testing::Test {
protected:
  RelinkTest() : engine(engineLibraryPath()), package(loadTestArchive()) {}

  // The instance with these values rendered alone, by a renderer of its own.
  const Rendered& alone(const Values& values) {
    auto found = references.find(values);
    if (found != references.end()) return found->second;
    GraphInstances single;
    createGraphInstances(single, *package);
    apply(*single[0], values);
    {
      Renderer renderer(defaultOptions(), engine.handle());
      renderer.push(*single[0]);
      EXPECT_NE(renderer.run(0, 0), 0u);
      references[values] = grabRendered(*single[0]);
    }
    return references[values];
  }

  struct Live {
    std::shared_ptr<GraphInstance> instance;
    Values values;
  };

  // Renders every output of every live instance and compares each with the instance rendered alone.
  void renderAndCheck(Renderer& renderer, const std::vector<Live>& live, const std::string& where) {
    for (const Live& entry : live) {
      for (const auto& out : entry.instance->getOutputs()) out->markDirty();
      renderer.push(*entry.instance);
    }
    ASSERT_NE(renderer.run(0, 0), 0u) << where;
    for (std::size_t k = 0; k < live.size(); ++k)
      expectSame(grabRendered(*live[k].instance), alone(live[k].values), where + ", instance " + std::to_string(k));
  }

  Library engine;
  PackagePtr package;
  std::map<Values, Rendered> references;
};

TEST_F(RelinkTest, EveryInstanceRendersItsOwnValuesWhateverComesAndGoes) {
  const std::vector<Values> edited = {{1.0f, 0.25f, "one"}, {2.0f, 1.75f, "two"}, {3.0f, 2.5f, "three"}};
  std::vector<int> addOrder = {0, 1, 2};
  do {
    for (int firstRemoved = 0; firstRemoved < 3; ++firstRemoved)
      for (int secondRemoved = 0; secondRemoved < 2; ++secondRemoved) {
        std::string where = "added";
        for (int k : addOrder) where += " " + std::to_string(k);
        Renderer renderer(defaultOptions(), engine.handle());
        std::vector<Live> live;
        for (int k : addOrder) {
          GraphInstances created;
          createGraphInstances(created, *package);
          apply(*created[0], edited[k]);
          live.push_back(Live{created[0], edited[k]});
          // Each addition relinks with the instances there already are.
          renderAndCheck(renderer, live, where);
        }
        // Remove one, add one at its defaults; remove another of the first ones, add another.
        for (int removed : {firstRemoved, secondRemoved}) {
          where += ", removed " + std::to_string(removed);
          live.erase(live.begin() + removed);
          renderAndCheck(renderer, live, where);
          GraphInstances created;
          createGraphInstances(created, *package);
          setOutputSize(*created[0], 3);
          live.push_back(Live{created[0], Values{}});
          where += ", added a default one";
          renderAndCheck(renderer, live, where);
        }
        if (::testing::Test::HasFailure()) return;  // one failing scenario tells the story
        live.clear();
      }
  } while (std::next_permutation(addOrder.begin(), addOrder.end()));
}

}  // namespace
