// What a control asks of the page that holds it.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class MousePointer { Default, Hourglass };

class Container {
 public:
  virtual ~Container() = default;
  // A persisted property changed: the container's saved state is stale.
  virtual void PropertyChanged(const std::string& name) = 0;
  virtual void setMousePointer(MousePointer pointer) = 0;
  // Draws the whole control again at once.
  virtual void Refresh() = 0;
};

// A container without a page: it remembers what it was told.
class HeadlessContainer : public Container {
 public:
  void PropertyChanged(const std::string& name) override { changedProperties.push_back(name); }
  void setMousePointer(MousePointer pointer) override { pointers.push_back(pointer); }
  void Refresh() override { ++refreshes; }

  // The pointer now: the default until told otherwise.
  MousePointer pointer() const { return pointers.empty() ? MousePointer::Default : pointers.back(); }

  std::vector<std::string> changedProperties;
  std::vector<MousePointer> pointers;
  int refreshes = 0;
};

}  // namespace platform
