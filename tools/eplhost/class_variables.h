// 澄砾JSON variables as the host keeps them: each owns a host-allocated data block (one address
// wide) that the class's construct, copy and free commands fill, copy and empty.
#pragma once

#include <map>
#include <string>

#include "host.h"

namespace eplhost {

// How an assignment between two class variables reaches the library.
enum class CopyConvention {
  // The destination keeps its own constructed object; the copy command fills it from the source.
  kHost,
  // The destination's object is released, the source block's contents are copied over the
  // destination block, then the copy command runs: the library sees the source's object in the
  // destination block and must make the destination an object of its own.
  kBlock,
};

class ClassVariables {
 public:
  explicit ClassVariables(Host& host) : host_(host) {}
  ~ClassVariables() { ReleaseAll(); }
  ClassVariables(const ClassVariables&) = delete;
  ClassVariables& operator=(const ClassVariables&) = delete;

  // A new constructed variable; RunError when the name is taken.
  void New(const std::string& name);
  // Runs the free command on the variable, releases its block and forgets it.
  void Free(const std::string& name);
  // Assignment DST = SRC; a DST that does not exist yet comes into being constructed first.
  void Assign(const std::string& destination, const std::string& source, CopyConvention convention);
  // Takes over a data block the library returned as a result: a new variable "$N".
  std::string Adopt(void** block);
  // The variable's data block; RunError for an unknown name.
  void** Block(const std::string& name) const;
  bool Has(const std::string& name) const { return variables_.count(name) != 0; }
  size_t Count() const { return variables_.size(); }
  void ReleaseAll();

  // A data block holding null, as a variable without an object has; the caller frees it.
  void** NewEmptyBlock();

 private:
  void CallLifecycle(std::optional<int> command, void** destination, void** source = nullptr);

  Host& host_;
  std::map<std::string, void**> variables_;
  int nextResult_ = 1;
};

}  // namespace eplhost
