/*
 * Declares the Windows implementation of IntegrityLabels: reading and raising a file's integrity
 * label, reading its owner and link standing, and renaming without replacing.
 */
#pragma once
#include "platform/integrity_labels.h"

namespace kavelin::platform::win32 {

class Win32IntegrityLabels final : public IntegrityLabels {
 public:
  bool Read(const std::string& path, FileLabel& label) noexcept override;
  bool RaiseToHigh(const std::string& path) noexcept override;
  bool ReadStanding(const std::string& path, FileStanding& standing) noexcept override;
  bool Rename(const std::string& path, const std::string& newPath) noexcept override;
};

}  // namespace kavelin::platform::win32
