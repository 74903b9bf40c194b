/*
 * Pulls the arguments out of a command line, trims and lowercases them, and decides whether to
 * start hidden.
 */
#include "app/launch_args.h"

namespace kavelin::app {

std::string ArgumentsOf(std::string_view commandLine) {
  std::size_t i = 0;
  // The program path ends at the closing quote when it starts with one, else
  // at the first blank.
  if (i < commandLine.size() && commandLine[i] == '"') {
    const std::size_t close = commandLine.find('"', 1);
    // Example: `"x y.exe"  /MIN ` ends the path at the closing quote and gives "/MIN "; an
    // unclosed quote leaves no arguments.
    i = close == std::string_view::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') ++i;
  }
  while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
  return std::string(commandLine.substr(i));
}

std::string NormalizeLaunchArgs(std::string_view arguments) {
  // Only spaces are trimmed, not tabs, so "/MIN " becomes "/min".
  const std::size_t first = arguments.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = arguments.find_last_not_of(' ');
  std::string result(arguments.substr(first, last - first + 1));
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

bool StartsHidden(std::string_view launchArgs, bool minimizeSetting) noexcept {
  return launchArgs == "/min" || minimizeSetting;
}

}  // namespace kavelin::app
