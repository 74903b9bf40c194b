#pragma once
// The program's command-line arguments as start-up keeps them.

#include <string>
#include <string_view>

namespace kavelin::app {

// The arguments of a Windows command line: everything after the program path
// (quoted or not) and the blanks that follow it.
[[nodiscard]] std::string ArgumentsOf(std::string_view commandLine);

// LaunchArgs: spaces removed at both ends, ASCII letters in lower case.
[[nodiscard]] std::string NormalizeLaunchArgs(std::string_view arguments);

// True when the program starts with only its tray icon: launched with "/min"
// alone (in any case, spaces around it allowed) or with the Minimize setting on.
[[nodiscard]] bool StartsHidden(std::string_view launchArgs, bool minimizeSetting) noexcept;

}  // namespace kavelin::app
