/*
 * On POSIX hosts, the autostart tests get a fake registry, also exposed as Fake.
 */
#include "settings/registry_under_test.h"

namespace kavelin::test {

RegistryUnderTest MakeRegistryUnderTest() {
  auto fake = std::make_unique<platform::fake::FakeRegistry>();
  // The raw pointer is taken before the move, since the unique_ptr is empty once moved.
  auto* raw = fake.get();
  return {std::move(fake), raw};
}

}  // namespace kavelin::test
