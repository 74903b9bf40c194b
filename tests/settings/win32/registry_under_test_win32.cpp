/*
 * Registry tests on Windows get the real Win32 registry and no second object.
 */
#include "platform/win32/win32_registry.h"
#include "settings/registry_under_test.h"

namespace kavelin::test {

RegistryUnderTest MakeRegistryUnderTest() { return {std::make_unique<platform::win32::Win32Registry>(), nullptr}; }

}  // namespace kavelin::test
