// Kavelin's entry: the start-up sequence, then the message loop of the one
// user-interface thread until the confirmed exit.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings.h"
#include "app/decision_desk.h"
#include "app/file_wait_marking.h"
#include "app/learning_switch.h"
#include "app/locate_in_explorer.h"
#include "app/manager_lists.h"
#include "app/own_files_guard.h"
#include "app/startup.h"
#include "app/watch_relay.h"
#include "app/win32/app_context.h"
#include "app/win32/crash_trace.h"
#include "app/win32/hidden_owner.h"
#include "app/win32/main_window.h"
#include "app/win32/popup_switch.h"
#include "app/win32/thread_platforms.h"
#include "app/win32/wake_window.h"
#include "common/app_title.h"
#include "common/diagnostics.h"
#include "common/diagnostics_file.h"
#include "common/diagnostics_queue.h"
#include "log/decision_events.h"
#include "log/log_store.h"
#include "log/log_viewer.h"
#include "log/win32/log_window.h"
#include "notify/win32/info_popup_window.h"
#include "platform/win32/system_dll_loading.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_event_log.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_instance_mutex.h"
#include "platform/win32/win32_integrity_labels.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_message_pump.h"
#include "platform/win32/win32_module_info.h"
#include "platform/win32/win32_own_process.h"
#include "platform/win32/win32_path_security.h"
#include "platform/win32/win32_policy_registry.h"
#include "platform/win32/win32_process_trace.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_profile_file.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_shell_folders.h"
#include "platform/win32/win32_signatures.h"
#include "platform/win32/win32_sound_player.h"
#include "platform/win32/win32_system_paths.h"
#include "platform/win32/win32_task_scheduler.h"
#include "platform/win32/win32_thread_waits.h"
#include "platform/win32/win32_timer_resolution.h"
#include "platform/win32/wide_text.h"
#include "prompt/decision_prompt.h"
#include "prompt/win32/prompt_window.h"
#include "rules/learned_programs.h"
#include "rules/learning_review.h"
#include "rules/policy_watcher.h"
#include "rules/program_picker.h"
#include "rules/rule_manager.h"
#include "rules/rule_store.h"
#include "rules/rules_refresher.h"
#include "rules/win32/learning_review_window.h"
#include "rules/win32/program_picker_window.h"
#include "rules/win32/rule_manager_window.h"
#include "settings/admin_only_path.h"
#include "settings/autostart.h"
#include "settings/install_for_all_users.h"
#include "settings/policy_kept_profile.h"
#include "settings/policy_settings.h"
#include "settings/settings_dialog.h"
#include "settings/win32/settings_window.h"
#include "watch/file_read_workers.h"
#include "common/file_waits.h"
#include "watch/held_processes.h"
#include "watch/hold_journal.h"
#include "watch/journal_writer.h"
#include "watch/own_children.h"
#include "watch/system_starters.h"
#include "watch/start_trace.h"
#include "ui/win32/form.h"
#include "ui/win32/window_handles.h"

