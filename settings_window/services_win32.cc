/*
 * Shows message boxes through the plain Win32 API and ends the program by destroying its window
 * and posting the quit message.
 */
#include "settings_window/services_win32.h"

#include "output_files/texts.h"
#include "output_files/wide_text.h"

UINT MessageBoxStyle(MessageIcon icon, MessageButtons buttons) {
  UINT style = buttons == MessageButtons::YesNo ? MB_YESNO | MB_DEFBUTTON1 : MB_OK;
  switch (icon) {
    case MessageIcon::Information:
      style |= MB_ICONINFORMATION;
      break;
    case MessageIcon::Exclamation:
      style |= MB_ICONEXCLAMATION;
      break;
    case MessageIcon::Question:
      style |= MB_ICONQUESTION;
      break;
    case MessageIcon::Critical:
      style |= MB_ICONERROR;
      break;
  }
  return style;
}

MessageAnswer Win32MessageBoxes::Show(const std::string& text, MessageIcon icon,
                                      MessageButtons buttons) {
  // Text that cannot be converted still gives a box, showing "?", so the question is asked and
  // answered all the same.
  const std::wstring wideText = wide_text::ToWide(text).value_or(L"?");
  const std::wstring caption = wide_text::ToWide(texts::kAppTitle).value_or(std::wstring());
  // Without a window of its own to belong to, the box belongs to the task.
  const UINT style =
      MessageBoxStyle(icon, buttons) | (owner_ ? 0 : MB_TASKMODAL) | MB_SETFOREGROUND;
  const int answer = MessageBoxW(owner_, wideText.c_str(), caption.c_str(), style);
  if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  // Whatever is not Yes counts as No, including the 0 that MessageBoxW returns when it cannot show
  // the box.
  return answer == IDYES ? MessageAnswer::Yes : MessageAnswer::No;
}

void Win32ProgramEnd::End(int status) {
  status_ = status;
  // The handle may outlive its window, so it is checked before use. DestroyWindow sends WM_DESTROY
  // before it returns, so status_ is already set when that message is handled.
  if (window_ != nullptr && IsWindow(window_)) {
    ShowWindow(window_, SW_HIDE);
    DestroyWindow(window_);
  }
  window_ = nullptr;
  // Posted even when there is no window, since this is what makes GetMessage return 0 and the loop
  // end.
  PostQuitMessage(status);
}
