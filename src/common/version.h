#pragma once
// Kavelin's version. Plain macros so that the resource script can read them too.
#define KAVELIN_VERSION_MAJOR 3
#define KAVELIN_VERSION_MINOR 0
#define KAVELIN_VERSION_REVISION 0
#define KAVELIN_VERSION_TEXT "3.0.0"

#ifdef __cplusplus
namespace kavelin::app {
inline constexpr int kVersionMajor = KAVELIN_VERSION_MAJOR;
inline constexpr int kVersionMinor = KAVELIN_VERSION_MINOR;
inline constexpr int kVersionRevision = KAVELIN_VERSION_REVISION;
}  // namespace kavelin::app
#endif
