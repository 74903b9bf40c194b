#pragma once
// The decision prompt, frm_Mon: it presents the pending queue one process at
// a time and carries out the user's choice. A commit acts on the process (and
// its parent when asked), stores trust rules or a ban, writes the log,
// announces the decision, and then presents the next queued process or, when
// none is left, closes. The window is a PromptView that reports the user's
// actions here; everything else goes through the platform seams.
//
// The state below lives as long as the program; the window comes and goes.
// QueueIndex is the index of the next entry to present and only ever grows:
// the watch queues the next process at PendingLast + 1, which is exactly
// QueueIndex once the queue has been worked off and erased.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "facts/errand_threads.h"
#include "facts/judged_file.h"
#include "facts/signature_checker.h"
#include "settings/settings.h"
#include "log/log_record.h"
#include "log/log_store.h"
#include "notify/decision_recorder.h"
#include "notify/info_announcer.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/file_version.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "platform/sound_player.h"
#include "prompt/details_panel.h"
#include "prompt/prompt_choices.h"
#include "prompt/prompt_placement.h"
#include "prompt/prompt_view.h"
#include "prompt/rule_manager_lists.h"
#include "rules/rule_store.h"
#include "rules/signer_book.h"
#include "rules/trusted_update.h"
#include "watch/held_processes.h"
#include "watch/pending_queue.h"

namespace kavelin {

// Said when a trust rule chosen at the prompt could not be written to Trust.dat.
inline constexpr std::string_view kRuleNotStoredText = "无法完成操作";

// How long the prompt waits for the files of a program it presents to be held
// and their version strings read, and likewise for their icons. Both take a
// few milliseconds; a file that another program holds up longer is presented
// as one that changed since it was judged.
inline constexpr std::chrono::milliseconds kPresentedFilesDeadline{250};

// The hidden pause between two presented processes, in milliseconds.
inline constexpr std::uint32_t kPromptPauseMs = 200;

// What the prompt works with; everything outlives the prompt.
struct PromptServices {
  platform::Processes& Processes;
  platform::FileSystem& Files;
  platform::FileVersionInfo& Versions;
  platform::Clock& Clock;
  platform::MessagePump& Pump;
  platform::MessageBoxes& Boxes;
  platform::SoundPlayer& Sound;
  platform::Shell& Shell;
  RuleStore& Rules;
  RuleManagerLists& RuleManager;
  // Every process the prompt lets run or ends goes through its hold here.
  HeldProcesses& Held;
  // The program's and the parent's signatures, checked after they are shown.
  SignatureChecker& Signatures;
  SignerBook& Signers;
  platform::Clipboard& Clipboard;
  // Where the presented files are held and read, each time within
  // kPresentedFilesDeadline; nullptr reads them at once through Files and
  // Versions.
  ErrandThreads* Errands = nullptr;
};

// The files of a program presented, held while it is shown, and what was read
// of its parent's. A file not held (changed since judged, gone, or held up
// past the deadline) has its Changed set.
struct PresentedFiles {
  PinnedFile Program;
  PinnedFile Parent;
  bool ProgramChanged = false;
  bool ParentChanged = false;
  std::string ParentCompany;
  std::string ParentDescription;
};

class DecisionPrompt {
 public:
  // queue is the one the watch's held processes join: the prompt presents
  // it by its own index, drops what it has taken and erases it once worked
  // off. recorder logs and announces what is decided here. settings are read
  // when they are used, so changes made meanwhile count.
  DecisionPrompt(PromptServices services, PendingQueue& queue, DecisionRecorder& recorder, const Settings& settings,
                 std::string programDirectory, PromptView& view) noexcept;

  // The watch has queued a process: opens the prompt when it is closed
  // (presenting entry QueueIndex) and shows it. During a commit the prompt
  // shows itself again once it has presented the next process.
  void PresentQueue() noexcept;
  // The held process of hold has been ended before its decision: the prompt
  // moves on from it when it shows it, and never presents it when it waits
  // in the queue. What was done to it is recorded elsewhere.
  void Withdraw(std::uint64_t hold) noexcept;

  // The user's actions.
  void SelectOption(PromptOption option) noexcept;
  void ChooseTrustScope(std::int32_t item) noexcept;
  void SetKillParent(bool kill) noexcept;
  // The "确    定" button: carries out the chosen option.
  void Commit() noexcept;
  // The mouse over one of the three long texts, over the panel's empty area,
  // and a click on a path or on the tip.
  void HoverText(PanelText text) noexcept;
  void HoverPanel() noexcept;
  void ClickPath(PanelText text) noexcept;
  void ClickTip() noexcept;
  // The user has dragged the window to another place.
  void WindowDragged() noexcept;
  // The checker has answered: the signatures shown so far as being checked
  // are put in their place.
  void SignaturesReady() noexcept;
  // "复制详细信息": the process shown, as text, for asking someone else.
  void CopyDetails() noexcept;
  // The box that applies the next commit to the waiting programs of the same file.
  void SetApplyToSameFile(bool apply) noexcept;
  // "全部阻止": after one question, every program waiting for a decision is
  // ended and logged as blocked, and the prompt closes.
  void BlockAll() noexcept;
  // The same without the question (the exit asks its own): returns how many
  // were ended or tried.
  std::int32_t EndAllUndecided() noexcept;
  // The programs still to be decided: the one shown (unless its commit is
  // under way) and those waiting behind it.
  [[nodiscard]] std::int32_t Undecided() const noexcept;