namespace {

using namespace kavelin;

int RunMessageLoop() {
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Enter presses a window's default button, as in a dialog.
    const HWND top = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (top != nullptr && ui::win32::Form::FromHandle(top) != nullptr && ::IsDialogMessageW(top, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

// Hands over to the copy installed for all users: this Kavelin ends as its
// exit does, and the copy is started once this one's windows and name are gone.
class HandOverOnExit final : public settings::HandOverToCopy {
 public:
  explicit HandOverOnExit(std::function<bool()> promptOpen) : promptOpen_(std::move(promptOpen)) {}
  bool MayEnd() noexcept override {
    try {
      return window_ != nullptr && !(promptOpen_ && promptOpen_());
    } catch (...) {
      return false;
    }
  }
  void EndAndStart(const std::string& exePath) noexcept override {
    if (window_ == nullptr) return;
    try {
      target_ = exePath;
    } catch (...) {
      return;
    }
    window_->EndForHandOver();
  }
  void Attach(app::win32::MainWindow* window) noexcept { window_ = window; }
  [[nodiscard]] const std::string& Target() const noexcept { return target_; }

 private:
  std::function<bool()> promptOpen_;
  app::win32::MainWindow* window_ = nullptr;
  std::string target_;
};

// Starts the installed copy by its full path, with this process's token.
void StartCopy(const std::string& exePath) noexcept {
  try {
    const std::wstring path = platform::win32::Widen(exePath);
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &started) != FALSE) {
      ::CloseHandle(started.hThread);
      ::CloseHandle(started.hProcess);
    }
  } catch (...) {
    // Its logon task starts it at the next logon.
  }
}

int Run(bool dllsOnlyFromSystemFolder, std::string& handOverTo) {
  ui::win32::UniqueWindow owner(app::win32::CreateHiddenOwner());

  platform::win32::Win32InstanceMutex mutex;
  platform::win32::Win32OwnProcess process;
  platform::win32::Win32ModuleInfo module;
  platform::win32::Win32ProfileFile profile;
  platform::win32::Win32MessageBoxes boxes;
  Settings settings;
  platform::win32::Win32FileSystem startupFiles;
  platform::win32::Win32Processes startupProcesses;
  // Elevated, what stands under Kavelin's own names is looked at before any
  // of them is read: set aside when a program below may have put it there,
  // labelled out of its reach otherwise.
  platform::win32::Win32IntegrityLabels labels;
  app::OwnFilesGuarded guarded;
  auto launch = app::RunStartup({mutex, process, module, boxes, startupFiles, startupProcesses},
                                [&](const std::string& programDirectory) {
                                  if (process.Elevated()) guarded = app::GuardOwnFiles(labels, programDirectory);
                                  settings = LoadSettings(profile, programDirectory);
                                });
  if (!launch) return 0;  // a running copy answers, or the name is out of reach too and that was told
  platform::win32::Win32PathSecurityReader pathSecurity;
  if (launch->Elevated) {
    std::string ownPath;
    launch->AdminOnlyFolder =
        module.GetExecutablePath(ownPath) && JudgePathAt(pathSecurity, ownPath) == PathVerdict::AdminOnly;
  }
  app::win32::InstallCrashTrace(platform::win32::Widen(launch->ProgramDirectory + "\\Crash.txt"));

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  app::win32::ThreadPlatforms platforms;
  app::win32::ThreadPlatform& window = platforms.Window;
  // The window thread marks each of its file calls: while a file holds it
  // up, the stall relief lets no held program run.
  FileWaits windowFileWaits;
  app::MarkedFileSystem windowFiles(window.Files, windowFileWaits);
  app::MarkedFileVersions windowVersions(window.Versions, windowFileWaits);
  app::MarkedProfileFile windowProfile(profile, windowFileWaits);
  // What Group Policy sets of the settings: kept out of Set.ini, which keeps
  // the user's own values (settingsFromFile) for the day the policy lets go.
  const Settings settingsFromFile = settings;
  SettingOverrides policySettings;
  PolicyKeptProfile keptProfile(windowProfile, policySettings);
  platform::win32::Win32MessagePump pump;
  // Trust.dat is read again when it changes on a thread of its own
  // (RulesRefresher), through files of the rule store's own that the window
  // thread's writes share under the store's lock. The window thread's waits
  // on the store count as waits on a file.
  auto rulesFiles = std::make_unique<platform::win32::Win32FileSystem>();
  // Sha256.dat and Learned.dat are put in place on a thread of their own:
  // replacing a file can wait on another program for as long as it likes.
  auto wholeFilesSystem = std::make_unique<platform::win32::Win32FileSystem>();
  if (launch->Elevated) wholeFilesSystem->LabelHighWhenCreated(app::OwnFilePaths(launch->ProgramDirectory), false);
  WholeFileWriter wholeFiles(std::move(wholeFilesSystem));
  auto rulesOwned = std::make_unique<RuleStore>(*rulesFiles, launch->TrustPath, &windowFileWaits, &wholeFiles);
  RuleStore& rules = *rulesOwned;
  LogStore log(windowFiles, launch->LogPath);
  // Who signed each file a rule was made for, beside Trust.dat.
  SignerBook signers(windowFiles, launch->ProgramDirectory + "\\Signers.dat");
  notify::win32::InfoPopupWindow info(owner.Get());
  // What learning mode lets run, for the review at its end; a Learned.dat
  // that is not Kavelin's is never read, and nothing is remembered then.
  LearnedPrograms learned(windowFiles, LearnedPathBeside(launch->TrustPath), &wholeFiles);

  // Elevated, Kavelin keeps its own files out of reach of the programs below.
  if (launch->Elevated) {
    window.Files.LabelHighWhenCreated(app::OwnFilePaths(launch->ProgramDirectory), true);
    rulesFiles->LabelHighWhenCreated(app::OwnFilePaths(launch->ProgramDirectory), true);
    platforms.JournalFiles.LabelHighWhenCreated(app::OwnFilePaths(launch->ProgramDirectory), false);
    platforms.DiagnosticsFiles.LabelHighWhenCreated(app::OwnFilePaths(launch->ProgramDirectory), false);
  }
  // Failures Kavelin goes on without, from every thread, beside the exe.
  DiagnosticsFile diagnosticsFile(platforms.DiagnosticsFiles, platforms.DiagnosticsClock,
                                  launch->ProgramDirectory + "\\Diagnostics.txt");
  // Written on a thread of its own: a file another program holds up must not
  // stop the thread that noted, which may be holding processes.
  DiagnosticsQueue diagnosticsQueue(diagnosticsFile, platforms.DiagnosticsClock);
  const diagnostics::Installed diagnosticsInstalled(diagnosticsQueue);
  if (!dllsOnlyFromSystemFolder) {
    // The DLLs Kavelin loads on first use still come from the system folder.
    diagnostics::Note(
        {.Source = "startup", .What = "keeping DLL loading and the current folder to the system folder failed"});
  }
  // Group Policy's rules and settings, in force before the watch starts;
  // read again when the policy keys change (PolicyWatcher, below).
  platform::win32::Win32PolicyRegistry policyRegistry;
  const std::shared_ptr<const Policy> startPolicy = ApplyPolicy(policyRegistry, rules);
  if (startPolicy) {
    policySettings = startPolicy->Settings;
    settings = WithOverrides(settings, policySettings);
  }
  // Every decision logged goes to the Application log too; an elevated
  // Kavelin registers the source with its message table.
  platform::win32::Win32EventLog eventLog;
  {
    std::string ownPath;
    if (module.GetExecutablePath(ownPath)) (void)RegisterDecisionEventSource(eventLog, launch->Elevated, ownPath);
  }
  std::string eventUser;
  if (!process.UserAccount(eventUser)) eventUser.clear();
  DecisionEvents decisionEvents(eventLog, eventUser);
  log.ReportDecisionsTo(&decisionEvents);
  HoldJournal journal(platforms.JournalFiles, launch->ProgramDirectory + "\\Hold.dat");
  // Hold.dat is written on a thread of its own: a write that another program
  // holds up (an oplock never acknowledged) must not stop a hold.
  JournalWriter journalWriter(journal);
  HeldProcesses held([&journalWriter](std::vector<HeldProcess> holds) { journalWriter.Submit(std::move(holds)); });
  // The processes Kavelin starts itself (Explorer, to show a file): the only
  // ones the watch lets run unexamined.
  OwnChildren children;
  // The watch's threads wake the window thread, which takes the decisions
  // waiting and so answers the stall relief.
  app::WatchRelay* relayToWake = nullptr;
  app::win32::WakeWindow watchWake([&relayToWake] {
    if (relayToWake != nullptr) relayToWake->Deliver();
  });
  // The kernel's account of every process start, beside the process table:
  // what starts and ends between two rounds is recorded all the same, and
  // the trace tells who really made each process. Elevated only; where it
  // cannot be had, Diagnostics.txt says so once and the watch goes on by the
  // process table alone. Made before the watch, so that it outlives the
  // watch's threads.
  platform::win32::Win32ProcessTrace processTrace;
  DWORD windowsSession = 0;
  if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &windowsSession)) windowsSession = 0;
  StartTrace startTrace(processTrace, std::string(kTraceSessionName) + " " + std::to_string(windowsSession));
  (void)startTrace.Start();
  // The watch's program files are read on threads of their own: a file that
  // takes long to read, or that another program holds up, must not stop a hold.
  FileReadWorkers fileReaders([] { return std::make_unique<app::win32::ReaderPlatform>(); });
  // Whether a file the hash cache knows is still as it was, likewise.
  IdentityProbe fileIdentities([] { return std::make_shared<platform::win32::Win32FileSystem>(); });

