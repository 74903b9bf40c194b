#pragma once
// Announcing a decision in the information pop-up, as its callers see it.

#include "log/log_record.h"

namespace kavelin {

class InfoAnnouncer {
 public:
  virtual ~InfoAnnouncer() = default;
  // Shows Time, ImagePath, CommandLine, ParentPath and Mode of the record. The
  // caller has applied the ShowMessage and MessageType filter already.
  virtual void ShowInfo(const LogRecord& record) noexcept = 0;
};

}  // namespace kavelin
