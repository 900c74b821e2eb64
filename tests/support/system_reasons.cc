/*
 * Supplies the failure texts that tests expect, chosen at compile time by platform. The Windows
 * branch asks the system for the text of each error code, so the words follow the system's
 * language; the other branch returns fixed English strings.
 */
#include "tests/support/system_reasons.h"

#ifdef _WIN32
#include "output_files/wide_text.h"
#include "output_files/windows_headers_win32.h"
#endif

namespace system_reasons {

#ifdef _WIN32

namespace {

std::string Text(DWORD code) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address here,
  // hence the cast of a pointer to this pointer. LocalFree releases it once the UTF-8 copy exists.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string utf8 = wide_text::ToUtf8(std::wstring_view(text, length));
  LocalFree(text);
  // System messages end in a line break: "Access is denied.\r\n" becomes "Access is denied."
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ')) {
    utf8.pop_back();
  }
  return utf8;
}

}  // namespace

std::string MissingFolder() {
  return Text(ERROR_PATH_NOT_FOUND);
}
std::string MissingFile() {
  return Text(ERROR_FILE_NOT_FOUND);
}
// Windows reports access denied when a folder is opened as a file.
std::string IsAFolder() {
  return Text(ERROR_ACCESS_DENIED);
}
std::vector<std::string> NameTooLong() {
  // Which one depends on the version of Windows and on its long-path
  // setting; Wine says the file is not found.
  return {Text(ERROR_FILENAME_EXCED_RANGE), Text(ERROR_INVALID_NAME), Text(ERROR_PATH_NOT_FOUND),
          Text(ERROR_FILE_NOT_FOUND)};
}

#else

// POSIX has one error, ENOENT, for a missing folder and a missing file, so both functions return
// the same words.
std::string MissingFolder() {
  return "No such file or directory";
}
std::string MissingFile() {
  return "No such file or directory";
}
std::string IsAFolder() {
  return "Is a directory";
}
std::vector<std::string> NameTooLong() {
  return {"File name too long"};
}

#endif

}  // namespace system_reasons
