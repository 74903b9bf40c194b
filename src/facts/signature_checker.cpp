/*
 * Checks signatures on one worker thread fed by a queue. Request hands out a ticket, records it as
 * pending and queues a job under the mutex. Run takes one job at a time, checks it without the
 * lock, and files the answer against the ticket only while that ticket is still recorded, then
 * calls wake. Take collects a finished answer and spends the ticket; Drop forgets a ticket and its
 * queued job. The identity cache is touched only by Check, on the worker thread.
 */
#include "facts/signature_checker.h"

#include "common/diagnostics.h"
#include "facts/judged_file.h"

namespace kavelin {

SignatureChecker::SignatureChecker(platform::FileSystem& files, platform::Signatures& signatures,
                                   std::function<void()> wake)
    : files_(files), signatures_(signatures), wake_(std::move(wake)) {}

SignatureChecker::~SignatureChecker() {
  {
    // Set under the lock so that Run's wait predicate sees it; jobs still queued are then never
    // checked.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool SignatureChecker::Start() noexcept {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (...) {
    diagnostics::Note({.Source = "signatures", .What = "starting the signature thread failed"});
    return false;
  }
  return true;
}

SignatureChecker::Ticket SignatureChecker::Request(const std::string& path,
                                                   const std::optional<platform::FileIdentity>& judged) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    // next_ starts at 1 and only counts up, so the 0 that WarmUp queues and a failed Request
    // returns is never handed out here.
    const Ticket ticket = next_++;
    // The nullopt entry marks the ticket pending; Run fills it only if the entry still exists.
    tickets_.emplace(ticket, std::nullopt);
    queue_.push_back({ticket, path, judged});
    work_.notify_one();
    return ticket;
  } catch (...) {
    // Ticket 0 is never answered: the prompt shows no signer.
    diagnostics::Note({.Source = "signatures", .What = "no memory to ask for a signature", .Path = path});
    return 0;
  }
}

void SignatureChecker::WarmUp(const std::string& path) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    queue_.push_back({0, path, std::nullopt});  // ticket 0 is nobody's
    work_.notify_one();
  } catch (...) {
    // Only a head start is lost: the signature is checked when asked for.
    diagnostics::Note({.Source = "signatures", .What = "no memory to check a signature early", .Path = path});
  }
}

bool SignatureChecker::Take(Ticket ticket, Answer& answer) noexcept {
  const std::lock_guard lock(mutex_);
  const auto found = tickets_.find(ticket);
  // False alike for a ticket that is pending, spent, dropped or never given.
  if (found == tickets_.end() || !found->second) return false;
  answer = std::move(*found->second);
  tickets_.erase(found);
  return true;
}

void SignatureChecker::Drop(Ticket ticket) noexcept {
  const std::lock_guard lock(mutex_);
  tickets_.erase(ticket);
  // Only the first queued job with this ticket is removed; a job Run has already taken is still
  // checked, but its answer finds no ticket and is thrown away.
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->For == ticket) {
      queue_.erase(it);
      break;
    }
  }
}

void SignatureChecker::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Stops even while jobs remain queued.
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    Answer answer;
    // The check runs outside the lock, so Request, Take and Drop are not held up while a large
    // file is read.
    try {
      answer = Check(job);
    } catch (...) {
      answer = Answer{};
    }
    bool wanted = false;
    {
      const std::lock_guard lock(mutex_);
      // WarmUp's ticket 0 and dropped tickets have no entry: the answer is discarded and wake is
      // not called.
      if (const auto found = tickets_.find(job.For); found != tickets_.end()) {
        found->second = std::move(answer);
        wanted = true;
      }
    }
    if (wanted && wake_) wake_();
  }
}

SignatureChecker::Answer SignatureChecker::Check(const Job& job) {
  const std::string& path = job.Path;
  if (job.Judged) {
    // Held, refusing writers and renames, while it is checked: the file
    // checked is the file judged, through its own handle.
    PinnedFile pin;
    // The path names another file, or it cannot be held: FileChanged is set and nothing is
    // checked.
    if (!PinJudgedFile(files_, path, *job.Judged, pin)) return {std::nullopt, true};
    // Looked up only once the file is pinned, so a kept signature is reused only for the file
    // actually held.
    if (const platform::Signature* kept = cache_.Find(path, *job.Judged)) return {*kept};
    platform::Signature signature;
    // An unreadable file gives an Answer with nullopt and is not kept.
    if (!signatures_.CheckOpen(*pin.Contents, path, signature)) return {};
    cache_.Store(path, *job.Judged, signature);
    return {signature};
  }
  platform::FileIdentity identity;
  bool identified = false;
  // Opened only to read the identity; this handle closes before the check by path.
  if (const auto file = files_.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting)) {
    identified = file->Identify(identity);
  }
  // A file whose identity cannot be read is checked every time and never kept.
  if (identified) {
    if (const platform::Signature* kept = cache_.Find(path, identity)) return {*kept};
  }
  platform::Signature signature;
  if (!signatures_.Check(path, signature)) return {};
  // Kept by the identity seen before the check: a file changed meanwhile
  // has another identity at its next request.
  if (identified) cache_.Store(path, identity, signature);
  return {signature};
}

}  // namespace kavelin
