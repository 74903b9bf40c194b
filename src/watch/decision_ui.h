#pragma once
// The two windows the watch hands its results to: the decision prompt, which
// presents the pending queue, and the information pop-up, which announces an
// automatic decision.

#include "log/log_record.h"

namespace kavelin {

class DecisionUi {
 public:
  virtual ~DecisionUi() = default;
  // Opens the decision prompt when it is not open, and shows it.
  virtual void ShowMonitor() noexcept = 0;
  // Announces the record in the pop-up (Time, ImagePath, CommandLine, ParentPath, Mode).
  virtual void ShowInfo(const LogRecord& record) noexcept = 0;
};

}  // namespace kavelin
