// What differs between the engine's two back ends: where node results live and how they are computed,
// and how an image output becomes the pixel buffer the client receives. The job queue, the cache, the
// evaluator and the op table are shared; a context owns one back end for its whole life.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "operation.h"
#include "outputencoder.h"

namespace mvn::engine {

class Backend {
 public:
  virtual ~Backend() = default;

  // Worker threads a handle granted `granted` cores computes with.
  virtual int workerThreads(int granted) const = 0;

  // Turns a resolved node into its computation (a null result gives a zero value).
  virtual void build(const ResolvedNode& node, NodeComputation& out) = 0;
  // Image outputs: see prepareImageOutput and runImageOutput in outputencoder.h.
  virtual Produced prepareImageOutput(const Evaluation& evaluation, uint32_t output, int width, int height,
                                      OutputEncoding& encoding) = 0;
  virtual Produced runImageOutput(const Evaluation& evaluation, OutputEncoding& encoding) = 0;

  // Frees what the back end keeps for reuse beyond the node cache (the context's memory is freed).
  virtual void trim() = 0;

  // Held around every call that computes or encodes on the calling thread (a device context made
  // current there, say). Scopes nest.
  class Scope {
   public:
    virtual ~Scope() = default;
  };
  virtual std::unique_ptr<Scope> enter() = 0;
};

// The back end of this library; null with a message in `error` when it cannot run here.
std::unique_ptr<Backend> createBackend(std::string& error);
// The engine identifier of this library's version record.
uint32_t engineIdentifier();

}  // namespace mvn::engine
