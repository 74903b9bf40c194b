#pragma once
// The window of the learning review: the remembered programs, a row for each
// folder followed by its programs, each with a tick, and the button that
// trusts the ticked ones.

#include <cstdint>

#include "ui/form_table.h"

namespace kavelin {

enum class LearningReviewControl : std::uint8_t {
  List,         // folder rows, then their programs: 程序, 签名, 次数, 最后运行
  TrustButton,  // "信任所选"
  StatusBar,
  Count
};

[[nodiscard]] const ui::FormSpec& LearningReviewForm() noexcept;

}  // namespace kavelin
