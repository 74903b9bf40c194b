#pragma once

namespace kavelin {

// The application title: the caption of every message box and the name of the
// autostart entry.
inline constexpr const char* kAppTitle = "Kavelin";

}  // namespace kavelin
