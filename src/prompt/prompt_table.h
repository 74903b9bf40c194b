#pragma once
// The decision prompt: the details of the held program and its parent in the
// panel "描述", over the four actions "操作" and the button that commits the
// choice; and the borderless tip that shows a shortened text in full.

#include <cstdint>

#include "ui/form_table.h"

namespace kavelin {

// The prompt's controls, in the order of its table.
enum class PromptControl : std::uint8_t {
  DetailsFrame,
  ProgramIcon,
  ProgramCaption,
  ProgramPath,  // a link: a click shows the file in Explorer
  ParamsCaption,
  Params,
  PidCaption,
  Pid,
  Size,
  Company,
  Description,
  Signer,
  UpdateNote,  // says the file of a trusted program was replaced
  ParentIcon,
  ParentCaption,
  ParentPath,  // a link, as ProgramPath
  ParentPidCaption,
  ParentPid,
  ParentCompany,
  ParentDescription,
  ParentSigner,
  ActionsFrame,
  AllowOption,
  BlockOption,
  TrustOption,
  BanOption,
  TrustScope,  // how widely a trusted program is trusted
  KillParent,
  AllowIcon,
  BlockIcon,
  WaitingCount,  // "还有N个程序等待处理", while any waits
  BlockAll,      // a link: "全部阻止", while any waits
  SameFile,      // applies the decision to the waiting programs of the same file, while there is one
  CopyDetails,
  Commit,  // "确    定": carries the chosen action out
  Count
};

// The tip's one label, which the window takes the size of.
enum class PromptTipControl : std::uint8_t { Text, Count };

inline constexpr const char* kPromptCaption = "Kavelin提示";
// The separator under the program's facts, from left to right at its top, in twips on the form.
inline constexpr int kSeparatorLeft = 840;
inline constexpr int kSeparatorRight = 4600;
inline constexpr int kSeparatorTop = 60 + 2700;

[[nodiscard]] const ui::FormSpec& PromptForm() noexcept;
[[nodiscard]] const ui::FormSpec& PromptTipForm() noexcept;

}  // namespace kavelin
