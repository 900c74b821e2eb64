// The real platform services of the native Windows program: the system's
// message boxes and the end of the program. The Save dialog is
// save_dialog_win32.h.
#pragma once

#include "output_files/services.h"
#include "output_files/windows_headers_win32.h"

/// MessageBoxW captioned with the application title, modal to its owner.
class Win32MessageBoxes : public MessageBoxes {
 public:
  void setOwner(HWND owner) { owner_ = owner; }
  MessageAnswer Show(const std::string& text, MessageIcon icon, MessageButtons buttons) override;

 private:
  HWND owner_ = nullptr;
};

/// The flags of MessageBoxW for `icon` and `buttons`: Yes is the default
/// of Yes and No.
UINT MessageBoxStyle(MessageIcon icon, MessageButtons buttons);

/// Destroys the window and leaves the message loop with the status; nothing
/// of the window is handled after that.
class Win32ProgramEnd : public ProgramEnd {
 public:
  void setWindow(HWND window) { window_ = window; }
  void End(int status) override;
  int status() const { return status_; }

 private:
  HWND window_ = nullptr;
  int status_ = 0;
};