  platform::win32::Win32Clipboard clipboard;
  platform::win32::Win32Registry registry;
  platform::win32::Win32ShellFolders shellFolders;
  rules::win32::RuleManagerWindow managerWindow(owner.Get());
  RuleManager manager({windowFiles, rules, boxes, clipboard, &signers}, managerWindow);
  managerWindow.Attach(manager);
  rules::win32::ProgramPickerWindow pickerWindow([&managerWindow] { return managerWindow.Handle(); });
  ProgramPicker picker({registry, windowFiles, shellFolders, rules, boxes}, manager, pickerWindow);
  pickerWindow.Attach(picker);
  managerWindow.OnRecentPrograms([&picker] { picker.Open(); });
  app::ManagerLists ruleManager(manager);
  platform::win32::Win32SoundPlayer sound;
  platform::win32::Win32Shell shell(&children);
  // The files of a program presented are held and read, and its icons read,
  // on threads of their own: a file another program holds up costs the
  // window thread one deadline, not its answer.
  ErrandThreads presentedFiles([] { return std::make_unique<app::win32::ErrandReaderPlatform>(); }, &windowFileWaits);
  prompt::win32::PromptWindow promptWindow(owner.Get(), &presentedFiles);
  // Code signatures are checked on a thread of their own; each answer wakes
  // the window thread, which puts it in the prompt.
  DecisionPrompt* promptForSignatures = nullptr;
  LearnedSigners* learnedForSignatures = nullptr;
  app::win32::WakeWindow signatureWake([&promptForSignatures, &learnedForSignatures] {
    if (learnedForSignatures != nullptr) learnedForSignatures->TakeAnswers();
    if (promptForSignatures != nullptr) promptForSignatures->SignaturesReady();
  });
  platform::win32::Win32Signatures signatureChecks;
  SignatureChecker signatures(platforms.SignatureFiles, signatureChecks, [&signatureWake] { signatureWake.Wake(); });
  // The window thread's owner of the pending queue, the recorder and the prompt.
  DecisionDesk desk({window.Processes, windowFiles, windowVersions, window.Clock, pump, boxes, sound, shell, rules,
                     ruleManager, held, signatures, signers, clipboard, &presentedFiles},
                    log, info, settings, launch->ProgramDirectory, promptWindow);
  DecisionPrompt& prompt = desk.Prompt();
  promptForSignatures = &prompt;
  // Who signed what learning mode remembers, for its review; let go of
  // before it goes, so that neither a delivery nor a wake-up reaches it after.
  LearnedSigners learnedSigners(signatures, learned);
  learnedForSignatures = &learnedSigners;
  desk.AskSignersWith(&learnedSigners);
  struct LearnedSignersRelease {
    DecisionDesk& Desk;
    LearnedSigners*& Woken;
    ~LearnedSignersRelease() {
      Desk.AskSignersWith(nullptr);
      Woken = nullptr;
    }
  } learnedSignersRelease{desk, learnedForSignatures};
  if (signatures.Start()) {
    std::string ownPath;
    if (module.GetExecutablePath(ownPath)) signatures.WarmUp(ownPath);
  }  // without the thread, the prompt keeps saying that it checks
  promptWindow.ReportTo(prompt);
  // Before anything can be held: see Prepare. Without it the first prompt
  // makes its windows while a program is held, which may wait a long time.
  if (!promptWindow.Prepare()) {
    diagnostics::Note({.Source = "prompt", .What = "making the prompt window at start-up failed"});
  }

