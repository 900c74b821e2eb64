// The least a Qt program with tarnwick's window can be: the same caption,
// the same File menu with its shortcuts and the same client size, but no
// controls. Ctrl+W shows a message like the one after a written macro and
// the program ends when it is answered. Nothing is written.
// bench/whole_program.py runs it beside the real program.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include "settings_window/control_table.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Morvessa"));
  auto* client = new QWidget(&window);
  client->setFixedSize(kClientWidthTwips / kTwipsPerPixel, kClientHeightTwips / kTwipsPerPixel);
  window.setCentralWidget(client);

  QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
  QAction* write = file->addAction(QStringLiteral("Write Macro"));
  write->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  file->addAction(QStringLiteral("Save As"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  file->addAction(QStringLiteral("Exit No Save"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  QObject::connect(write, &QAction::triggered, &window, [&window] {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tarnwick"),
                    QStringLiteral("Macro has been written to ") +
                        QCoreApplication::applicationDirPath() + QStringLiteral("/MySettings.bas"),
                    QMessageBox::Ok, &window);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    window.hide();
    QCoreApplication::exit(0);
  });
  window.setFixedSize(client->width(), window.menuBar()->sizeHint().height() + client->height());

  // Centred before it is shown, as the real window places itself.
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const QSize outer = window.frameGeometry().size();
  window.move((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
  window.show();
  return QApplication::exec();
}
