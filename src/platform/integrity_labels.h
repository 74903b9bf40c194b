#pragma once
// Mandatory integrity labels of files: which programs may write them. A file
// labelled High with "no write up" cannot be changed by a program of the same
// user that runs at medium integrity (every program not started as
// administrator), whatever its access list allows.

#include <cstdint>
#include <string>

namespace kavelin::platform {

enum class IntegrityLevel : std::uint8_t { Untrusted, Low, Medium, High, System };

struct FileLabel {
  IntegrityLevel Level = IntegrityLevel::Medium;  // a file without a label counts as Medium
  bool NoWriteUp = true;                          // lower programs may not write
  friend bool operator==(const FileLabel&, const FileLabel&) = default;
};

class IntegrityLabels {
 public:
  virtual ~IntegrityLabels() = default;
  // label is untouched on failure (no such file, no right to read it).
  [[nodiscard]] virtual bool Read(const std::string& path, FileLabel& label) noexcept = 0;
  // Labels the file or folder High, no write up. Needs an elevated token.
  [[nodiscard]] virtual bool RaiseToHigh(const std::string& path) noexcept = 0;
};

}  // namespace kavelin::platform
