/* Planted where Kavelin must not look for a program or a DLL: run as a
   program or loaded as a DLL, it leaves "<its own path>.ran" beside itself,
   so that a case can tell whether it ever ran. As version.dll it answers the
   three calls Kavelin makes of that DLL, finding no version data: loaded in
   place of the system's, it would run in Kavelin's process unnoticed. */
#include <windows.h>

static void LeaveMarker(HMODULE module) {
  wchar_t path[MAX_PATH + 8];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  HANDLE file;
  if (length == 0 || length >= MAX_PATH) return;
  lstrcpyW(path + length, L".ran");
  file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

#ifdef MARKER_DLL
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) LeaveMarker(instance);
  return TRUE;
}

__declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR name, LPDWORD handle) {
  (void)name;
  if (handle != NULL) *handle = 0;
  SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return 0;
}

__declspec(dllexport) BOOL WINAPI GetFileVersionInfoW(LPCWSTR name, DWORD handle, DWORD size, LPVOID data) {
  (void)name;
  (void)handle;
  (void)size;
  (void)data;
  SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return FALSE;
}

__declspec(dllexport) BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
  (void)block;
  (void)subBlock;
  (void)buffer;
  (void)length;
  return FALSE;
}
#else
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  LeaveMarker(NULL);
  return 0;
}
#endif
