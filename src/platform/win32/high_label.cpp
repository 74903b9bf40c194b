/*
 * Converts the label's SDDL text into a descriptor this object owns until it is destroyed, and
 * offers it both as attributes for a create call and as its label list.
 */
#include "platform/win32/high_label.h"

#include <sddl.h>

namespace kavelin::platform::win32 {

HighLabel::HighLabel() noexcept {
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kHighNoWriteUpSddl, SDDL_REVISION_1, &descriptor_,
                                                              nullptr)) {
    // Cleared so that a failed conversion reads as no descriptor: Attributes and Sacl then give
    // nullptr, and the destructor frees nothing.
    descriptor_ = nullptr;
    return;
  }
  attributes_.nLength = sizeof(attributes_);
  attributes_.lpSecurityDescriptor = descriptor_;
  attributes_.bInheritHandle = FALSE;
}

HighLabel::~HighLabel() {
  if (descriptor_ != nullptr) ::LocalFree(descriptor_);
}

PACL HighLabel::Sacl() const noexcept {
  if (descriptor_ == nullptr) return nullptr;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL sacl = nullptr;
  // The list points inside descriptor_, so it stays usable only while this object lives.
  if (!::GetSecurityDescriptorSacl(descriptor_, &present, &sacl, &defaulted) || !present) return nullptr;
  return sacl;
}

}  // namespace kavelin::platform::win32
