// Kavelin's entry: the start-up sequence, then the message loop of the one
// user-interface thread until the confirmed exit.
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <functional>
#include <vector>
#include <memory>

#include "settings/settings.h"
#include "app/own_files_guard.h"
#include "app/startup.h"
#include "app/win32/app_context.h"
#include "app/win32/crash_trace.h"
#include "app/win32/main_window.h"
#include "common/app_title.h"
#include "common/diagnostics.h"
#include "common/diagnostics_file.h"
#include "log/log_store.h"
#include "log/log_viewer.h"
#include "log/win32/log_window.h"
#include "notify/win32/info_popup_window.h"
#include "platform/file_version.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_instance_mutex.h"
#include "platform/win32/win32_integrity_labels.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_message_pump.h"
#include "platform/win32/win32_module_info.h"
#include "platform/win32/win32_own_process.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_profile_file.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_shell_folders.h"
#include "platform/win32/win32_signatures.h"
#include "platform/win32/win32_sound_player.h"
#include "platform/win32/win32_system_paths.h"
#include "platform/win32/win32_task_scheduler.h"
#include "platform/win32/wide_text.h"
#include "prompt/decision_prompt.h"
#include "prompt/decision_windows.h"
#include "prompt/locate_file.h"
#include "prompt/win32/prompt_window.h"
#include "rules/program_picker.h"
#include "rules/rule_manager.h"
#include "rules/rule_store.h"
#include "rules/win32/program_picker_window.h"
#include "rules/win32/rule_manager_window.h"
#include "settings/settings_dialog.h"
#include "settings/win32/settings_window.h"
#include "facts/cached_file_versions.h"
#include "watch/decision_intake.h"
#include "watch/held_processes.h"
#include "watch/hold_journal.h"
#include "watch/journal_writer.h"
#include "watch/own_children.h"
#include "watch/stall_relief.h"
#include "watch/watch_thread.h"
#include "watch/watch_tick.h"
#include "ui/win32/form.h"
#include "ui/win32/window_handles.h"

namespace {

using namespace kavelin;

// The protection switch of the main window, over the watch thread. While
// protection is on, the system's timer runs at 1 ms: the watch's rounds and
// its 1, 2 and 4 ms path retries would otherwise all wait for the default
// tick of about 15.6 ms, and so would every hold.
class WatchSwitch final : public app::ProtectionWatch {
 public:
  explicit WatchSwitch(WatchThread& watch) : watch_(watch) {}
  ~WatchSwitch() override {
    if (fineTimer_) (void)::timeEndPeriod(kTimerMs);
  }
  WatchSwitch(const WatchSwitch&) = delete;
  WatchSwitch& operator=(const WatchSwitch&) = delete;
  void Start() override {
    if (!fineTimer_) fineTimer_ = ::timeBeginPeriod(kTimerMs) == TIMERR_NOERROR;
    watch_.SwitchOn();
  }
  void Stop() override {
    watch_.SwitchOff();
    if (fineTimer_) (void)::timeEndPeriod(kTimerMs);
    fineTimer_ = false;
  }

 private:
  static constexpr UINT kTimerMs = 1;
  WatchThread& watch_;
  bool fineTimer_ = false;
};

// The watch's pending queue, as the decision prompt reads and erases it.
class WatchQueue final : public PromptQueue {
 public:
  explicit WatchQueue(DecisionIntake& intake) : intake_(intake) {}
  const PendingQueue& Pending() const noexcept override { return intake_.Queue(); }
  void WorkedOff() noexcept override { intake_.QueueWorkedOff(); }
  void Taken(std::int32_t index) noexcept override { intake_.QueueTaken(index); }

 private:
  DecisionIntake& intake_;
};

// A message-only window that the watch thread wakes when it has decisions
// for the window thread, or wants to know that the window thread answers.
class WatchWakeWindow {
 public:
  static constexpr UINT kWake = WM_APP + 40;

