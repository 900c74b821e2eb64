// The main window as the window tests drive it: a program folder of its own,
// a fake of every platform service, and Form1 loaded and shown on them.
#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "settings_window/form1_qt.h"
#include "tests/support/fake_services.h"
#include "tests/support/golden.h"

/// A UTF-8 text of the program as Qt's.
inline QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class WindowRig : public FakePlatform {
 public:
  WindowRig() = default;
  ~WindowRig();
  WindowRig(const WindowRig&) = delete;
  WindowRig& operator=(const WindowRig&) = delete;

  /// Makes the window on the fakes, loads it and shows it; false when the
  /// load or the showing failed.
  bool Open();
  /// The same with other message boxes and Save dialog (the real ones).
  bool Open(MessageBoxes& messageBoxes, SaveDialog& saveDialog);
  /// The same on the fakes, with `prepare` done to the window before its load.
  bool Open(const std::function<void(Form1&)>& prepare);

  /// The control of that name; the test ends when there is none.
  QWidget* Control(const char* name) const;
  /// The object name of the widget with the focus, or "<none>".
  static QString FocusName();
  /// The key press reaches whatever has the focus, as a person's would.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  std::unique_ptr<Form1> form;

 private:
  bool Open(MessageBoxes& messageBoxes, SaveDialog& saveDialog,
            const std::function<void(Form1&)>& prepare);
};

/// QVERIFY for two files' bytes, with the first differing line in the message.
#define VERIFY_SAME_BYTES(expected, actual)                                    \
  do {                                                                         \
    const std::string firstDifference = FirstDifference((expected), (actual)); \
    QVERIFY2(firstDifference.empty(), firstDifference.c_str());                \
  } while (false)
