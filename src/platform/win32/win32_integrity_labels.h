#pragma once
#include "platform/integrity_labels.h"

namespace kavelin::platform::win32 {

class Win32IntegrityLabels final : public IntegrityLabels {
 public:
  bool Read(const std::string& path, FileLabel& label) noexcept override;
  bool RaiseToHigh(const std::string& path) noexcept override;
};

}  // namespace kavelin::platform::win32
