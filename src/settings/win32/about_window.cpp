/*
 * Opens the single About window from its form table, fills in the version and the legal notice
 * from the program's own version resource, centres OK and slides the shield icon across the
 * banner. Open hands the window its own lifetime, then starts a timer; each tick asks AboutSlideIn
 * for the next offset until Tick returns false and the timer stops. OpenAboutWindow brings an open
 * window forward instead of making a second one.
 */
#include "settings/win32/about_window.h"

#include <memory>
#include <optional>
#include <string>

#include "common/version.h"
#include "platform/win32/wide_text.h"
#include "settings/about_model.h"
#include "settings/about_table.h"
#include "ui/twips.h"
#include "ui/win32/form.h"

namespace kavelin::settings::win32 {

namespace {

constexpr int kSlideTimer = 1;
constexpr int kSlideInterval = 10;

// The legal notice of this program's own version information.
std::string LegalNotice() {
  // Each lookup runs only when the one before succeeded, so a failure at any step leaves data null
  // or size zero and the notice empty.
  const HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
  const HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = found ? ::SizeofResource(nullptr, found) : 0;
  if (data == nullptr || size == 0) return {};
  // VerQueryValue wants a writable copy of the block.
  std::string copy(static_cast<const char*>(data), size);
  struct Translation {
    WORD Language, CodePage;
  }* translations = nullptr;
  UINT length = 0;
  // The translation table must hold at least one Language/CodePage pair; only the first is used.
  if (!::VerQueryValueW(copy.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation)) {
    return {};
  }
  wchar_t query[64];
  // The pair is written as two four-digit hex numbers: Language 0x1 and CodePage 0x2 give
  // "\StringFileInfo\00010002\LegalCopyright".
  wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\LegalCopyright", translations[0].Language, translations[0].CodePage);
  wchar_t* text = nullptr;
  if (!::VerQueryValueW(copy.data(), query, reinterpret_cast<void**>(&text), &length) || text == nullptr) return {};
  return platform::win32::Narrow(text);
}

using C = AboutControl;

class AboutWindow final : public ui::win32::FormOf<AboutControl> {
 public:
  bool Open(HWND owner) {
    if (!Create(AboutWindowForm(), owner)) return false;
    DeleteWhenDestroyed();
    // Each step of the opening runs even when one before it failed.
    ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, 0);
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, 0);
    CentreOnScreen();
    SetText(C::Version, AboutVersionText(app::kVersionMajor, app::kVersionMinor, app::kVersionRevision));
    SetText(C::LegalNotice, LegalNotice());
    const auto ok = ControlPlace(C::Ok);
    MoveControl(C::Ok, ui::CentredStart(ClientWidthTwips(), ok.Width), ok.Top);
    // The slide is made only now, from the client width; OnTimer ignores ticks until it exists.
    slide_.emplace(ClientWidthTwips());
    MoveIcon();
    StartTimer(kSlideTimer, kSlideInterval);
    ::ShowWindow(Handle(), SW_SHOWNORMAL);
    ::SetForegroundWindow(Handle());
    return true;
  }

 private:
  void MoveIcon() {
    const auto frame = ControlPlace(C::BannerFrame);
    const auto icon = ControlPlace(C::Shield);
    // Only the left edge moves, relative to the banner frame; the icon keeps its own Top.
    MoveControl(C::Shield, frame.Left + slide_->Left(), icon.Top);
  }

  void OnTimer(int id) override {
    if (id != kSlideTimer || !slide_) return;
    if (!slide_->Tick()) {
      StopTimer(kSlideTimer);
      return;
    }
    MoveIcon();
  }

  void OnClick(const ui::ControlSpec& control) override {
    if (IdOf(control) == C::Ok) ::DestroyWindow(Handle());
  }

  std::optional<AboutSlideIn> slide_;
};

}  // namespace

void OpenAboutWindow(HWND owner) {
  for (auto* form : ui::win32::Form::OpenForms()) {
    if (dynamic_cast<AboutWindow*>(form) != nullptr) {
      ::ShowWindow(form->Handle(), SW_SHOWNORMAL);
      ::SetForegroundWindow(form->Handle());
      return;
    }
  }
  auto window = std::make_unique<AboutWindow>();
  // Open fails only when Create fails, before DeleteWhenDestroyed, so the unique_ptr deletes it
  // then; once open, the window deletes itself when destroyed and must be released.
  if (window->Open(owner)) window.release();  // it deletes itself when closed
}

}  // namespace kavelin::settings::win32