  explicit WatchWakeWindow(std::function<void()> onWake) : onWake_(std::move(onWake)) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WatchWakeWindow::WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"KavelinWatchWake";
    ::RegisterClassExW(&windowClass);
    window_.Reset(::CreateWindowExW(0, L"KavelinWatchWake", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this));
  }
  // Called on the watch thread: posts, never waits.
  void Wake() const noexcept {
    if (window_.Get() != nullptr) ::PostMessageW(window_.Get(), kWake, 0, 0);
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == kWake) {
      if (auto* self = reinterpret_cast<WatchWakeWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        try {
          self->onWake_();
        } catch (...) {
        }
      }
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  std::function<void()> onWake_;
  ui::win32::UniqueWindow window_;
};

// The rule manager's lists as the decision prompt fills them.
class ManagerLists final : public RuleManagerLists {
 public:
  explicit ManagerLists(RuleManager& manager) : manager_(manager) {}
  bool RuleManagerOpen() const noexcept override { return manager_.RuleManagerOpen(); }
  void AddRuleToLists(const RuleRecord& rule) noexcept override { manager_.AddRuleToLists(rule); }
  void RulesReplaced() noexcept override { manager_.ReloadLists(); }

 private:
  RuleManager& manager_;
};

// The pop-up as the settings dialog closes it.
class PopupSwitch final : public settings::InfoPopupSwitch {
 public:
  explicit PopupSwitch(notify::win32::InfoPopupWindow& popup) : popup_(popup) {}
  bool InfoVisible() const noexcept override { return popup_.InfoVisible(); }
  void Close() noexcept override { popup_.Close(); }

 private:
  notify::win32::InfoPopupWindow& popup_;
};

// "定位" of the log viewer: Explorer with the file selected, as from the prompt.
class LocateInExplorer final : public FileLocator {
 public:
  LocateInExplorer(platform::FileSystem& files, platform::Shell& shell, platform::MessageBoxes& boxes)
      : files_(files), shell_(shell), boxes_(boxes) {}
  void Locate(const std::string& path, platform::NativeWindow owner) noexcept override {
    LocateFile(files_, shell_, boxes_, path, owner);
  }

