/*
 * Loads version data through a cache keyed by path and file identity, and falls back to the
 * wrapped reader when there is no entry. Each real read is counted in loads_.
 */
#include "facts/cached_file_versions.h"

#include "common/diagnostics.h"

namespace kavelin {

bool CachedFileVersions::Load(const std::string& path, std::vector<std::byte>& data) noexcept {
  try {
    const auto file = files_.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    platform::FileIdentity before;
    // A file that cannot be opened or identified is neither looked up nor stored, so every call
    // for it reads afresh.
    const bool known = file && file->Identify(before);
    if (known) {
      if (const auto* found = loaded_.Find(path, before)) {
        if (!found->has_value()) return false;
        data = **found;
        return true;
      }
    }
    ++loads_;
    std::vector<std::byte> read;
    const bool has = versions_.Load(path, read);
    platform::FileIdentity after;
    // Stored only when the identity matches before and after the read, so a file changed during
    // the read is not kept under its old identity.
    if (known && file->Identify(after) && after == before) {
      // A file without data is stored as nullopt, so a later call returns false without reading.
      loaded_.Store(path, before, has ? std::optional(read) : std::nullopt);
    }
    if (!has) return false;
    data = std::move(read);
    return true;
  } catch (...) {
    // Shown without its version facts.
    diagnostics::Note({.Source = "facts", .What = "no memory to read a version resource", .Path = path});
    return false;
  }
}

}  // namespace kavelin
