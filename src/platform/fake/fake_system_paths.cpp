/*
 * Answers the Windows and system folder queries from the two string fields, and long-path queries
 * from a map keyed by the lower-cased path that AddPath fills.
 */
#include "platform/fake/fake_system_paths.h"

#include <algorithm>
#include <cctype>

namespace kavelin::platform::fake {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

bool FakeSystemPaths::WindowsDirectory(std::string& path) noexcept {
  if (WindowsDir.empty()) return false;
  path = WindowsDir;
  return true;
}

bool FakeSystemPaths::SystemDirectory(std::string& path) noexcept {
  if (SystemDir.empty()) return false;
  path = SystemDir;
  return true;
}

// The lookup ignores case, but the stored long form keeps its own, so after AddPath of C:\A~1 a
// query for c:\a~1 gives C:\A~1.
bool FakeSystemPaths::LongPathName(const std::string& path, std::string& longPath) noexcept {
  const auto it = longForms_.find(Lower(path));
  if (it == longForms_.end()) return false;
  longPath = it->second;
  return true;
}

void FakeSystemPaths::AddPath(const std::string& path, const std::string& longPath) {
  // An empty longPath stores the path itself, in its given casing.
  longForms_[Lower(path)] = longPath.empty() ? path : longPath;
}

}  // namespace kavelin::platform::fake