 private:
  platform::FileSystem& files_;
  platform::Shell& shell_;
  platform::MessageBoxes& boxes_;
};

// A hidden window that owns every top-level window of the program: owned
// windows get no taskbar button, so the program stays off the system's task
// list of applications while its process stays visible.
HWND CreateHiddenOwner() noexcept {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"KavelinOwner";
  ::RegisterClassExW(&windowClass);
  return ::CreateWindowExW(0, L"KavelinOwner", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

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

int Run() {
  ui::win32::UniqueWindow owner(CreateHiddenOwner());

  platform::win32::Win32InstanceMutex mutex;
  platform::win32::Win32OwnProcess process;
  platform::win32::Win32ModuleInfo module;
  platform::win32::Win32ProfileFile profile;
  platform::win32::Win32MessageBoxes boxes;
  Settings settings;
  auto launch = app::RunStartup({mutex, process, module, boxes}, [&](const std::string& programDirectory) {
    settings = LoadSettings(profile, programDirectory);
  });
  if (!launch) return 0;  // the name is taken: a running copy, or something that was told
  app::win32::InstallCrashTrace(platform::win32::Widen(launch->ProgramDirectory + "\\Crash.txt"));

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  platform::win32::Win32Processes processes;
  platform::win32::Win32SystemPaths paths;
  platform::win32::Win32MessagePump pump;
  platform::win32::Win32FileSystem files;
  platform::win32::Win32Clock clock;
  const auto platformVersions = platform::NewFileVersionInfo(files);
  CachedFileVersions versions(files, *platformVersions);
  RuleStore rules(files, launch->TrustPath);
  LogStore log(files, launch->LogPath);
  // Who signed each file a rule was made for, beside Trust.dat.
  SignerBook signers(files, launch->ProgramDirectory + "\\Signers.dat");
  notify::win32::InfoPopupWindow info(owner.Get());
  DecisionWindows decisions(info);
  DecisionIntake intake(settings, log, decisions, clock);

  // What more than one thread uses, each guarding itself: the rule store
  // (lookups lock-free, writes on the window thread), HeldProcesses (the
  // watch holds, the window thread releases and ends, the relief thread keeps
  // holds firm), the mailbox (the watch hands on, the window thread takes),
  // StallRelief, OwnChildren and the signature checker. Every other platform
  // object below belongs to one thread: the Win32 ones keep buffers that are
  // not safe to share, so each thread gets its own.
  platform::win32::Win32FileSystem journalFiles;
  // Elevated, Kavelin keeps its own files out of reach of the programs below.
  bool tellTrustWasWritable = false;
  if (launch->Elevated) {
    platform::win32::Win32IntegrityLabels labels;
    tellTrustWasWritable = app::GuardOwnFiles(labels, launch->ProgramDirectory).TrustWasWritableFromBelow;
    files.LabelHighWhenCreated(app::OwnFilePaths(launch->ProgramDirectory), true);
    journalFiles.LabelHighWhenCreated(app::OwnFilePaths(launch->ProgramDirectory), false);
  }
  // Failures Kavelin goes on without, from every thread, beside the exe; with its own file system object,
  // used only under the file's lock.
  platform::win32::Win32FileSystem diagnosticsFiles;
  if (launch->Elevated) diagnosticsFiles.LabelHighWhenCreated(app::OwnFilePaths(launch->ProgramDirectory), false);
  platform::win32::Win32Clock diagnosticsClock;
  DiagnosticsFile diagnosticsFile(diagnosticsFiles, diagnosticsClock, launch->ProgramDirectory + "\\Diagnostics.txt");
  const diagnostics::Installed diagnosticsInstalled(diagnosticsFile);
  HoldJournal journal(journalFiles, launch->ProgramDirectory + "\\Hold.dat");
  // Hold.dat is written on a thread of its own: a write that another program
  // holds up (an oplock never acknowledged) must not stop a hold.
  JournalWriter journalWriter(journal);
  HeldProcesses held([&journalWriter](std::vector<HeldProcess> holds) { journalWriter.Submit(std::move(holds)); });
  // The processes Kavelin starts itself (Explorer, to show a file): the only
  // ones the watch lets run unexamined.
  OwnChildren children;
  StallRelief relief(held);
  platform::win32::Win32Processes watchProcesses;
  platform::win32::Win32SystemPaths watchPaths;
  platform::win32::Win32FileSystem watchFiles;
  platform::win32::Win32Clock watchClock;
  const auto watchPlatformVersions = platform::NewFileVersionInfo(watchFiles);
  CachedFileVersions watchVersions(watchFiles, *watchPlatformVersions);
  // Wakes the window thread: it answers (a beat) and takes the decisions waiting.
  std::unique_ptr<WatchMailbox> mailbox;
  WatchWakeWindow wakeWindow([&] {
    relief.Beat(WatchThread::NowMs());
    if (mailbox) mailbox->Deliver(intake, held);
  });
  mailbox = std::make_unique<WatchMailbox>([&wakeWindow] { wakeWindow.Wake(); });
  ProcessWatch watch(
      {watchProcesses, watchPaths, watchFiles, watchVersions, watchClock, rules, held, *mailbox, children},
      launch->OwnPid);
  // What an earlier run left held (it ended abnormally) is examined again
  // once protection is on.
  watch.TakeOver(journal.Read());

  WatchQueue queue(intake);
  platform::win32::Win32Clipboard clipboard;
  platform::win32::Win32Registry registry;
  platform::win32::Win32ShellFolders shellFolders;
  rules::win32::RuleManagerWindow managerWindow(owner.Get());
  RuleManager manager({files, rules, boxes, clipboard, &signers}, managerWindow);
  managerWindow.Attach(manager);
  rules::win32::ProgramPickerWindow pickerWindow([&managerWindow] { return managerWindow.Handle(); });
  ProgramPicker picker({registry, files, shellFolders, rules, boxes}, manager, pickerWindow);
  pickerWindow.Attach(picker);
  managerWindow.OnRecentPrograms([&picker] { picker.Open(); });
  ManagerLists ruleManager(manager);
  platform::win32::Win32SoundPlayer sound;
  platform::win32::Win32Shell shell(
      [&children](std::uint32_t pid, std::uint64_t creationTime) { children.Started(pid, creationTime); });
  prompt::win32::PromptWindow promptWindow(owner.Get());
  // Code signatures are checked on a thread of their own, with its own file
  // system; each answer wakes the window thread, which puts it in the prompt.
  DecisionPrompt* promptForSignatures = nullptr;
  WatchWakeWindow signatureWake([&promptForSignatures] {
    if (promptForSignatures != nullptr) promptForSignatures->SignaturesReady();
  });
  platform::win32::Win32FileSystem signatureFiles;
  platform::win32::Win32Signatures signatureChecks;
  SignatureChecker signatures(signatureFiles, signatureChecks, [&signatureWake] { signatureWake.Wake(); });
  DecisionPrompt prompt({processes, files, versions, clock, pump, boxes, sound, shell, rules, log, info, ruleManager,
                         queue, held, signatures, signers, clipboard},
                        settings, launch->ProgramDirectory, promptWindow);
  promptForSignatures = &prompt;
  if (signatures.Start()) {
    std::string ownPath;
    if (module.GetExecutablePath(ownPath)) signatures.WarmUp(ownPath);
  }  // without the thread, the prompt keeps saying that it checks
  promptWindow.Attach(prompt);
  decisions.Attach(prompt);
  // Before anything can be held: see Prepare.
  (void)promptWindow.Prepare();

  PopupSwitch popupSwitch(info);
  platform::win32::Win32TaskScheduler tasks;
  std::string account;
  if (!process.UserAccount(account)) account.clear();  // then only the Run value is used
  const settings::SettingsDialogServices settingsServices{
      {registry, module, tasks, launch->Elevated, account}, profile, boxes, popupSwitch};
  const std::string programDirectory = launch->ProgramDirectory;

  WatchThread watchThread(watch, relief, *mailbox, held);
  if (!watchThread.Start()) return 1;
  WatchSwitch protection(watchThread);
  app::win32::AppContext context{std::move(*launch),
                                 settings,
                                 boxes,
                                 profile,
                                 mutex,
                                 owner.Get(),
                                 [&prompt] { return prompt.PromptOpen(); },
                                 [&manager] { manager.Open(); },
                                 {},
                                 {}};
  LocateInExplorer locator(files, shell, boxes);
  SaveFolder logSaveFolder(files, shellFolders);
  const LogViewerServices logServices{files, boxes, profile, clipboard, log, locator, logSaveFolder};
  context.OpenLogViewer = [&] { log::win32::OpenLogViewer(owner.Get(), logServices, settings, programDirectory); };
  context.OpenSettings = [&] {
    settings::win32::OpenSettingsWindow(owner.Get(), settingsServices, settings, programDirectory);
  };
  context.RefreshRules = [&rules] { (void)rules.RefreshIfChanged(); };
  int exitCode = 1;
  {
    app::win32::MainWindow mainWindow(context, protection, [&] {
      relief.Beat(WatchThread::NowMs());
      mailbox->Deliver(intake, held);
    });
    if (mainWindow.Open()) {
      // Protection stays off: nothing is examined, and nothing an earlier run held stays held.
      if (!settings.Protect) watchThread.SwitchOff();
      // Told once protection runs, so that the box holds nothing up.
      if (tellTrustWasWritable) {
        (void)boxes.Show(nullptr, app::kTrustWritableText, kAppTitle, platform::kMbOk | platform::kMbIconWarning);
      }
      exitCode = RunMessageLoop();
    }
  }
  // The exit is refused while the prompt is open, so nothing held waits for a
  // decision now: whatever the watch still holds is let run.
  watchThread.Stop();
  watch.SwitchOff();
  held.ReleaseAll();
  return exitCode;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return Run();
  } catch (...) {
    return 1;
  }
}
