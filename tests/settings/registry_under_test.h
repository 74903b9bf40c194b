#pragma once
// The registry the autostart tests run against: the fake on the host, the
// real registry of the Wine prefix (or Windows) under Windows.

#include <memory>

#include "platform/fake/fake_registry.h"
#include "platform/registry.h"

namespace kavelin::test {

struct RegistryUnderTest {
  std::unique_ptr<platform::Registry> Registry;
  platform::fake::FakeRegistry* Fake = nullptr;  // nullptr with the real registry
};

[[nodiscard]] RegistryUnderTest MakeRegistryUnderTest();

}  // namespace kavelin::test
