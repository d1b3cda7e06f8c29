#include "system/undoqueue.h"

namespace mimpl {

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
  Entry command = std::move(mUndo.back());
  mUndo.pop_back();
  MStatus status = command->undoIt();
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
  MStatus status = command->redoIt();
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
}

void UndoQueue::beginCapture(std::vector<Entry>* into) { mCaptures.push_back(into); }
void UndoQueue::endCapture() {
  if (!mCaptures.empty()) mCaptures.pop_back();
}

}  // namespace mimpl