  [[nodiscard]] bool PromptOpen() const noexcept { return promptOpen_; }
  [[nodiscard]] std::int32_t QueueIndex() const noexcept { return queueIndex_; }
  [[nodiscard]] const PromptChoices& Choices() const noexcept { return choices_; }
  // The process on screen, as copied when it was presented.
  [[nodiscard]] const PendingProcess& Shown() const noexcept { return shown_; }
  [[nodiscard]] const platform::SystemTime& CommitTime() const noexcept { return commitTime_; }

 private:
  bool Load() noexcept;
  void Unload() noexcept;
  void ShowProcInfo();
  [[nodiscard]] PresentedFiles HoldPresentedFiles(const PendingProcess& entry) noexcept;
  void ApplyChoices() noexcept;
  // Whether "以后不再拦截" may be chosen for the process shown.
  [[nodiscard]] bool TrustOffered() const noexcept;
  // Step 1 of a commit; returns the log mode.
  LogMode Act();
  void StoreTrust();
  void StoreBan();
  void Record(LogMode mode);
  void Advance();
  // Moves the queue index past entries withdrawn before they were presented.
  void SkipWithdrawn() noexcept;
  // Counts the waiting programs, and those of the shown file, into the choices.
  void CountWaiting() noexcept;
  // Adds those queued since the last count: a flood's arrivals cost one look each.
  void CountArrivals() noexcept;
  // Whether entry counts as one of the shown file's.
  [[nodiscard]] bool RunsShownFile(const PendingProcess& entry) const noexcept;
  [[nodiscard]] bool IsWithdrawn(const PendingProcess& entry) const noexcept;
  // Carries the commit's option out on the waiting programs of the same file,
  // each logged as the one shown; they are never presented.
  void ApplyToSameFile(LogMode shownMode);
  // The user asked for the parent to be ended and the box was offered.
  [[nodiscard]] bool EndsParent() const noexcept;
  // Ends the process shown; false (and it runs) when the system refused.
  bool EndShown() noexcept;
  // "终止父程序进程": ends the parent while its PID still names it.
  void EndParent() noexcept;
  void RequestSignatures(const PendingProcess& entry);
  // The note under the details: the image's proof first, then a file
  // changed since it was judged, then the update of a trusted program.
  void ShowProgramNote(ImageProof proof);
  void DropSignatureRequests() noexcept;
  // The signer to keep for a rule made now: the program's, with its key,
  // when its signature was checked and holds.
  [[nodiscard]] std::optional<KeptSigner> ValidSigner() const;

  PromptServices services_;
  PendingQueue& queue_;
  DecisionRecorder& recorder_;
  const Settings& settings_;
  std::string programDirectory_;
  PromptView& view_;

  bool promptOpen_ = false;
  // Where the user last left a dragged prompt in this run. A change of the
  // MonLocate setting since then places the next prompt by the setting.
  std::optional<DraggedPlace> draggedPlace_;
  // The setting at the latest drag of the window on screen; none while it has
  // not been dragged, so closing it where it was placed remembers nothing.
  std::optional<std::int32_t> draggedUnder_;
  std::int32_t queueIndex_ = 0;
  // Holds of queued processes not presented yet that have been withdrawn.
  std::unordered_set<std::uint64_t> withdrawn_;
  // The highest queue index counted into choices_.Waiting.
  std::int32_t countedTo_ = -1;
  bool loaded_ = false;
  bool committing_ = false;
  PromptChoices choices_;
  PendingProcess shown_;
  DetailsPanel panel_;
  platform::SystemTime commitTime_{};
  bool tipVisible_ = false;
  PanelText tipSource_ = PanelText::FileName;
  SignatureChecker::Ticket programTicket_ = 0;
  SignatureChecker::Ticket parentTicket_ = 0;
  std::optional<SignatureChecker::Result> programSignature_;  // once checked
  // The file at the program's path was found not to be the one judged (when
  // the prompt showed it, or when its signature was to be checked): nothing
  // more is shown of it, and it is not trusted from the prompt.
  bool programChanged_ = false;
  bool parentChanged_ = false;  // the same for the parent's file
  // A trusted program of the same path with another hash, and its signer.
  std::optional<ReplacedTrust> replaced_;
  std::optional<KeptSigner> oldSigner_;
};

}  // namespace kavelin