  // What the window thread waits on when it stops answering, so that the
  // stall relief lets run only a held program it waits on; the service
  // manager or a service host it waits on lets run what that one started
  // (asked on the relief's thread, with processes of its own).
  platform::win32::Win32ThreadWaits windowThreadWaits;
  platform::win32::Win32Processes reliefProcesses;
  platform::win32::Win32SystemPaths reliefPaths;
  SystemStarters systemStarters(reliefProcesses, reliefPaths);
  platform::win32::Win32TimerResolution timerResolution;
  app::WatchRelay relay(desk, held, watchWake, &timerResolution, &windowFileWaits,
                        {&windowThreadWaits, ::GetCurrentThreadId(), &systemStarters});
  relayToWake = &relay;
  app::win32::ThreadPlatform& watching = platforms.Watch;
  ProcessWatch& watch = relay.MakeWatch({watching.Processes, watching.Paths, fileIdentities, fileReaders,
                                         watching.Clock, rules, held, relay.Mailbox(), children, &startTrace},
                                        launch->OwnPid);
  for (const std::string& path : guarded.Untrusted) {
    diagnostics::Note({.Source = "startup",
                       .What = "an own file is not Kavelin's and could not be set aside; not read",
                       .Path = path});
  }
  // What an earlier run left held (it ended abnormally) is examined again
  // once protection is on; a Hold.dat that is not Kavelin's is never read.
  const std::string holdPath = launch->ProgramDirectory + "\\Hold.dat";
  if (std::find(guarded.Untrusted.begin(), guarded.Untrusted.end(), holdPath) == guarded.Untrusted.end()) {
    watch.TakeOver(journal.Read());
  }
  const std::string learnedPath = LearnedPathBeside(launch->TrustPath);
  if (std::find(guarded.Untrusted.begin(), guarded.Untrusted.end(), learnedPath) == guarded.Untrusted.end() &&
      learned.Load()) {
    desk.RememberLearnedIn(&learned);
  }
  app::LearningSwitch learning(settings, windowProfile, launch->ProgramDirectory, window.Clock,
                               [&watch](bool on) { watch.SetLearning(on); });
  // Before protection is on: a learning mode that survived a restart holds nothing from the first program on.
  (void)learning.Check();

