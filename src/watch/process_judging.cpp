// Judging an examined process and handing the decision on: the facts the
// trust policy asks for are gathered here, and what it decides is carried out.
#include "watch/process_watch.h"

#include <optional>
#include <utility>

#include "common/diagnostics.h"
#include "rules/rule_record.h"
#include "watch/image_path.h"
#include "watch/process_facts.h"

namespace kavelin {
namespace {

// How long a judged process's command line is waited for.
constexpr std::uint64_t kCommandLineWaitMs = 300;

}  // namespace

bool ProcessWatch::Advance(Examination& exam, std::uint64_t nowMs) {
  if (exam.Decision) return HandOn(exam, nowMs);
  if (exam.Ended) {
    // Ended before it could be judged: nothing to let run, and its PID may
    // already name another process.
    if (exam.Hold != 0) services_.Held.Forget(exam.Hold);
    exam.Hold = 0;
    return true;
  }
  if (exam.Path.empty()) {
    if (nowMs - exam.FirstSeenMs < kImagePathBudgetMs) return false;
    // Cannot be named: it runs, and the user is told, not left to guess.
    LetGo(exam);
    exam.Path = std::string(kNotAvailable);
    exam.Decision = Describe(exam, WatchDecision::Kind::NotHeld, ParentOf(exam));
    exam.JudgedMs = exam.NextAttemptMs = nowMs;
    return HandOn(exam, nowMs);
  }
  if (nowMs < exam.NextAttemptMs) return false;
  if (exam.HoldFailed && exam.Hold == 0 && !exam.VouchedByCache && nowMs - exam.FirstSeenMs < kHoldRetryMs) {
    exam.HoldFailed = false;
    Hold(exam, exam.Path);
    if (exam.Ended) return false;  // taken as ended next round
    if (exam.Hold == 0) {
      exam.NextAttemptMs = nowMs + kQuickRetryDelayMs;
      return false;
    }
  }
  return Judge(exam, nowMs);
}

bool ProcessWatch::HandOn(Examination& exam, std::uint64_t nowMs) {
  if (nowMs < exam.NextAttemptMs) return false;
  if (!Described(exam, nowMs)) return false;
  WatchDecision& decision = *exam.Decision;
  std::string& commandLine = decision.Process.CommandLine;
  // Empty: not readable; "(n/a)": read as empty, as a process that is still
  // starting shows it under Wine. Either may be set up a moment later; a
  // process that has ended never will, and keeps what it was given.
  const bool waiting = nowMs - exam.JudgedMs < kCommandLineWaitMs;
  if (commandLine.empty() || (commandLine == kNotAvailable && waiting)) {
    std::string read = GetProcessCommandLine(services_.Processes, exam.Process.Pid);
    if (!read.empty()) commandLine = std::move(read);
    if ((commandLine.empty() || commandLine == kNotAvailable) && waiting && StillRunning(exam.Process)) {
      exam.NextAttemptMs = nowMs + kQuickRetryDelayMs;
      return false;
    }
  }
  if (!services_.Sink.Decided(decision)) {
    // The window thread has not taken what it was handed: this waits its
    // turn, and stays held meanwhile.
    exam.NextAttemptMs = nowMs + kPeriodMs;
    return false;
  }
  exam.Hold = 0;  // the hold, if any, is the prompt's now
  exam.Decision.reset();
  exam.HandedOn = true;
  return true;
}

ProcessWatch::Parent ProcessWatch::ParentOf(const Examination& exam) {
  Parent parent;
  ParentTrustFacts& facts = parent.Facts;
  facts.RecordedPid = GetParentPid(services_.Processes, exam.Process.Pid);
  // Wine cannot tell the creation time of a process held before it started;
  // it was created before it was first seen, which is then the bound.
  facts.ChildCreated = exam.Process.CreationTime != 0 ? exam.Process.CreationTime : exam.SeenAt;
  std::uint64_t created = 0;
  if (facts.RecordedPid > 0 && facts.ChildCreated != 0 &&
      services_.Processes.QueryCreationTime(static_cast<std::uint32_t>(facts.RecordedPid), created)) {
    facts.Created = created;
  }
  parent.Path = std::string(kNotAvailable);
  if (!IsRealParent(facts.RecordedPid, facts.ChildCreated, facts.Created)) {
    // None recorded keeps what the system said (0 or -1); a process that
    // cannot be the parent is no parent.
    parent.Pid = facts.RecordedPid <= 0 ? facts.RecordedPid : 0;
    facts.Creator = CreatorOf(exam, parent);
    return parent;
  }
  parent.Pid = facts.RecordedPid;
  parent.CreationTime = created;
  parent.Path = GetProcessImagePath(services_.Processes, services_.Paths, static_cast<std::uint32_t>(parent.Pid));
  facts.PathKnown = parent.Path != kNotAvailable;
  facts.Creator = CreatorOf(exam, parent);
  return parent;
}

CreatorStanding ProcessWatch::CreatorOf(const Examination& exam, Parent& parent) {
  if (!Tracing()) return CreatorStanding::Untraced;
  const std::optional<std::uint32_t> creator = starts_.CreatorOf(exam.Process);
  if (!creator) {
    if (nowMs_ - exam.FirstSeenMs >= kCreatorWaitMs) return CreatorStanding::Unknown;
    services_.Trace->Hurry(nowMs_);
    return CreatorStanding::Awaited;
  }
  if (parent.Pid > 0 && *creator == static_cast<std::uint32_t>(parent.Pid)) return CreatorStanding::Parent;
  parent.CreatorPid = *creator;
  parent.CreatorPath = PathOfOlder(*creator, parent.Facts.ChildCreated);
  return MadeBySystem(*creator, parent.CreatorPath, GetSystemDir(services_.Paths)) ? CreatorStanding::System
                                                                                   : CreatorStanding::Other;
}

class ProcessWatch::JudgeFacts final : public TrustLookup {
 public:
  JudgeFacts(ProcessWatch& watch, const Examination& exam)
      : watch_(watch),
        exam_(exam),
        read_(exam.ProgramFile.Read ? &*exam.ProgramFile.Read : nullptr),
        parentRead_(exam.ParentFile.Read ? &*exam.ParentFile.Read : nullptr),
        hashes_(exam.CachedHashes) {}

