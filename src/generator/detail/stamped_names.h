// The names of a cycle's value documents and generated documents: a
// directory, a prefix, the run stamp and an extension. Two runs within the
// same stamp must not share a file, so a name already handed out in the
// cycle, or already present on disk, moves on to the next stamp value.
// Within one directory, prefix and extension the stamps only grow, so a fast
// batch does not walk again over the names it has already taken.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "generator/detail/run_stamp.h"

namespace generator {

class StampedNames {
 public:
  using Clock = std::function<RunStamp()>;

  explicit StampedNames(Clock clock = &RunStamp::now, char decimalPoint = userDecimalPoint())
      : clock_(std::move(clock)), decimalPoint_(decimalPoint) {}

  // directory + "/" + prefix + stamp + extension, with a fresh stamp; the
  // name is remembered as handed out. A path that cannot exist is a failure,
  // never a retry: a NUL in it is 52, a path that cannot be looked at 75,
  // and 10,000 stamps in a row all taken 67.
  std::string take(const std::string& directory, const std::string& prefix, const std::string& extension);
  // directory + "/" + name + extension when that name is free (neither
  // handed out nor on disk); else take(directory, name + "-", extension),
  // the stamp telling the two apart.
  std::string takeNamed(const std::string& directory, const std::string& name, const std::string& extension);

 private:
  Clock clock_;
  char decimalPoint_;
  std::unordered_set<std::string> handedOut_;
  std::unordered_map<std::string, RunStamp> lastStamp_;  // by directory, prefix and extension
};

}  // namespace generator
