#pragma once
// The window of the picker of recently used programs, as the view of ProgramPicker.
// It is owned by the rule manager's window; this object lives for the whole run.
#include <windows.h>

#include <functional>
#include <memory>

#include "rules/program_picker.h"
#include "rules/program_picker_view.h"
#include "rules/rule_windows_table.h"
#include "ui/win32/file_icons.h"
#include "ui/win32/form.h"

namespace kavelin::rules::win32 {

class ProgramPickerWindow;

class AppForm final : public ui::win32::FormOf<ProgramPickerControl> {
 public:
  explicit AppForm(ProgramPickerWindow& owner) noexcept : owner_(owner) {}
  void LayOut();

 private:
  void OnClick(const ui::ControlSpec& control) override;
  void OnResize() override { LayOut(); }
  void OnListMouse(const ui::ControlSpec& list, int button, bool down, POINT clientPixels) override;
  void OnDestroyed() override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  ProgramPickerWindow& owner_;
};

class ProgramPickerWindow final : public ProgramPickerView {
 public:
  // owner gives the window that owns the picker when it loads.
  explicit ProgramPickerWindow(std::function<HWND()> owner) : owner_(std::move(owner)) {}
  void Attach(ProgramPicker& picker) noexcept { picker_ = &picker; }
  [[nodiscard]] HWND Handle() const noexcept { return form_.Handle(); }

  bool Load() noexcept override;
  void Show() noexcept override;
  void Hide() noexcept override;
  void Unload() noexcept override;
  void ShowPrograms(const std::vector<std::string>& paths) noexcept override;
  void ShowStatus(const std::string& text) noexcept override;
  std::vector<bool> CheckMarks() const override;
  void SetCheckMarks(const std::vector<bool>& marks) noexcept override;
  void SetBusy(bool busy) noexcept override;

 private:
  friend class AppForm;
  std::function<HWND()> owner_;
  ProgramPicker* picker_ = nullptr;
  AppForm form_{*this};
  std::unique_ptr<ui::win32::FileIconCache> icons_;
};

}  // namespace kavelin::rules::win32
