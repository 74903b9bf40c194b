// Kavelin's entry: the start-up sequence, then the message loop of the one
// user-interface thread until the confirmed exit.
#include <windows.h>
#include <commctrl.h>

#include "app/settings.h"
#include "app/startup.h"
#include "app/win32/app_context.h"
#include "app/win32/main_window.h"
#include "platform/win32/win32_instance_mutex.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_module_info.h"
#include "platform/win32/win32_own_process.h"
#include "platform/win32/win32_profile_file.h"
#include "ui/win32/form.h"
#include "ui/win32/window_handles.h"

namespace {

using namespace kavelin;

// The watch joins here once it is wired in; until then switching protection
// only changes what the windows show.
class IdleWatch final : public app::ProtectionWatch {
 public:
  void Start() override {}
  void Stop() override {}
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
  auto launch = app::RunStartup({mutex, process, module}, [&](const std::string& programDirectory) {
    settings = LoadSettings(profile, programDirectory);
  });
  if (!launch) return 0;  // another copy runs: end silently

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  app::win32::AppContext context{std::move(*launch), settings, boxes, profile, mutex, owner.Get()};
  IdleWatch watch;
  app::win32::MainWindow mainWindow(context, watch, [] {});
  if (!mainWindow.Open()) return 1;
  return RunMessageLoop();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return Run();
  } catch (...) {
    return 1;
  }
}
