/*
 * Checks two steps of reading a launch: cutting the arguments off a raw command line after the
 * program path, quoted or not, and deciding from those arguments and the minimize setting whether
 * the program starts hidden.
 */
#include <gtest/gtest.h>

#include "app/launch_args.h"

namespace kavelin::app {
namespace {

TEST(LaunchArgsTest, ArgumentsFollowTheProgramPath) {
  struct Case {
    const char* CommandLine;
    const char* Arguments;
  } cases[] = {
      {R"("C:\Program Files\Kavelin\Kavelin.exe" /min)", "/min"},
      {R"("C:\Program Files\Kavelin\Kavelin.exe")", ""},
      {R"(C:\Kavelin\Kavelin.exe   /MIN  )", "/MIN  "},
      {R"("C:\a b\Kavelin.exe"/min)", "/min"},  // no blank after the closing quote
      {R"(Kavelin.exe)", ""},
      {"", ""},
  };
  // The third case shows that the blanks between an unquoted path and its arguments are dropped,
  // while blanks after the arguments stay.
  for (const auto& c : cases) EXPECT_EQ(ArgumentsOf(c.CommandLine), c.Arguments) << c.CommandLine;
}

TEST(LaunchArgsTest, OnlyMinAloneInAnyCaseStartsHidden) {
  struct Case {
    const char* Arguments;
    bool MinimizeSetting;
    bool Hidden;
  } cases[] = {
      {"/min", false, true},  {"/MIN", false, true},    {"  /Min  ", false, true}, {"/min /x", false, false},
      {"-min", false, false}, {"min", false, false},    {"", false, false},        {"", true, true},
      {"/other", true, true}, {"\t/min", false, false},  // only spaces are trimmed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartsHidden(NormalizeLaunchArgs(c.Arguments), c.MinimizeSetting), c.Hidden)
        << '"' << c.Arguments << "\" minimize=" << c.MinimizeSetting;
  }
  // Normalizing trims spaces at both ends and lowercases everything, paths included; the inner
  // space stays, which is why "/min /x" does not count as "/min".
  EXPECT_EQ(NormalizeLaunchArgs("  /MIN C:\\Dir  "), "/min c:\\dir");
}

}  // namespace
}  // namespace kavelin::app