  ParentTrustFacts Parent() override { return Found().Facts; }
  bool ProgramVouched() override {
    // Hashed through a handle that keeps writers out, and only when that
    // file is the one the process runs; never from the hash cache, which
    // knows the file at the path, not the process's image.
    if (read_ == nullptr) {
      unread_ = true;
      return false;
    }
    hashes_ = read_->Program.Hashes;
    proof_ = read_->Program.Proof;
    identity_ = read_->Program.Identity;
    return watch_.Vouches(exam_.Path, hashes_, RuleKind::TrustedProgram);
  }
  bool ParentVouched() override {
    if (parentRead_ == nullptr) {
      unread_ = true;
      return false;
    }
    // The file hashed must be the parent's as found now.
    if (parentRead_->ParentPath != Found().Path) return false;
    parentHashes_ = parentRead_->Parent.Hashes;
    parentIdentity_ = parentRead_->Parent.Unchanged;
    return watch_.Vouches(Found().Path, parentHashes_, RuleKind::TrustedParent);
  }

  // The parent, found when first asked for.
  const ProcessWatch::Parent& Found() {
    if (!parent_) parent_ = watch_.ParentOf(exam_);
    return *parent_;
  }
  // The parent's file whose hash the policy may ask for; empty when it will not.
  [[nodiscard]] std::string ParentFile() {
    const ParentTrustFacts& facts = Found().Facts;
    if (!IsRealParent(facts.RecordedPid, facts.ChildCreated, facts.Created) || !facts.PathKnown) return {};
    return Found().Path;
  }
  // The policy asked for a hash that has not been read yet.
  [[nodiscard]] bool Unread() const noexcept { return unread_; }
  // The hashes the program and its parent were judged by; empty when not read.
  [[nodiscard]] const FileHashes& Hashes() const noexcept { return hashes_; }
  [[nodiscard]] const FileHashes& ParentHashes() const noexcept { return parentHashes_; }
  [[nodiscard]] ImageProof Proof() const noexcept { return proof_; }
  [[nodiscard]] const std::optional<platform::FileIdentity>& Identity() const noexcept { return identity_; }
  [[nodiscard]] const std::optional<platform::FileIdentity>& ParentIdentity() const noexcept { return parentIdentity_; }

