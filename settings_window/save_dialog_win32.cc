/*
 * Shows the system's Save dialog and hands the chosen name back as UTF-8. The filter, its index,
 * the owner callback and the starting path are set beforehand; ShowSave gathers them into one
 * structure whose pointers lead to local buffers. A successful choice becomes both the result and
 * the next starting name, while a cancel or a failure keeps the earlier starting name.
 */
#include "settings_window/save_dialog_win32.h"

#include "output_files/windows_headers_win32.h"
// After windows.h:
#include <commdlg.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "output_files/wide_text.h"
#include "settings_window/window_api_win32.h"

namespace {

std::wstring Wide(const std::string& utf8) {
  std::optional<std::wstring> wide = wide_text::ToWide(utf8);
  if (!wide) throw std::runtime_error("a text that is no UTF-8");
  return std::move(*wide);
}

// Long paths included; the dialog reports a longer name as a failure.
constexpr std::size_t kNameCapacity = 32768;

}  // namespace

std::wstring ToCommonDialogFilter(const std::string& filter) {
  std::wstring list = Wide(filter);
  for (wchar_t& c : list) {
    if (c == L'|') c = L'\0';
  }
  // "Text|*.txt" has 10 characters and becomes 12: the bar is now a NUL, this one ends the pattern
  // and the next ends the list.
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

void WindowsSaveDialog::SetInitialPath(const std::string& path) {
  lastChosen_ = Wide(path);
}

void WindowsSaveDialog::ShowSave() {
  const std::wstring types = ToCommonDialogFilter(filter_);
  std::vector<wchar_t> name(kNameCapacity, L'\0');
  // std::wstring::copy writes no terminator; stopping at 32767 characters leaves the last zero of
  // the buffer to end the name.
  lastChosen_.copy(name.data(), std::min(lastChosen_.size(), kNameCapacity - 1));

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_ ? static_cast<HWND>(owner_()) : nullptr;
  dialog.lpstrFilter = types.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(filterIndex_);
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  // No default extension and no OFN_OVERWRITEPROMPT: the name is used as
  // typed, and the command asks before it replaces a file.
  dialog.lpstrDefExt = nullptr;
  dialog.Flags = OFN_EXPLORER;

  // Cleared before the lookups and the call, so that a failure there, like a cancel, leaves no
  // name from an earlier showing.
  fileName_.clear();
  const auto showSave = window_api::GetSaveFileNameW();
  const auto lastError = window_api::CommDlgExtendedError();
  if (showSave == nullptr || lastError == nullptr) {
    throw std::runtime_error("the Save dialog failed with error " + std::to_string(GetLastError()));
  }
  if (showSave(&dialog)) {
    lastChosen_ = name.data();
    fileName_ = wide_text::ToUtf8(name.data());
    return;
  }
  // A false return means either a cancel or a failure; only a cancel gives 0 here.
  const DWORD error = lastError();
  if (error != 0) {
    throw std::runtime_error("the Save dialog failed with error " + std::to_string(error));
  }
}
