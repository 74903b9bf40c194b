#include "prompt/decision_prompt.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/diagnostics.h"
#include "notify/tip_sound.h"
#include "platform/this_thread.h"
#include "prompt/locate_file.h"
#include "prompt/tool_tip.h"
#include "prompt/waiting_texts.h"
#include "rules/rule_from_path.h"
#include "ui/app_message_box.h"
#include "facts/file_facts.h"
#include "facts/judged_file.h"
#include "facts/signature_text.h"
#include "watch/process_facts.h"

namespace kavelin {
namespace {

constexpr const char* kCompanyName = "CompanyName";
constexpr const char* kFileDescription = "FileDescription";

// A parent the watch could not find, or found started after its child (so
// not its parent), has nothing "终止父程序进程" could end.
bool HasParent(const PendingProcess& process) noexcept {
  return process.ParentPid > 0 && process.ParentCreationTime != 0;
}

bool HasParentFile(const PendingProcess& entry) noexcept {
  return entry.ParentPid > 0 && !entry.ParentPath.empty() && entry.ParentPath != kNotAvailable;
}

std::optional<KeptSigner> SignerIfValid(const SignatureChecker::Result& signature) {
  if (!signature || signature->State != platform::SignatureState::Valid || signature->Signer.empty()) {
    return std::nullopt;
  }
  return KeptSigner{OneLine(signature->Signer), signature->SignerKey};
}

}  // namespace

DecisionPrompt::DecisionPrompt(PromptServices services, PendingQueue& queue, DecisionRecorder& recorder,
                               const Settings& settings, std::string programDirectory, PromptView& view) noexcept
    : services_(services),
      queue_(queue),
      recorder_(recorder),
      settings_(settings),
      programDirectory_(std::move(programDirectory)),
      view_(view) {}

void DecisionPrompt::PresentQueue() noexcept {
  // A process queued during a commit's pause waits its turn: the commit
  // presents the next entry and shows the window itself when the pause ends.
  if (committing_) return;
  if (!loaded_) {
    SkipWithdrawn();
    if (queue_.HighestIndex() < queueIndex_) return;  // nothing waits to be presented
    if (!Load()) return;
  } else {
    CountArrivals();
    ApplyChoices();
  }
  view_.Show(true);
}

void DecisionPrompt::Withdraw(std::uint64_t hold) noexcept {
  if (hold == 0) return;
  const PendingQueue& queue = queue_;
  try {
    if (loaded_ && !committing_ && shown_.Hold == hold) {
      // On screen: the next process takes its place, as after a decision.
      committing_ = true;
      shown_.Hold = 0;
      Advance();
      committing_ = false;
      return;
    }
    for (std::int32_t index = queueIndex_; index <= queue.HighestIndex(); ++index) {
      if (queue.Entry(index).Hold == hold) {
        withdrawn_.insert(hold);
        if (loaded_) {
          CountWaiting();
          ApplyChoices();
        }
        return;
      }
    }
  } catch (...) {
    committing_ = false;
    // Left on screen or in the queue: deciding it acts on a hold that is over.
    diagnostics::Note({.Source = "prompt", .What = "withdrawing an ended process failed"});
  }
}

void DecisionPrompt::SkipWithdrawn() noexcept {
  const PendingQueue& queue = queue_;
  bool skipped = false;
  while (!withdrawn_.empty() && queueIndex_ <= queue.HighestIndex()) {
    const auto found = withdrawn_.find(queue.Entry(queueIndex_).Hold);
    if (found == withdrawn_.end()) break;
    withdrawn_.erase(found);
    ++queueIndex_;
    skipped = true;
  }
  if (skipped) queue_.DropBefore(queueIndex_);
}

bool DecisionPrompt::Load() noexcept {
  if (!view_.Load()) return false;  // the tip window comes with it, hidden
  loaded_ = true;
  tipVisible_ = false;
  draggedUnder_.reset();
  choices_ = PromptChoices{};  // a new window: nothing chosen, "kill the parent" clear
  try {
    SelectOption(PromptOption::Allow);
    std::int32_t screenWidth = 0, screenHeight = 0, width = 0, height = 0;
    view_.ScreenSize(screenWidth, screenHeight);
    view_.WindowSize(width, height);
    if (draggedPlace_ && draggedPlace_->MonLocate != settings_.MonLocate) draggedPlace_.reset();
    const std::optional<PromptPos> draggedTo =
        draggedPlace_ ? std::optional<PromptPos>(draggedPlace_->Pos) : std::nullopt;
    view_.MoveTo(PromptPlacement(settings_.MonLocate, draggedTo, screenWidth, screenHeight, width, height));
    ShowProcInfo();
  } catch (...) {
    // A step that fails is skipped; the window still opens to be decided,
    // perhaps with details missing, which is why it is written down.
    diagnostics::Note(
        {.Source = "prompt", .What = "showing a held process failed", .Pid = queue_.Entry(queueIndex_).Pid});
  }
  view_.MakeTopmost();
  choices_.TrustScope = kTrustProgram;
  ApplyChoices();
  promptOpen_ = true;
  return true;
}

void DecisionPrompt::Unload() noexcept {
  DropSignatureRequests();
  if (draggedUnder_) {
    PromptPos place = draggedPlace_ ? draggedPlace_->Pos : PromptPos{};
    view_.Position(place);
    draggedPlace_ = DraggedPlace{place, *draggedUnder_};
  }
  view_.Unload();
  loaded_ = false;
  tipVisible_ = false;
  promptOpen_ = false;
}

void DecisionPrompt::ShowProcInfo() {
  const PendingProcess& entry = queue_.Entry(queueIndex_);
  // The icons, and the parent's version strings, are read by the path: only
  // while the file there is held and is the one the watch judged (the
  // program's size and version strings were read so already, with its hash).
  PresentedFiles files = HoldPresentedFiles(entry);
  programChanged_ = files.ProgramChanged;
  parentChanged_ = files.ParentChanged;
  panel_ = BuildDetailsPanel(entry, files.ParentCompany, files.ParentDescription,
                             [this](PanelText label, const std::string& text) { return view_.TextWidth(label, text); });
  RequestSignatures(entry);
  view_.ShowDetails(panel_);
  shown_ = entry;  // before the choices, which depend on its parent
  SelectOption(PromptOption::Allow);
  view_.DrawIcons(programChanged_ ? std::string() : entry.ImagePath, parentChanged_ ? std::string() : entry.ParentPath);
  if (settings_.Sound) PlayTipSound(services_.Files, services_.Sound, programDirectory_);
  ++queueIndex_;
  queue_.DropBefore(queueIndex_);
  choices_.ApplyToSameFile = false;  // asked anew for every program
  CountWaiting();
  ApplyChoices();
}

namespace {

void HoldAndRead(platform::FileSystem& files, platform::FileVersionInfo& versions, const std::string& programPath,
                 const std::optional<platform::FileIdentity>& program, const std::string& parentPath,
                 const std::optional<platform::FileIdentity>& parent, PresentedFiles& held) noexcept {
  held.ProgramChanged = program && !PinJudgedFile(files, programPath, *program, held.Program);
  held.ParentChanged = parent && !PinJudgedFile(files, parentPath, *parent, held.Parent);
  if (held.ParentChanged) return;
  held.ParentCompany = GetVersionString(files, versions, parentPath, kCompanyName);
  held.ParentDescription = GetVersionString(files, versions, parentPath, kFileDescription);
}

}  // namespace

PresentedFiles DecisionPrompt::HoldPresentedFiles(const PendingProcess& entry) noexcept {
  PresentedFiles held;
  if (services_.Errands == nullptr) {
    HoldAndRead(services_.Files, services_.Versions, entry.ImagePath, entry.ImageIdentity, entry.ParentPath,
                entry.ParentIdentity, held);
    return held;
  }
  try {
    // The errand may outlive this call: it owns what it reads and fills.
    struct Errand {
      std::string ProgramPath;
      std::optional<platform::FileIdentity> Program;
      std::string ParentPath;
      std::optional<platform::FileIdentity> Parent;
      PresentedFiles Held;
    };
    auto errand = std::make_shared<Errand>(
        Errand{entry.ImagePath, entry.ImageIdentity, entry.ParentPath, entry.ParentIdentity, {}});
    if (services_.Errands->RunWithin(kPresentedFilesDeadline, [errand](ErrandPlatform& platform) {
          HoldAndRead(platform.Files(), platform.Versions(), errand->ProgramPath, errand->Program, errand->ParentPath,
                      errand->Parent, errand->Held);
        })) {
      return std::move(errand->Held);
    }
  } catch (...) {
    // No memory for the errand: as a file that could not be held.
  }
  diagnostics::Note({.Source = "prompt",
                     .What = "holding a presented program's files took too long: shown as changed since judged",
                     .Path = entry.ImagePath});
  held.ProgramChanged = entry.ImageIdentity.has_value();
  held.ParentChanged = entry.ParentIdentity.has_value();
  return held;
}

bool DecisionPrompt::IsWithdrawn(const PendingProcess& entry) const noexcept {
  return !withdrawn_.empty() && withdrawn_.contains(entry.Hold);
}

void DecisionPrompt::CountWaiting() noexcept {
  const PendingQueue& queue = queue_;
  std::int32_t waiting = 0;
  std::int32_t sameFile = 0;
  for (std::int32_t index = queueIndex_; index <= queue.HighestIndex(); ++index) {
    const PendingProcess& entry = queue.Entry(index);
    if (IsWithdrawn(entry)) continue;
    ++waiting;
    if (RunsShownFile(entry)) ++sameFile;
  }
  choices_.Waiting = waiting;
  choices_.SameFileWaiting = sameFile;
  if (sameFile == 0) choices_.ApplyToSameFile = false;
  countedTo_ = std::max(queue.HighestIndex(), queueIndex_ - 1);
}

void DecisionPrompt::CountArrivals() noexcept {
  const PendingQueue& queue = queue_;
  for (std::int32_t index = std::max(countedTo_ + 1, queueIndex_); index <= queue.HighestIndex(); ++index) {
    const PendingProcess& entry = queue.Entry(index);
    if (IsWithdrawn(entry)) continue;
    ++choices_.Waiting;
    if (RunsShownFile(entry)) ++choices_.SameFileWaiting;
  }
  countedTo_ = std::max(countedTo_, queue.HighestIndex());
}

bool DecisionPrompt::RunsShownFile(const PendingProcess& entry) const noexcept {
  // Only a file that was read and is still the one judged is the same file.
  return entry.Hold != 0 && !shown_.ImageHash.empty() && !programChanged_ && entry.ImageHash == shown_.ImageHash;
}

std::int32_t DecisionPrompt::Undecided() const noexcept {
  return (loaded_ && !committing_ ? 1 : 0) + (loaded_ ? choices_.Waiting : 0);
}

void DecisionPrompt::SetApplyToSameFile(bool apply) noexcept {
  choices_.ApplyToSameFile = apply && choices_.SameFileWaiting > 0;
  ApplyChoices();
}

void DecisionPrompt::BlockAll() noexcept {
  if (!loaded_ || committing_) return;
  try {
    const std::int32_t undecided = Undecided();
    const int answer = AppMessageBox(services_.Boxes, nullptr, BlockAllQuestion(undecided),
                                     platform::kMbIconQuestion | platform::kMbYesNo);
    if (answer != platform::kIdYes) return;
  } catch (...) {
    diagnostics::Note({.Source = "prompt", .What = "asking to block every waiting program failed"});
    return;
  }
  // Whatever joined the queue while the question was open is ended too: the
  // user asked for every waiting program.
  (void)EndAllUndecided();
}

std::int32_t DecisionPrompt::EndAllUndecided() noexcept {
  const PendingQueue& queue = queue_;
  const std::int32_t last = queue.HighestIndex();
  std::int32_t ended = 0;
  try {
    std::vector<const PendingProcess*> undecided;
    if (loaded_ && !committing_ && shown_.Hold != 0) undecided.push_back(&shown_);
    for (std::int32_t index = queueIndex_; index <= last; ++index) {
      const PendingProcess& entry = queue.Entry(index);
      if (!IsWithdrawn(entry)) undecided.push_back(&entry);
    }
    std::vector<HoldId> holds;
    holds.reserve(undecided.size());
    for (const PendingProcess* entry : undecided) holds.push_back(entry->Hold);
    // Not waited for, and taken from the holds together: once the system has
    // taken the request, none of its code runs, and ending thousands one by
    // one would keep this thread from answering.
    const std::vector<bool> done = services_.Held.EndManyWithoutWaiting(holds, 0);
    const platform::SystemTime time = services_.Clock.LocalTime();
    std::vector<DecidedProcess> processes;
    std::vector<LogMode> modes;
    processes.reserve(undecided.size());
    modes.reserve(undecided.size());
    for (std::size_t i = 0; i < undecided.size(); ++i) {
      const bool gone = i < done.size() && done[i];
      // As EndShown: one the system would not end runs, and the log says so.
      if (!gone && holds[i] != 0) services_.Held.Release(holds[i]);
      processes.push_back(RecordedFacts(*undecided[i]));
      modes.push_back(gone ? LogMode::UserBlock : LogMode::UserBlockFailed);
      ++ended;
    }
    shown_.Hold = 0;
    recorder_.RecordMany(processes, time, modes);
  } catch (...) {
    // Those not reached stay held; the prompt presents them as before.
    diagnostics::Note({.Source = "prompt", .What = "ending every waiting program failed"});
    return ended;
  }
  withdrawn_.clear();
  if (queueIndex_ <= last) queueIndex_ = last + 1;
  queue_.DropBefore(queueIndex_);
  choices_.Waiting = choices_.SameFileWaiting = 0;
  choices_.ApplyToSameFile = false;
  countedTo_ = queueIndex_ - 1;
  // A commit under way (its pause, its message box) finds the queue worked
  // off and closes the prompt itself.
  if (!committing_) {
    queue_.Erase();
    if (loaded_) Unload();
  }
  return ended;
}

void DecisionPrompt::ApplyToSameFile(LogMode shownMode) {
  if (!choices_.ApplyToSameFile || choices_.SameFileWaiting == 0) return;
  const PendingQueue& queue = queue_;
  const std::int32_t detail = shownMode == LogMode::UserTrust ? choices_.TrustScope : 0;
  std::vector<const PendingProcess*> same;
  for (std::int32_t index = queueIndex_; index <= queue.HighestIndex(); ++index) {
    const PendingProcess& entry = queue.Entry(index);
    if (entry.Hold != 0 && !IsWithdrawn(entry) && entry.ImageHash == shown_.ImageHash) same.push_back(&entry);
  }
  std::vector<HoldId> holds;
  holds.reserve(same.size());
  for (const PendingProcess* entry : same) holds.push_back(entry->Hold);
  const bool ends = choices_.Option == PromptOption::Block || choices_.Option == PromptOption::Ban;
  // The parent is ended only for the program shown: the others have parents
  // of their own. Ended together, as by "全部阻止".
  const std::vector<bool> done = ends ? services_.Held.EndManyWithoutWaiting(holds, 0) : std::vector<bool>();
  std::vector<DecidedProcess> processes;
  std::vector<LogMode> modes;
  for (std::size_t i = 0; i < same.size(); ++i) {
    LogMode mode = shownMode;
    if (!ends) {
      services_.Held.Release(holds[i]);
    } else {
      const bool gone = i < done.size() && done[i];
      if (!gone) services_.Held.Release(holds[i]);
      if (choices_.Option == PromptOption::Block) {
        mode = gone ? LogMode::UserBlock : LogMode::UserBlockFailed;
      } else {
        mode = gone ? LogMode::UserBan : LogMode::UserBanFailed;
      }
    }
    withdrawn_.insert(holds[i]);
    processes.push_back(RecordedFacts(*same[i]));
    modes.push_back(mode);
  }
  recorder_.RecordMany(processes, commitTime_, modes, detail);
  choices_.ApplyToSameFile = false;
}

void DecisionPrompt::RequestSignatures(const PendingProcess& entry) {
  DropSignatureRequests();
  programSignature_.reset();
  if (programChanged_) {
    panel_.Signer = kSignatureOfChangedFile;
  } else {
    programTicket_ = services_.Signatures.Request(entry.ImagePath, entry.ImageIdentity);
    panel_.Signer = kSignatureChecking;
  }
  if (HasParentFile(entry) && parentChanged_) {
    panel_.ParentSigner = kSignatureOfChangedFile;
  } else if (HasParentFile(entry)) {
    parentTicket_ = services_.Signatures.Request(entry.ParentPath, entry.ParentIdentity);
    panel_.ParentSigner = kSignatureChecking;
  }
  // A trusted program whose file was replaced at its place: said at once,
  // with the signers compared once the new one is known.
  replaced_.reset();
  oldSigner_.reset();
  std::vector<RuleRecord> rules;
  if (services_.Rules.ReadRules(rules)) replaced_ = FindReplacedTrust(rules, entry.ImagePath, entry.ImageHash);
  if (replaced_) oldSigner_ = services_.Signers.SignerOf(replaced_->Rule.Hash.Read());
  ShowProgramNote(entry.Proof);
}

void DecisionPrompt::ShowProgramNote(ImageProof proof) {
  if (*ImageProofNote(proof) != '\0') {
    // A file that is not shown to be the program that runs vouches for
    // nothing, and whatever else is said of it says so first.
    panel_.UpdateNote = ImageProofNote(proof);
  } else if (programChanged_) {
    panel_.UpdateNote = kJudgedFileChanged;
  } else if (replaced_) {
    // The signers are compared once the new one is known.
    panel_.UpdateNote = UpdateNote(oldSigner_, programSignature_ ? *programSignature_ : std::nullopt);
  } else {
    panel_.UpdateNote.clear();
  }
}

void DecisionPrompt::DropSignatureRequests() noexcept {
  if (programTicket_ != 0) services_.Signatures.Drop(programTicket_);
  if (parentTicket_ != 0) services_.Signatures.Drop(parentTicket_);
  programTicket_ = parentTicket_ = 0;
}

void DecisionPrompt::SignaturesReady() noexcept {
  if (!loaded_) return;
  try {
    bool changed = false;
    SignatureChecker::Answer answer;
    if (programTicket_ != 0 && services_.Signatures.Take(programTicket_, answer)) {
      programTicket_ = 0;
      if (answer.FileChanged) {
        // Whoever signed the file at the path now did not sign the one judged.
        programChanged_ = true;
        panel_.Signer = kSignatureOfChangedFile;
        CountWaiting();  // none runs the file judged any longer
        ApplyChoices();  // "以后不再拦截" is offered no longer
      } else {
        panel_.Signer = SignatureText(answer.Signature);
        programSignature_ = std::move(answer.Signature);
      }
      ShowProgramNote(shown_.Proof);
      changed = true;
    }
    if (parentTicket_ != 0 && services_.Signatures.Take(parentTicket_, answer)) {
      parentTicket_ = 0;
      parentChanged_ = parentChanged_ || answer.FileChanged;
      panel_.ParentSigner = answer.FileChanged ? kSignatureOfChangedFile : SignatureText(answer.Signature);
      changed = true;
    }
    if (changed) view_.ShowDetails(panel_);
  } catch (...) {
    // Told by the checker's wake-up, which has no one to tell: the panel
    // keeps saying the signatures are being checked.
    diagnostics::Note({.Source = "prompt", .What = "showing the signatures failed", .Pid = shown_.Pid});
  }
}

std::optional<KeptSigner> DecisionPrompt::ValidSigner() const {
  return programSignature_ ? SignerIfValid(*programSignature_) : std::nullopt;
}

void DecisionPrompt::CopyDetails() noexcept {
  if (!loaded_) return;
  try {
    const auto line = [](const char* name, const std::string& value) { return std::string(name) + value + "\r\n"; };
    const auto signature = [](const std::string& shown) {
      // The panel's line without its label.
      const std::string_view label = "签名>  ";
      return shown.rfind(label, 0) == 0 ? shown.substr(label.size()) : shown;
    };
    std::string text = line("程序: ", shown_.ImagePath) + line("参数: ", shown_.CommandLine) +
                       line("PID: ", std::to_string(shown_.Pid)) + line("MD5: ", shown_.ImageHash) +
                       line("签名: ", signature(panel_.Signer)) + line("公司: ", shown_.CompanyName) +
                       line("描述: ", shown_.FileDescription);
    if (!panel_.UpdateNote.empty()) text += panel_.UpdateNote + "\r\n";
    text += line("父程序: ", shown_.ParentPath) + line("父程序 PID: ", std::to_string(shown_.ParentPid)) +
            line("父程序 MD5: ", shown_.ParentHash) + line("父程序签名: ", signature(panel_.ParentSigner));
    if (shown_.CreatorPid != 0) {
      // Who really made it, where that is not the parent it names.
      text += line("创建者: ", shown_.CreatorPath) + line("创建者 PID: ", std::to_string(shown_.CreatorPid));
    }
    (void)services_.Clipboard.SetText(text);  // an empty paste shows the user it failed
  } catch (...) {
    // A click has no one to tell; the user can copy again.
    diagnostics::Note({.Source = "prompt", .What = "no memory to copy the details", .Pid = shown_.Pid});
  }
}

void DecisionPrompt::SelectOption(PromptOption option) noexcept {
  choices_.Option = option;
  ApplyChoices();
}

void DecisionPrompt::ChooseTrustScope(std::int32_t item) noexcept {
  choices_.TrustScope = item;
  ApplyChoices();
}

void DecisionPrompt::SetKillParent(bool kill) noexcept {
  choices_.KillParent = kill;
  ApplyChoices();
}

bool DecisionPrompt::TrustOffered() const noexcept {
  // Nothing of it was judged to trust: its file is not the program that
  // runs, or what the prompt would trust is no longer at its path.
  return *ImageProofNote(shown_.Proof) == '\0' && !programChanged_;
}

void DecisionPrompt::ApplyChoices() noexcept {
  choices_.TrustEnabled = TrustOffered();
  if (!choices_.TrustEnabled && choices_.Option == PromptOption::Trust) choices_.Option = PromptOption::Allow;
  const ChoiceEnabling enabling = EnablingFor(choices_.Option, HasParent(shown_));
  choices_.ComboEnabled = enabling.Combo;
  choices_.CheckEnabled = enabling.Check;
  if (loaded_) view_.ShowChoices(choices_);
}

void DecisionPrompt::Commit() noexcept {
  // Not again while a commit runs: its message box and its pause serve
  // window messages, and the process on screen is decided already.
  if (!loaded_ || committing_) return;
  committing_ = true;
  try {
    // The process shown is acted on through its hold, never by its PID, which
    // may name another process by now.
    LogMode mode = LogMode::UserAllow;
    switch (choices_.Option) {
      case PromptOption::Allow:
        services_.Held.Release(shown_.Hold);
        mode = LogMode::UserAllow;
        break;
      case PromptOption::Block: mode = EndShown() ? LogMode::UserBlock : LogMode::UserBlockFailed; break;
      case PromptOption::Trust:
        services_.Held.Release(shown_.Hold);
        StoreTrust();
        mode = LogMode::UserTrust;
        break;
      case PromptOption::Ban:
        mode = EndShown() ? LogMode::UserBan : LogMode::UserBanFailed;
        StoreBan();
        break;
      case PromptOption::None: break;
    }
    if (EndsParent()) EndParent();
    Record(mode);
    ApplyToSameFile(mode);
    Advance();
  } catch (...) {
    // The window stays on this process; the user can confirm again. What
    // was done before the failure (a release, a rule) stands, so it is written down.
    diagnostics::Note({.Source = "prompt", .What = "committing a decision failed", .Pid = shown_.Pid});
  }
  committing_ = false;
}

bool DecisionPrompt::EndsParent() const noexcept {
  // A tick left over from an earlier process counts only where the box is
  // offered: with "阻止" or "封禁该程序", and a parent to end.
  return choices_.KillParent && choices_.CheckEnabled;
}

bool DecisionPrompt::EndShown() noexcept {
  if (services_.Held.End(shown_.Hold, 0)) return true;
  // The system refused to end it. Kept suspended, nobody would ever let it
  // go: it runs, and the log says that blocking it failed.
  services_.Held.Release(shown_.Hold);
  return false;
}

void DecisionPrompt::EndParent() noexcept {
  // The parent's PID names whichever process has it now: end it only while
  // it is still the process the watch found as the parent.
  if (!HasParent(shown_)) return;
  const std::unique_ptr<platform::ProcessHandle> parent =
      services_.Processes.Open(static_cast<std::uint32_t>(shown_.ParentPid));
  std::uint64_t created = 0;
  if (!parent || !parent->CreationTime(created) || created != shown_.ParentCreationTime) return;
  if (!parent->Terminate(0)) {
    // The user asked for it and is not told otherwise: the decision itself stands.
    const std::uint32_t error = platform::LastSystemError();
    diagnostics::Note({.Source = "prompt",
                       .What = "ending the parent failed",
                       .Pid = static_cast<std::uint32_t>(shown_.ParentPid),
                       .SystemError = error});
  }
}

void DecisionPrompt::StoreTrust() {
  bool unwritten = false;
  // Each rule takes the hash the watch judged the file by: the file on disk
  // may have been swapped while the prompt was open, and what was judged is
  // what the user trusts. A file that could not be read then gets no rule.
  const auto store = [this, &unwritten](const std::string& path, const FileHashes& hashes, RuleKind kind,
                                        RuleRecord& rule) {
    const RuleResult result =
        MakeRuleWithHash(services_.Files, services_.Rules, RulePlace::PromptTrust, path, kind, hashes);
    rule = result.Rule;
    unwritten = unwritten || result.Outcome == RuleOutcome::NotStored;
    return result.Outcome == RuleOutcome::Stored;
  };
  const auto show = [this](const RuleRecord& rule) {
    if (services_.RuleManager.RuleManagerOpen()) services_.RuleManager.AddRuleToLists(rule);
  };
  // A program (or parent) whose file was found to be another than the one
  // judged is not trusted from here: what the user saw of it may describe
  // the other file.
  const FileHashes programHashes = programChanged_ ? FileHashes{} : FileHashes{shown_.ImageHash, shown_.ImageSha256};
  const FileHashes parentHashes = parentChanged_ ? FileHashes{} : FileHashes{shown_.ParentHash, shown_.ParentSha256};
  // An update of a trusted program keeps its one record, with the new hash.
  const auto storeProgram = [&](RuleRecord& rule) {
    if (replaced_ && !programHashes.Md5.empty() &&
        services_.Rules.ReplaceHash(replaced_->RecordNumber, replaced_->Rule, programHashes)) {
      // The old file's signer goes unless another rule (its parent rule)
      // still names that file.
      const std::string oldHash = replaced_->Rule.Hash.Read();
      std::vector<RuleRecord> left;
      if (services_.Rules.ReadRules(left) && std::none_of(left.begin(), left.end(), [&oldHash](const RuleRecord& r) {
            return r.Hash.Read() == oldHash;
          })) {
        (void)services_.Signers.Forget(oldHash);
      }
      rule = replaced_->Rule;
      rule.Hash.Assign(shown_.ImageHash);
      if (services_.RuleManager.RuleManagerOpen()) services_.RuleManager.RulesReplaced();
      return false;  // nothing added to the lists
    }
    return store(shown_.ImagePath, programHashes, RuleKind::TrustedProgram, rule);
  };
  // Kept before the rule is, so that the rule manager lists it with its signer.
  if (choices_.TrustScope != kTrustParent && !programHashes.Md5.empty()) {
    if (const auto signer = ValidSigner()) (void)services_.Signers.Put(shown_.ImageHash, *signer);
  }
  RuleRecord program, parent;
  switch (choices_.TrustScope) {
    case kTrustProgram:
      if (storeProgram(program)) show(program);
      break;
    case kTrustParent:
      if (store(shown_.ParentPath, parentHashes, RuleKind::TrustedParent, parent)) show(parent);
      break;
    default: {  // both, the program first
      const bool programStored = storeProgram(program);
      const bool parentStored = store(shown_.ParentPath, parentHashes, RuleKind::TrustedParent, parent);
      if (programStored) show(program);
      if (parentStored) show(parent);
      break;
    }
  }
  // Trust.dat could not be written (another program holds it locked): the
  // user must know that the next start will be asked about again. The
  // program runs all the same, as chosen.
  if (unwritten) AppMessageBox(services_.Boxes, nullptr, std::string(kRuleNotStoredText), platform::kMbIconWarning);
}

void DecisionPrompt::StoreBan() {
  const RuleResult result = MakeRuleFromPath(services_.Files, services_.Rules, RulePlace::PromptBan, shown_.ImagePath,
                                             RuleKind::BannedProgram);
  if (result.Outcome == RuleOutcome::Stored) {
    if (services_.RuleManager.RuleManagerOpen()) services_.RuleManager.AddRuleToLists(result.Rule);
  } else if (result.Outcome == RuleOutcome::BanFailed) {
    AppMessageBox(services_.Boxes, nullptr, std::string(MessageFor(RulePlace::PromptBan, result.Outcome)),
                  platform::kMbIconWarning);
  }
}

void DecisionPrompt::Record(LogMode mode) {
  std::int32_t detail = 0;
  switch (mode) {
    case LogMode::UserTrust: detail = choices_.TrustScope; break;
    case LogMode::UserBlock:
    case LogMode::UserBan:
    case LogMode::UserBlockFailed:
    case LogMode::UserBanFailed: detail = EndsParent() ? 1 : 0; break;
    default: break;
  }
  commitTime_ = services_.Clock.LocalTime();
  recorder_.Record(RecordedFacts(shown_), commitTime_, mode, detail);
}

void DecisionPrompt::Advance() {
  SkipWithdrawn();
  if (queue_.HighestIndex() < queueIndex_) {
    queue_.Erase();
    Unload();
    return;
  }
  view_.Show(false);
  if (tipVisible_) {
    view_.HideTip();  // it belongs to the process just decided
    tipVisible_ = false;
  }
  services_.Pump.PumpWait(kPromptPauseMs);
  // The pause serves window messages: "全部阻止" or the exit may have ended
  // every waiting program meanwhile.
  SkipWithdrawn();
  if (!loaded_) return;
  if (queue_.HighestIndex() < queueIndex_) {
    queue_.Erase();
    Unload();
    return;
  }
  ShowProcInfo();
  view_.Show(true);
}

void DecisionPrompt::HoverText(PanelText text) noexcept {
  if (!loaded_ || tipVisible_ || !IsCut(panel_, text)) return;
  try {
    const std::string& full = FullText(shown_, text);
    std::int32_t labelLeft = 0, labelTop = 0, tipWidth = 0, tipHeight = 0, screenWidth = 0, screenHeight = 0;
    view_.TextScreenPlace(text, labelLeft, labelTop);
    view_.TipSize(full, tipWidth, tipHeight);
    view_.ScreenSize(screenWidth, screenHeight);
    // The command line cannot be shown in Explorer, so its tip takes no click.
    view_.ShowTip(full, TipLeft(labelLeft, tipWidth, screenWidth), labelTop, text != PanelText::Param);
    tipVisible_ = true;
    tipSource_ = text;
  } catch (...) {
    // A mouse move has no one to tell: the text stays cut, and the next move tries again.
    diagnostics::Note({.Source = "prompt", .What = "showing a tip failed", .Pid = shown_.Pid});
  }
}

void DecisionPrompt::HoverPanel() noexcept {
  if (!tipVisible_) return;
  view_.HideTip();
  tipVisible_ = false;
}

void DecisionPrompt::ClickPath(PanelText text) noexcept {
  if (!loaded_ || text == PanelText::Param) return;
  LocateFile(services_.Files, services_.Shell, services_.Boxes, FullText(shown_, text), nullptr);
}

void DecisionPrompt::ClickTip() noexcept {
  if (!tipVisible_) return;
  view_.HideTip();
  tipVisible_ = false;
  if (tipSource_ != PanelText::Param)
    LocateFile(services_.Files, services_.Shell, services_.Boxes, FullText(shown_, tipSource_), nullptr);
}

void DecisionPrompt::WindowDragged() noexcept {
  if (loaded_) draggedUnder_ = settings_.MonLocate;
}

}  // namespace kavelin
