#pragma once
// The signing rig's throw-away root among the current user's trusted roots,
// from construction to destruction: added, and the store closed, before
// anything is checked (a store keeps a change to itself until it is closed,
// and a chain engine may keep the stores as they were when it first built a
// chain). Windows asks the user before it adds a root there; Wine does not.
#include <string>

namespace kavelin::test {

class TrustedTestRoot {
 public:
  // cerPath: the root's certificate, DER.
  explicit TrustedTestRoot(const std::wstring& cerPath);
  ~TrustedTestRoot();
  TrustedTestRoot(const TrustedTestRoot&) = delete;
  TrustedTestRoot& operator=(const TrustedTestRoot&) = delete;

  [[nodiscard]] bool Added() const noexcept { return added_; }

 private:
  std::string certificate_;
  bool added_ = false;
};

}  // namespace kavelin::test
