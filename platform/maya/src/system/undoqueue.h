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
  // True while a command's undoIt (redoIt) runs from undo() (redo()): MGlobal::isUndoing/isRedoing.
  bool undoing() const { return mUndoing > 0; }
  bool redoing() const { return mRedoing > 0; }

  // Commands run while a capture is open belong to it (MDGModifier::commandToExecute).
  void beginCapture(std::vector<Entry>* into);
  void endCapture();

  // undoInfo -openChunk / -closeChunk: the commands in between undo and redo as one. Chunks nest;
  // the outermost one goes on the queue.
  void openChunk();
  void closeChunk();
  bool chunkOpen() const { return !mChunks.empty(); }

 private:
  std::vector<Entry> mUndo;
  std::vector<Entry> mRedo;
  std::vector<std::vector<Entry>*> mCaptures;
  int mUndoing = 0, mRedoing = 0;
  std::vector<std::unique_ptr<std::vector<Entry>>> mChunks;
};

}  // namespace mimpl
