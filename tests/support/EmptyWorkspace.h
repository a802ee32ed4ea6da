#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/system/desktop/Workspace.h"

namespace vl::test {

// A desktop with no applications, where nothing opens; a test overrides what it watches.
class EmptyWorkspace : public Workspace {
 public:
  std::optional<RunningApplication> frontmostApplication() const override { return std::nullopt; }
  std::vector<RunningApplication> runningApplications() const override { return {}; }
  bool launchApplication(const std::string&) override { return false; }
  bool openURL(const std::string&) override { return false; }
  bool openURL(const std::string&, const std::string&) override { return false; }
};

}  // namespace vl::test
