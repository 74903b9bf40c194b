#pragma once
// The four actions of the decision prompt and what each one offers besides:
// only "以后不再拦截" asks what to trust, only the two that end the process
// can end its parent too, and only when the process has a parent to end.

#include <array>
#include <cstdint>

namespace kavelin {

enum class PromptOption : std::uint8_t {
  None,   // nothing selected; presenting a process always selects Allow
  Allow,  // "允许": resume it this time
  Block,  // "阻止": end it
  Trust,  // "以后不再拦截": resume it and trust what the scope list names from now on
  Ban,    // "封禁该程序": end it and ban the program
};

// The items of the trust-scope list, by index.
inline constexpr std::int32_t kTrustProgram = 0;
inline constexpr std::int32_t kTrustParent = 1;
inline constexpr std::int32_t kTrustBoth = 2;
inline constexpr std::array<const char*, 3> kTrustScopeItems = {"程序", "父程序", "程序和父程序"};

// What the prompt's choice controls show. Selecting an option only enables or
// disables the scope list and the "kill the parent" box; their values stay from one process to the next.
struct PromptChoices {
  PromptOption Option = PromptOption::None;
  std::int32_t TrustScope = kTrustProgram;  // the selected item of the scope list
  bool ComboEnabled = false;                // enabled has the window colour, disabled the button face
  bool KillParent = false;                  // the "终止父程序进程" check box
  bool CheckEnabled = false;
  // "以后不再拦截" can be chosen: not for a program whose file is not shown to
  // be the one that runs, or is no longer the one judged.
  bool TrustEnabled = true;
  // The programs queued behind the one shown, and how many of them run the
  // very file shown (by its hash): the box that applies the decision to
  // those shows only while there is one.
  std::int32_t Waiting = 0;
  std::int32_t SameFileWaiting = 0;
  bool ApplyToSameFile = false;
  friend bool operator==(const PromptChoices&, const PromptChoices&) = default;
};

struct ChoiceEnabling {
  bool Combo = false;
  bool Check = false;
};

// hasParent: the watch found the process's parent ("(n/a)" with PID 0 is none).
[[nodiscard]] constexpr ChoiceEnabling EnablingFor(PromptOption option, bool hasParent) noexcept {
  switch (option) {
    case PromptOption::Block:
    case PromptOption::Ban: return {false, hasParent};
    case PromptOption::Trust: return {true, false};
    case PromptOption::Allow:
    case PromptOption::None: return {false, false};
  }
  return {};
}

}  // namespace kavelin
