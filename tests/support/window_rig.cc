/*
 * Builds Form1 on a set of services, loads and shows it, and sends it key presses. The public
 * overloads of Open end in the private one, which sets form, so one of them has to run before
 * Control or Press.
 */
#include "tests/support/window_rig.h"

WindowRig::~WindowRig() {
  form.reset();  // before the services it uses
}

bool WindowRig::Open() {
  return Open(messages, dialog, {});
}

bool WindowRig::Open(MessageBoxes& messageBoxes, SaveDialog& saveDialog) {
  return Open(messageBoxes, saveDialog, {});
}

bool WindowRig::Open(const std::function<void(Form1&)>& prepare) {
  return Open(messages, dialog, prepare);
}

bool WindowRig::Open(MessageBoxes& messageBoxes, SaveDialog& saveDialog,
                     const std::function<void(Form1&)>& prepare) {
  form = std::make_unique<Form1>(Services{messageBoxes, saveDialog, programFolder, end});
  if (prepare) prepare(*form);
  // A failed load returns before the window is shown, with form still set.
  if (!form->Load()) return false;
  form->show();
  return QTest::qWaitForWindowActive(form.get());
}

QWidget* WindowRig::Control(const char* name) const {
  QWidget* widget = form->control(name);
  if (widget == nullptr) qFatal("no control %s", name);
  return widget;
}

QString WindowRig::FocusName() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName() : QStringLiteral("<none>");
}

void WindowRig::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  // With nothing focused, the key goes to the window itself.
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
  QTest::keyClick(target, key, modifiers);
}
