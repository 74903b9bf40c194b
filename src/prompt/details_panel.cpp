/*
 * Turns a queue entry into the captions of the prompt's details panel, and later answers questions
 * about them. BuildDetailsPanel measures each of the three long texts with the caller's width
 * function. It keeps a text whole when it fits, otherwise shortens it and sets the matching cut
 * flag. IsCut reads those flags back and FullText returns the unshortened source, so a tool tip
 * can show what a caption hides. The signer fields and the update note are left empty here.
 */
#include "prompt/details_panel.h"

#include "ui/text_fit.h"

namespace kavelin {
namespace {

// The caption a label shows for full: full itself when it fits, else its shortened form.
std::string Fitted(const PanelTextWidth& width, PanelText text, const std::string& full, bool& cut) {
  // A text exactly kPanelTextMaxTwips wide still fits; only a wider one is cut. cut is written on
  // every call, so the flag never keeps an earlier value.
  cut = width(text, full) > kPanelTextMaxTwips;
  if (!cut) return full;
  // The command line is shortened by FitParams and the two paths by FitPath, each to
  // kPanelFitBytes.
  return text == PanelText::Param ? FitParams(full, kPanelFitBytes) : FitPath(full, kPanelFitBytes);
}

}  // namespace

DetailsPanel BuildDetailsPanel(const PendingProcess& entry, const std::string& parentCompany,
                               const std::string& parentDescription, const PanelTextWidth& width) {
  DetailsPanel panel;
  panel.FileName = Fitted(width, PanelText::FileName, entry.ImagePath, panel.NameCut);
  panel.Param = Fitted(width, PanelText::Param, entry.CommandLine, panel.ParamCut);
  panel.Parent = Fitted(width, PanelText::Parent, entry.ParentPath, panel.ParentCut);
  panel.Pid = std::to_string(entry.Pid);
  panel.ParentPid = std::to_string(entry.ParentPid);
  panel.Size = "大小>  " + std::to_string(entry.FileSize) + " 字节";
  panel.Company = "公司>  " + entry.CompanyName;
  panel.Description = "描述>  " + entry.FileDescription;
  panel.ParentCompany = "公司>  " + parentCompany;
  panel.ParentDescription = "描述>  " + parentDescription;
  panel.CreatorNote = CreatorNote(entry);
  return panel;
}

std::string CreatorNote(const PendingProcess& entry) {
  // An entry whose CreatorPid is 0 gets no note.
  if (entry.CreatorPid == 0) return {};
  // The file name alone: the line shares its row with the update note.
  const std::string& path = entry.CreatorPath;
  const std::size_t slash = path.find_last_of('\\');
  // Example: a CreatorPath of C:\Tools\run.exe gives run.exe, a path with no backslash is kept
  // whole, and an empty path shows (n/a).
  const std::string name =
      path.empty() ? std::string("(n/a)") : path.substr(slash == std::string::npos ? 0 : slash + 1);
  return "创建者不是父程序: " + name + " (PID " + std::to_string(entry.CreatorPid) + ")";
}

std::string NoteLine(const DetailsPanel& panel) {
  if (panel.UpdateNote.empty()) return panel.CreatorNote;
  if (panel.CreatorNote.empty()) return panel.UpdateNote;
  // When both notes are set they are joined with two spaces between them.
  return panel.UpdateNote + "  " + panel.CreatorNote;
}

const std::string& FullText(const PendingProcess& entry, PanelText text) noexcept {
  switch (text) {
    case PanelText::Param: return entry.CommandLine;
    case PanelText::Parent: return entry.ParentPath;
    case PanelText::FileName: break;
  }
  // FileName, and any value outside the three named ones, falls through to the image path.
  return entry.ImagePath;
}

bool IsCut(const DetailsPanel& panel, PanelText text) noexcept {
  switch (text) {
    case PanelText::Param: return panel.ParamCut;
    case PanelText::Parent: return panel.ParentCut;
    case PanelText::FileName: break;
  }
  return panel.NameCut;
}

}  // namespace kavelin
