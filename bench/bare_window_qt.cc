// The least a Qt program with tarnwick's window can be: the same caption,
// the same File menu with its shortcuts and the same client size, but no
// controls. Ctrl+W shows a message like the one after a written macro and
// the program ends when it is answered. Nothing is written.
// bench/whole_program.py runs it beside the real program.
#include <QApplication>
#include <QMainWindow>

#include "bench/anchor_window_qt.h"
#include "settings_window/control_table.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(anchor_window::Text(texts::kAppTitle));

  QMainWindow window;
  auto* client = new QWidget(&window);
  client->setFixedSize(kClientWidthTwips / kTwipsPerPixel, kClientHeightTwips / kTwipsPerPixel);

  anchor_window::FinishAndShow(window, client);
  return QApplication::exec();
}
