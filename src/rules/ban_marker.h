#pragma once
// The ban marker: an empty folder beside a banned program, named as the
// program's external manifest file (the program path with ".MANIFEST"
// appended). Windows will not start a program whose manifest name is taken by
// a folder, so the ban holds while Kavelin is not running; the ban record in
// Trust.dat only lets the rule manager list it and lift it.

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace kavelin {

enum class BanMarkerAction : std::uint8_t { Place, Remove };

// "C:\Tools\App.exe" -> "C:\Tools\App.exe.MANIFEST".
[[nodiscard]] std::string BanMarkerPath(const std::string& programPath);

// Place: true when the marker folder stands afterwards (it was there already or
// was created); false when it could not be created, for instance because a
// real manifest file has that name, or would not be in the program's real
// folder: a link stands on the way or in the marker's place.
// Remove: removes the marker folder when it is empty; true when it was removed.
// A folder the user put files into stays.
[[nodiscard]] bool SetBanMarker(platform::FileSystem& files, const std::string& programPath,
                                BanMarkerAction action) noexcept;

}  // namespace kavelin
