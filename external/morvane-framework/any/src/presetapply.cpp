/*
 * Carries input values between a live graph instance and a preset. captureFromGraph() stores
 * inputs that differ from their defaults as text, and apply() finds the input for each stored
 * entry, by uid first and by identifier second, and turns the text back into a value. Images pass
 * through the global callbacks in both directions, with a path standing for the picture.
 */
#include "morvane/framework/preset.h"

#include "details/detailsassert.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/inputimage.h"

#include <algorithm>
#include <cstring>

namespace MorvaneAir {

namespace {

// Inputs sorted by identifier (byte order, then index) for the entries whose uid is unknown.
class IdentifierTable {
public:
  // Stores pointers to the description's own identifier strings, so the table must not outlive the
  // description.
  explicit IdentifierTable(const GraphDesc& desc) {
    mEntries.reserve(desc.mInputs.size());
    for (std::size_t i = 0; i < desc.mInputs.size(); ++i) mEntries.emplace_back(&desc.mInputs[i]->mIdentifier, i);
    std::sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) {
      const int order = a.first->compare(*b.first);
      // The index breaks ties, so that lower_bound() lands on the earliest of several inputs with
      // the same identifier.
      return order != 0 ? order < 0 : a.second < b.second;
    });
  }

  // Index of the first input with this identifier, or `size` when none.
  std::size_t find(const string& identifier, std::size_t size) const {
    auto ite = std::lower_bound(mEntries.begin(), mEntries.end(), identifier,
                                [](const Entry& entry, const string& key) { return entry.first->compare(key) < 0; });
    // lower_bound() gives the first entry that is not less than the key, which may be a different
    // identifier, hence the equality test.
    return ite != mEntries.end() && *ite->first == identifier ? ite->second : size;
  }

private:
  using Entry = std::pair<const string*, std::size_t>;
  vector<Entry> mEntries;
};

string valueTextOf(const InputInstanceBase& input) {
  const InputDescBase& desc = input.getDescription();
  if (desc.isNumerical()) return static_cast<const InputInstanceNumericalBase&>(input).valueToText();
  if (desc.isString()) return static_cast<const InputInstanceString&>(input).getValue();
  // Whatever is neither numerical nor a string is taken to be an image, as in apply().
  const auto& image = static_cast<const InputInstanceImage&>(input);
  return GlobalCallbacks::currentInstance()->getImageInputPath(image.getImage().get());
}

}  // namespace

void Preset::captureFromGraph(const GraphInstance& graph) {
  mPackageUrl = graph.mDesc.mPackageUrl;
  for (const auto& input : graph.getInputs()) {
    if (!input->differsFromDefault()) continue;
    const InputDescBase& desc = input->getDescription();
    string text = valueTextOf(*input);
    // Empty text is a real value for a string input, but for other inputs it means there is
    // nothing to store.
    if (text.empty() && !desc.isString()) continue;
    PresetInput entry;
    entry.mUid = desc.mUid;
    entry.mIdentifier = desc.mIdentifier;
    entry.mType = desc.mType;
    entry.mValue = std::move(text);
    mInputValues.push_back(std::move(entry));
  }
}

// Returns true if at least one entry found an input of its own type. Entries with no match or
// another type are passed over without stopping the rest.
bool Preset::apply(GraphInstance& graph, ApplyMode mode) const {
  const GraphDesc& desc = graph.mDesc;
  const std::size_t inputCount = desc.mInputs.size();
  vector<unsigned> applied(inputCount, 0);
  UniquePtr<IdentifierTable> identifiers;
  bool anyApplied = false;

  for (const PresetInput& entry : mInputValues) {
    std::size_t index = desc.findInput(entry.mUid);
    if (index == inputCount) {
      // Built on first need, so a preset whose uids are all known never pays for the sort.
      if (!identifiers) identifiers = makeUnique<IdentifierTable>(desc);
      index = identifiers->find(entry.mIdentifier, inputCount);
      if (index == inputCount) continue;
    }
    const InputDescBase& inputDesc = *desc.mInputs[index];
    if (entry.mType != inputDesc.mType) continue;
    // An index found in the description is used on the instance's inputs, so both lists must run
    // in the same order.
    MORVANE_ASSERT(graph.getInputs().size()>=desc.mInputs.size());
    InputInstanceBase& input = *graph.getInputs()[index];
    if (inputDesc.isNumerical())
      static_cast<InputInstanceNumericalBase&>(input).valueFromText(entry.mValue);
    else if (inputDesc.isString())
      static_cast<InputInstanceString&>(input).setValue(entry.mValue);
    else
      GlobalCallbacks::currentInstance()->loadImageInputFromPath(static_cast<InputInstanceImage&>(input), entry.mValue);
    ++applied[index];
    anyApplied = true;
  }

  // Resets the inputs that no entry reached, including those whose entry had the wrong type.
  // Images are left as they are.
  if (mode == Apply_Reset) {
    for (std::size_t i = 0; i < inputCount; ++i)
      if (applied[i] == 0 && !desc.mInputs[i]->isImage()) graph.getInputs()[i]->reset();
  }
  return anyApplied;
}

}  // namespace MorvaneAir
