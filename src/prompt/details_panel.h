#pragma once
// The upper half of the decision prompt, "描述": what wants to run and what
// started it. The three long texts (program path, command line, parent path)
// are shortened when their label would grow wider than the panel allows; the
// full text is then offered in a tool tip.

#include <cstdint>
#include <functional>
#include <string>

#include "watch/pending_queue.h"

namespace kavelin {

// The three texts that may be shortened, numbered as the tool tip knows them.
enum class PanelText : std::int32_t { FileName = 0, Param = 1, Parent = 2 };

// A label wider than this, in twips, shows its text shortened to kPanelFitBytes.
inline constexpr std::int32_t kPanelTextMaxTwips = 3495;
inline constexpr std::int32_t kPanelFitBytes = 40;

struct DetailsPanel {
  std::string FileName;  // the program's path
  std::string Param;     // its command line
  std::string Parent;    // the parent's path
  bool NameCut = false;
  bool ParamCut = false;
  bool ParentCut = false;
  std::string Pid;
  std::string ParentPid;
  std::string Size;
  std::string Company;
  std::string Description;
  std::string ParentCompany;
  std::string ParentDescription;
  std::string Signer;        // the program's signature, checked after it is shown
  std::string ParentSigner;  // the parent's; empty when there is no parent file
  std::string UpdateNote;    // a trusted program whose file was replaced; else empty
  // The process that made it, where that is not the parent it names (the
  // trace of process starts tells); else empty. Shown beside UpdateNote.
  std::string CreatorNote;
  friend bool operator==(const DetailsPanel&, const DetailsPanel&) = default;
};

// The line that names the process that made the entry's process, where that
// is not its named parent; empty otherwise.
[[nodiscard]] std::string CreatorNote(const PendingProcess& entry);
// What the note label shows: the update note and the creator's, either or both.
[[nodiscard]] std::string NoteLine(const DetailsPanel& panel);

// The width in twips that the label of that text takes when it shows text.
using PanelTextWidth = std::function<std::int32_t(PanelText, const std::string& text)>;

// The panel for a queue entry. The parent's company and description are read
// from its file when the entry is presented; the entry holds the program's only.
[[nodiscard]] DetailsPanel BuildDetailsPanel(const PendingProcess& entry, const std::string& parentCompany,
                                             const std::string& parentDescription, const PanelTextWidth& width);

// The full text behind one of the three.
[[nodiscard]] const std::string& FullText(const PendingProcess& entry, PanelText text) noexcept;
// Whether the panel shows that text shortened.
[[nodiscard]] bool IsCut(const DetailsPanel& panel, PanelText text) noexcept;

}  // namespace kavelin
