/* A small window program for the end-to-end cases: in its first moment it
   creates a window, shows it and takes the foreground, as programs that grab
   the window system early do. It runs until its window is closed. */
#include <windows.h>

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
  WNDCLASSEXW windowClass;
  HWND window;
  MSG message;
  (void)previous;
  (void)commandLine;
  (void)show;
  ZeroMemory(&windowClass, sizeof windowClass);
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
  windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"KavelinGuiProgram";
  RegisterClassExW(&windowClass);
  window = CreateWindowExW(0, L"KavelinGuiProgram", L"Kavelin GUI program", WS_OVERLAPPEDWINDOW, 100, 100, 320, 200,
                           NULL, NULL, instance, NULL);
  if (window == NULL) return 1;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
