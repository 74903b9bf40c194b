#pragma once
// The security descriptor that labels a new file or folder High with "no
// write up", for CreateFileW and CreateDirectoryW.
#include <windows.h>

namespace kavelin::platform::win32 {

// "S:(ML;;NW;;;HI)": a system access list holding one mandatory label, High,
// that denies writing to programs of lower integrity.
inline constexpr const wchar_t* kHighNoWriteUpSddl = L"S:(ML;;NW;;;HI)";

class HighLabel {
 public:
  HighLabel() noexcept;
  ~HighLabel();
  HighLabel(const HighLabel&) = delete;
  HighLabel& operator=(const HighLabel&) = delete;
  // Attributes for a create call; nullptr when the descriptor could not be made.
  [[nodiscard]] SECURITY_ATTRIBUTES* Attributes() noexcept { return descriptor_ ? &attributes_ : nullptr; }
  // The descriptor's label list, for SetNamedSecurityInfoW; nullptr when none.
  [[nodiscard]] PACL Sacl() const noexcept;

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace kavelin::platform::win32