  app::win32::PopupSwitch popupSwitch(info);
  platform::win32::Win32TaskScheduler tasks;
  std::string account;
  if (!process.UserAccount(account)) account.clear();  // then only the Run value is used
  platform::win32::Win32InstallFolder installFolder;
  HandOverOnExit handOver([&prompt] { return prompt.PromptOpen(); });
  const settings::SettingsDialogServices settingsServices{
      {registry, module, tasks, pathSecurity, launch->Elevated, account},
      keptProfile,
      boxes,
      popupSwitch,
      installFolder,
      handOver,
      &policySettings};
  const std::string programDirectory = launch->ProgramDirectory;
  const std::string nameHeldText = launch->NameHeldText;
  // A Run value or logon task an earlier version left for a copy in a folder
  // others can change goes before it can start anything at the next logon.
  std::string startupNotice;
  {
    std::string ownPath;
    const bool installCopy = module.GetExecutablePath(ownPath) && RunsInstalledForAllUsers(installFolder, ownPath);
    const bool runValueGone = RemoveStaleRunValue(settingsServices.Autostart, installCopy);
    if (RemoveStaleLogonTask(settingsServices.Autostart, installFolder) || runValueGone) {
      startupNotice = kStaleRunValueRemovedText;
    }
  }

  if (!relay.Start()) return 1;
  app::win32::AppContext context{std::move(*launch),
                                 settings,
                                 boxes,
                                 keptProfile,
                                 mutex,
                                 owner.Get(),
                                 [&prompt] { return prompt.Undecided(); },
                                 [&manager] { manager.Open(); },
                                 {},
                                 {}};
  app::LocateInExplorer locator(windowFiles, shell, boxes);
  SaveFolder logSaveFolder(windowFiles, shellFolders);
  const LogViewerServices logServices{windowFiles, boxes, windowProfile, clipboard, log, locator, logSaveFolder};
  context.OpenLogViewer = [&] { log::win32::OpenLogViewer(owner.Get(), logServices, settings, programDirectory); };
  context.OpenSettings = [&] {
    settings::win32::OpenSettingsWindow(owner.Get(), settingsServices, settings, programDirectory);
  };
  // Trust.dat is read again every two seconds when it changed; without the
  // refresher's thread, by the window thread itself.
  auto refresher = std::make_unique<RulesRefresher>(rules, std::chrono::milliseconds(2000));
  if (!refresher->Start()) context.RefreshRules = [&rules] { (void)rules.RefreshIfChanged(); };
  // A changed policy: its rules are in force at once (the watcher puts them
  // in the store); its settings, its lock and the rule manager's lists follow
  // on the window thread.
  app::win32::MainWindow* policyWindow = nullptr;
  std::mutex changedPolicyMutex;
  std::shared_ptr<const Policy> changedPolicy;
  app::win32::WakeWindow policyWake([&] {
    std::shared_ptr<const Policy> policy;
    {
      const std::lock_guard lock(changedPolicyMutex);
      policy = std::exchange(changedPolicy, nullptr);
    }
    if (!policy) return;
    settings = ReapplyOverrides(settings, settingsFromFile, policySettings, policy->Settings);
    policySettings = policy->Settings;
    if (policyWindow != nullptr) policyWindow->SetProtectionLocked(policy->ProtectionLocked);
    manager.ReloadLists();
  });
  PolicyWatcher policyWatcher(policyRegistry, rules, [&](std::shared_ptr<const Policy> policy) {
    {
      const std::lock_guard lock(changedPolicyMutex);
      changedPolicy = std::move(policy);
    }
    policyWake.Wake();
  });
  if (!policyWatcher.Start()) {
    diagnostics::Note({.Source = "policy", .What = "no thread to watch the policy keys; read at the start only"});
  }
  context.TakeNotice = [&relay, &startupNotice] {
    if (!startupNotice.empty()) return std::exchange(startupNotice, std::string());
    return relay.TakeNotice();
  };
  context.WriteKeptLog = [&log] { (void)log.WriteKept(); };
  context.EndUndecided = [&prompt] { (void)prompt.EndAllUndecided(); };
  LearningReview review(learned, windowFiles, rules);
  rules::win32::LearningReviewWindow reviewWindow(owner.Get(), review, boxes);
  context.Learning = &learning;
  context.OpenLearningReview = [&reviewWindow, &learned](bool evenWhenEmpty) {
    if (evenWhenEmpty || !learned.Programs().empty()) reviewWindow.Open();
  };
  int exitCode = 1;
  {
    app::win32::MainWindow mainWindow(context, relay);
    handOver.Attach(&mainWindow);
    if (mainWindow.Open()) {
      policyWindow = &mainWindow;
      if (startPolicy && startPolicy->ProtectionLocked) mainWindow.SetProtectionLocked(true);
      // Protection stays off: nothing is examined, and nothing an earlier run held stays held.
      if (!settings.Protect) relay.SwitchOff();
      // Told once protection runs, so that the box holds nothing up.
      if (!guarded.SetAside.empty()) {
        (void)boxes.Show(nullptr, app::SetAsideText(guarded.SetAside), kAppTitle,
                         platform::kMbOk | platform::kMbIconWarning);
      }
      if (guarded.TrustWasWritableFromBelow) {
        (void)boxes.Show(nullptr, app::kTrustWritableText, kAppTitle, platform::kMbOk | platform::kMbIconWarning);
      }
      if (!nameHeldText.empty()) {
        (void)boxes.Show(nullptr, nameHeldText, kAppTitle, platform::kMbOk | platform::kMbIconWarning);
      }
      exitCode = RunMessageLoop();
    }
    policyWindow = nullptr;
    handOver.Attach(nullptr);
  }
  policyWatcher.Stop();
  if (!refresher->Stop(std::chrono::seconds(2))) {
    // Stuck on Trust.dat: its thread keeps the store and the store's files
    // until the process ends, which ends it.
    (void)refresher.release();
    (void)rulesOwned.release();
    (void)rulesFiles.release();
  }
  // The exit ended whatever waited for a decision, so nothing held waits for
  // one now: whatever the watch still holds is let run.
  relay.Stop();
  relay.SwitchOff();  // on this thread, now that the watch's has ended
  held.ReleaseAll();
  // The decisions Log.dat did not take yet get a last try.
  if (!log.WriteKept()) {
    diagnostics::Note(
        {.Source = "log", .What = "records Log.dat did not take are lost at the exit", .Path = log.LogPath()});
  }
  handOverTo = handOver.Target();
  return exitCode;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before anything else can load a DLL or open a file by a relative name.
  const bool dllsOnlyFromSystemFolder = kavelin::platform::win32::LoadDllsOnlyFromSystemFolder();
  std::string handOverTo;
  int exitCode = 1;
  try {
    exitCode = Run(dllsOnlyFromSystemFolder, handOverTo);
  } catch (...) {
    return 1;
  }
  // After everything of this run is gone (its name, its windows): the copy
  // then finds no Kavelin running.
  if (!handOverTo.empty()) StartCopy(handOverTo);
  return exitCode;
}
