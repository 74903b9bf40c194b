// Set.ini as anyone may leave it beside the executable: the INI layer reads
// it, LoadSettings takes the settings from it, and settings saved into it
// read back as they were saved, whatever else the file holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/settings.h"
#include "fuzz_check.h"
#include "platform/fake/fake_file_system.h"
#include "platform/posix/ini_profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(16);
  const std::string key = input.ConsumeRandomLengthString(16);
  Settings saved;
  saved.Protect = input.ConsumeBool();
  saved.Logger = input.ConsumeBool();
  saved.LoggerType = input.ConsumeIntegral<std::int32_t>();
  saved.ShowMessage = input.ConsumeBool();
  saved.MessageType = input.ConsumeIntegral<std::int32_t>();
  saved.Sound = input.ConsumeBool();
  saved.Minimize = input.ConsumeBool();
  saved.AutoStartup = input.ConsumeBool();
  saved.MonLocate = input.ConsumeIntegral<std::int32_t>();
  saved.LargeShow = input.ConsumeBool();
  const std::string file = input.ConsumeRemainingBytesAsString();

  const std::string dir = "C:\\Kavelin";
  platform::fake::FakeFileSystem files;
  files.PutFile(SettingsPath(dir), file);
  platform::posix::IniProfileFile profile(files);

  (void)profile.ReadInt(section, key, 7, SettingsPath(dir));
  (void)LoadSettings(profile, dir);
  KAVELIN_FUZZ_CHECK(SaveSettings(profile, dir, saved));
  Settings loaded = LoadSettings(profile, dir);
  saved.Install = true;  // the first load wrote the mark
  KAVELIN_FUZZ_CHECK(loaded == saved);
  return 0;
}