 private:
  ProcessWatch& watch_;
  const Examination& exam_;
  const FileReadAnswer* read_;
  const FileReadAnswer* parentRead_;
  std::optional<ProcessWatch::Parent> parent_;
  FileHashes hashes_;
  FileHashes parentHashes_;
  ImageProof proof_ = ImageProof::NotRead;
  std::optional<platform::FileIdentity> identity_;
  std::optional<platform::FileIdentity> parentIdentity_;
  bool unread_ = false;
};

bool ProcessWatch::Judge(Examination& exam, std::uint64_t nowMs) {
  const std::uint32_t pid = exam.Process.Pid;
  if (exam.Process.CreationTime == 0) {
    std::uint64_t created = 0;
    if (services_.Processes.QueryCreationTime(pid, created)) exam.Process.CreationTime = created;
  }
  ProgramTrustFacts program;
  const OwnChildren::Standing own = services_.Children.Of(pid, exam.Process.CreationTime);
  program.StartedByKavelin = own.StartedByKavelin;
  program.NamesKavelinAsParent = exam.Process.ParentPid == ownPid_;
  program.OwnLaunchUnderWay = own.LaunchUnderWay;
  program.Banned = exam.Banned;
  program.Held = exam.Hold != 0;
  program.VouchedByCache = exam.VouchedByCache;
  // Each read is waited for, round by round while the process stays held,
  // only while the policy asks for it.
  std::optional<JudgeFacts> read;
  TrustVerdict verdict = TrustVerdict::HoldForPrompt;
  for (int pass = 0;; ++pass) {
    (void)Collect(exam.ProgramFile, exam, nowMs);
    (void)Collect(exam.ParentFile, exam, nowMs);
    read.emplace(*this, exam);
    verdict = JudgeTrust(program, *read);
    if (!read->Unread()) break;
    // The second pass judges by what was read at once (where there are no
    // workers); what it still lacks is waited for.
    if (pass == 1) {
      exam.NextAttemptMs = nowMs + kFileReadPollMs;
      return false;
    }
    // Both files are asked for at once: the parent's hash is wanted as soon
    // as the program's vouches for nothing.
    FileReadRequest request;
    request.Pid = pid;
    request.ProgramPath = exam.Path;
    request.ExamineImage = true;
    Ask(exam.ProgramFile, std::move(request), nowMs);
    if (std::string parent = read->ParentFile(); !parent.empty()) {
      FileReadRequest parentRequest;
      parentRequest.Pid = pid;
      if (cacheHashes_) parentRequest.ParentKnown = hashes_.Known(parent);
      parentRequest.ParentPath = std::move(parent);
      Ask(exam.ParentFile, std::move(parentRequest), nowMs);
    }
  }
  JudgeFacts& facts = *read;
  WatchDecision::Kind kind = WatchDecision::Kind::Held;
  switch (verdict) {
    case TrustVerdict::OwnChild: LetGo(exam); return true;
    case TrustVerdict::AwaitOwnRecord: exam.NextAttemptMs = nowMs + kQuickRetryDelayMs; return false;
    case TrustVerdict::EndBanned: return EndAndHandOn(exam, facts.Found(), nowMs);
    case TrustVerdict::ProgramTrusted: kind = WatchDecision::Kind::ProgramTrusted; break;
    case TrustVerdict::ParentTrusted: kind = WatchDecision::Kind::ParentTrusted; break;
    case TrustVerdict::AwaitCreator: exam.NextAttemptMs = nowMs + kPeriodMs; return false;
    case TrustVerdict::HoldForPrompt:
      kind = Learning() ? WatchDecision::Kind::Learned : WatchDecision::Kind::Held;
      break;
    case TrustVerdict::NotHeld: kind = WatchDecision::Kind::NotHeld; break;
  }
  if (kind == WatchDecision::Kind::Held && facts.Proof() == ImageProof::Unproven &&
      nowMs - exam.FirstSeenMs < kImageProofWaitMs) {
    exam.ProgramFile = FileAsk{};  // read again
    exam.NextAttemptMs = nowMs + kQuickRetryDelayMs;
    return false;
  }
  // Before anything else: it has waited long enough.
  if (kind == WatchDecision::Kind::ProgramTrusted || kind == WatchDecision::Kind::ParentTrusted ||
      kind == WatchDecision::Kind::Learned) {
    LetGo(exam);
  }
  exam.Decision = Describe(exam, kind, facts.Found());
  exam.Decision->Process.ImageHash = facts.Hashes().Md5;
  exam.Decision->Process.ImageSha256 = facts.Hashes().Sha256;
  exam.Decision->Process.ParentHash = facts.ParentHashes().Md5;
  exam.Decision->Process.ParentSha256 = facts.ParentHashes().Sha256;
  exam.Decision->Process.Proof = facts.Proof();
  exam.Decision->Process.ImageIdentity = facts.Identity();
  exam.Decision->Process.ParentIdentity = facts.ParentIdentity();
  exam.JudgedMs = nowMs;
  exam.NextAttemptMs = nowMs;
  return HandOn(exam, nowMs);
}

bool ProcessWatch::EndAndHandOn(Examination& exam, const Parent& parent, std::uint64_t nowMs) {
  // Ended; or, where the system would not let it be held or ended, it runs
  // and the user is told so. Its command line is read first: once it has
  // ended there is none to read.
  std::string commandLine = GetProcessCommandLine(services_.Processes, exam.Process.Pid);
  const bool ended = EndBanned(exam);
  exam.Decision = Describe(exam, ended ? WatchDecision::Kind::Banned : WatchDecision::Kind::NotHeld, parent);
  exam.Decision->Process.CommandLine = commandLine.empty() ? std::string(kNotAvailable) : std::move(commandLine);
  exam.JudgedMs = exam.NextAttemptMs = nowMs;
  return HandOn(exam, nowMs);
}

WatchDecision ProcessWatch::Describe(const Examination& exam, WatchDecision::Kind kind, const Parent& parent) {
  WatchDecision decision;
  decision.What = kind;
  PendingProcess& entry = decision.Process;
  entry.ImagePath = exam.Path;
  entry.Pid = exam.Process.Pid;
  entry.CreationTime = exam.Process.CreationTime;
  entry.ParentPath = parent.Path;
  entry.ParentPid = parent.Pid;
  entry.ParentCreationTime = parent.CreationTime;
  entry.CreatorPid = parent.CreatorPid;
  entry.CreatorPath = parent.CreatorPath;
  entry.Hold = kind == WatchDecision::Kind::Held ? exam.Hold : 0;
  // The file's size and version strings come with the read of its files (Described).
  decision.Time = services_.Clock.LocalTime();
  return decision;
}

bool ProcessWatch::Vouches(const std::string& file, const FileHashes& hashes, RuleKind kind) {
  // By MD5 and SHA-256 both: a file made to share a trusted file's MD5 is
  // not the trusted file.
  return services_.Rules.Vouches(kind, file, hashes);
}

bool ProcessWatch::IsBanned(const std::string& path) {
  RuleRecord query;
  query.Path.Assign(path);
  query.Kind = static_cast<std::int32_t>(RuleKind::BannedProgram);
  return services_.Rules.FindRule(query);
}

bool ProcessWatch::EndBanned(Examination& exam) noexcept {
  if (exam.Hold == 0) return false;
  // The watch does not wait for the end: a program that takes its time to die
  // would keep it from holding the next one. No code of it runs once the
  // system has taken the request.
  if (!services_.Held.EndWithoutWaiting(exam.Hold, 0)) {
    LetGo(exam);  // kept suspended, nobody would ever let it go
    return false;
  }
  exam.Hold = 0;
  return true;
}

void ProcessWatch::Ask(FileAsk& ask, FileReadRequest request, std::uint64_t nowMs) {
  if (ask.Reading || ask.Read) return;
  ask.DeadlineMs = nowMs + kFileReadDeadlineMs;
  ask.Reading = services_.Readers.Submit(std::move(request));
  if (!ask.Reading) {
    // Never handed over: nothing read vouches.
    ask.Read.emplace();
    ask.Read->Program.Proof = ImageProof::TooSlow;
  }
}

bool ProcessWatch::Collect(FileAsk& ask, const Examination& exam, std::uint64_t nowMs) {
  if (ask.Read) return true;
  if (!ask.Reading) return false;
  std::optional<FileReadAnswer> answer = ask.Reading->Take();
  if (!answer) {
    if (nowMs < ask.DeadlineMs) return false;
    // Given up: whatever comes later is thrown away, and nothing read vouches.
    diagnostics::Note({.Source = "watch",
                       .What = "a program file was not read in time; nothing read from it is used",
                       .Path = exam.Path,
                       .Pid = exam.Process.Pid});
    ask.Reading.reset();
    ask.Read.emplace();
    ask.Read->Program.Proof = ImageProof::TooSlow;
    return true;
  }
  ask.Reading.reset();
  ask.Read = std::move(answer);
  if (cacheHashes_) {
    // Kept for the next start of the same file, which the cache may then
    // vouch for before it is held (see the hold's quick path).
    const ProgramImage& image = ask.Read->Program;
    if (image.Proof == ImageProof::Shown && image.Identity) {
      hashes_.Remember(ask.Read->ProgramPath, *image.Identity, image.Hashes);
    }
    if (!ask.Read->ParentPath.empty()) hashes_.Learn(ask.Read->ParentPath, ask.Read->Parent);
  }
  return true;
}

bool ProcessWatch::Described(Examination& exam, std::uint64_t nowMs) {
  PendingProcess& entry = exam.Decision->Process;
  if (exam.Path == kNotAvailable || exam.Path.empty()) return true;
  if (!Collect(exam.ProgramFile, exam, nowMs)) {
    // Only what describes it is still to be read where the policy asked no hash.
    FileReadRequest request;
    request.Pid = exam.Process.Pid;
    request.ProgramPath = exam.Path;
    Ask(exam.ProgramFile, std::move(request), nowMs);
    if (!Collect(exam.ProgramFile, exam, nowMs)) {
      exam.NextAttemptMs = nowMs + kFileReadPollMs;
      return false;
    }
  }
  const FileReadAnswer& read = *exam.ProgramFile.Read;
  if (exam.Decision->What == WatchDecision::Kind::Held) entry.FileSize = read.FileSize;
  entry.CompanyName = read.CompanyName;
  entry.FileDescription = read.FileDescription;
  return true;
}

}  // namespace kavelin
