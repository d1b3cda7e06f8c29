/*
 * Moves commands between an undo list and a redo list, each used as a stack with the latest
 * command at the back. While a capture is open, recorded commands go to the innermost one instead
 * and leave both lists alone. A chunk is a capture that the queue owns: when it closes, its
 * commands are wrapped into one command and recorded again, either into the enclosing capture or
 * onto the undo list. Captures and chunks therefore have to close in the reverse of the order they
 * opened.
 */
#include "system/undoqueue.h"

namespace mimpl {

namespace {
// Commands grouped by undoInfo -openChunk/-closeChunk: undone in reverse order, redone in order.
class ChunkCommand : public MPxCommand {
 public:
  explicit ChunkCommand(std::vector<UndoQueue::Entry> commands) : mCommands(std::move(commands)) {}
  bool isUndoable() const override { return true; }
  MStatus doIt(const MArgList&) override { return MStatus::kSuccess; }
  MStatus undoIt() override {
    MStatus status;
    // A failing command does not stop the others; the group is undone as far as possible and then
    // reports failure.
    for (auto it = mCommands.rbegin(); it != mCommands.rend(); ++it)
      if (!(*it)->undoIt()) status = MStatus::kFailure;
    return status;
  }
  MStatus redoIt() override {
    MStatus status;
    for (auto& command : mCommands)
      if (!command->redoIt()) status = MStatus::kFailure;
    return status;
  }

 private:
  std::vector<UndoQueue::Entry> mCommands;
};

// Counts a call in progress, also when it throws.
struct Running {
  int& count;
  explicit Running(int& c) : count(c) { ++count; }
  ~Running() { --count; }
};
}  // namespace

void UndoQueue::record(Entry command) {
  if (!mCaptures.empty()) {
    mCaptures.back()->push_back(std::move(command));
    return;
  }
  mUndo.push_back(std::move(command));
  mRedo.clear();
}

bool UndoQueue::undo(std::string& error) {
  if (mUndo.empty()) {
    error = "There are no more commands to undo.";
    return false;
  }
  // Taken off the list before it runs, so the command object stays alive even if its undoIt
  // changes or flushes the queue.
  Entry command = std::move(mUndo.back());
  mUndo.pop_back();
  MStatus status;
  {
    Running running(mUndoing);
    status = command->undoIt();
  }
  // The command changes lists even when undoIt failed, so the next undo goes on to the one before
  // it.
  mRedo.push_back(std::move(command));
  if (!status) {
    error = "Undo failed.";
    return false;
  }
  return true;
}

bool UndoQueue::redo(std::string& error) {
  if (mRedo.empty()) {
    error = "There are no more commands to redo.";
    return false;
  }
  Entry command = std::move(mRedo.back());
  mRedo.pop_back();
  MStatus status;
  {
    Running running(mRedoing);
    status = command->redoIt();
  }
  mUndo.push_back(std::move(command));
  if (!status) {
    error = "Redo failed.";
    return false;
  }
  return true;
}

void UndoQueue::flush() {
  mUndo.clear();
  mRedo.clear();
  // Open chunks are emptied but stay open, so the closeChunk calls still to come find their match.
  for (auto& chunk : mChunks) chunk->clear();
}

void UndoQueue::openChunk() {
  mChunks.push_back(std::make_unique<std::vector<Entry>>());
  // The capture keeps a plain pointer to the vector. Each chunk is allocated on its own, so that
  // address holds when mChunks grows.
  beginCapture(mChunks.back().get());
}

void UndoQueue::closeChunk() {
  if (mChunks.empty()) return;
  // Ended before the group is recorded, or the group would go into the very chunk being closed.
  // After A, open, B, C, close, the list holds A and one group, and a single undo undoes C and
  // then B.
  endCapture();
  std::unique_ptr<std::vector<Entry>> commands = std::move(mChunks.back());
  mChunks.pop_back();
  if (!commands->empty()) record(std::make_unique<ChunkCommand>(std::move(*commands)));
}

void UndoQueue::beginCapture(std::vector<Entry>* into) { mCaptures.push_back(into); }
void UndoQueue::endCapture() {
  if (!mCaptures.empty()) mCaptures.pop_back();
}

}  // namespace mimpl
