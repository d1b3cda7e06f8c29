#pragma once
// Maya's undo queue: undoable commands in the order they ran, and the redo list after undo.
#include <maya/MPxCommand.h>

#include <memory>
#include <string>
#include <vector>

namespace mimpl {

class UndoQueue {
 public:
  using Entry = std::unique_ptr<MPxCommand>;

  // Keeps a command that ran; clears the redo list. Inside a capture the command goes to the capture.
  void record(Entry command);
  // Undoes the last command; false when the queue is empty.
  bool undo(std::string& error);
  bool redo(std::string& error);
  void flush();
  size_t undoCount() const { return mUndo.size(); }
  size_t redoCount() const { return mRedo.size(); }

  // Commands run while a capture is open belong to it (MDGModifier::commandToExecute).
  void beginCapture(std::vector<Entry>* into);
  void endCapture();

 private:
  std::vector<Entry> mUndo;
  std::vector<Entry> mRedo;
  std::vector<std::vector<Entry>*> mCaptures;
};

}  // namespace mimpl
