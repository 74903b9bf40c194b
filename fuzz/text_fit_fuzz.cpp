// The byte-wise text routines and path fitting on any text, any width and any
// position: the linear routines give exactly what the former quadratic ones
// gave, a path fitted to 18 bytes or more never takes more, and no count or
// position overflows (UBSan).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "reference/former_text_fit.h"
#include "ui/ansi_text.h"
#include "ui/text_fit.h"

namespace {

// The former routines are quadratic: longer texts go to the linear ones only.
constexpr std::size_t kComparedBytes = 600;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  FuzzedDataProvider input(data, size);
  const auto n = input.ConsumeIntegral<std::int32_t>();
  const auto p = input.ConsumeIntegral<std::int32_t>();
  const auto k = input.ConsumeIntegral<std::int32_t>();
  const std::string needle = input.ConsumeRandomLengthString(4);
  const std::string text = input.ConsumeRemainingBytesAsString();

  // Any 32-bit argument at all.
  (void)AnsiLeft(text, n);
  (void)AnsiRight(text, n);
  (void)AnsiMid(text, p);
  (void)AnsiMid(text, p, k);
  (void)AnsiInStr(text, needle, p);
  (void)AnsiInStrRev(text, needle);
  (void)FitParams(text, n);
  (void)FitFileName(text, n);
  (void)FitPath(text, n);

  // Widths and positions where the routines do their work: around the text's length.
  const auto width = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) % 96);
  const auto position = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) % 128) - 8;
  const auto count = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) % 128) - 8;
  const std::string fitted = FitPath(text, width);
  if (width >= 18) KAVELIN_FUZZ_CHECK(AnsiLen(fitted) <= width);
  if (text.size() > kComparedBytes) return 0;

  KAVELIN_FUZZ_CHECK(fitted == former::FitPath(text, width));
  KAVELIN_FUZZ_CHECK(FitFileName(text, width) == former::FitFileName(text, width));
  KAVELIN_FUZZ_CHECK(FitParams(text, width) == former::FitParams(text, width));
  KAVELIN_FUZZ_CHECK(AnsiInStrRev(text, needle) == former::AnsiInStrRev(text, needle));
  KAVELIN_FUZZ_CHECK(AnsiInStr(text, needle, position) == former::AnsiInStr(text, needle, position));
  KAVELIN_FUZZ_CHECK(AnsiMid(text, position, count) == former::AnsiMid(text, position, count));
  KAVELIN_FUZZ_CHECK(AnsiMid(text, position) == former::AnsiMid(text, position));
  KAVELIN_FUZZ_CHECK(AnsiLeft(text, count) == former::AnsiLeft(text, count));
  KAVELIN_FUZZ_CHECK(AnsiRight(text, count) == former::AnsiRight(text, count));
  return 0;
}
