// What the two Qt programs that bench/whole_program.py runs beside the real
// one share: the caption, the File menu with its shortcuts, the message that
// answers Ctrl+W (nothing is written) and the end once it is answered, the
// fixed size and the place in the middle of the screen.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <string_view>

#include "output_files/texts.h"
#include "settings_window/window_texts.h"

namespace anchor_window {

inline QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// Gives `window`, whose central widget is `client`, the rest of the real
/// window's frame, and shows it.
inline void FinishAndShow(QMainWindow& window, QWidget* client) {
  window.setWindowTitle(Text(window_texts::kCaption));
  window.setCentralWidget(client);
  QMenu* file = window.menuBar()->addMenu(Text(window_texts::kFileMenu));
  QAction* write = file->addAction(Text(window_texts::kWriteMacro));
  write->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  file->addAction(Text(window_texts::kSaveAs))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  file->addAction(Text(window_texts::kExitNoSave))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  QObject::connect(write, &QAction::triggered, &window, [&window] {
    QMessageBox box(QMessageBox::Information, Text(texts::kAppTitle),
                    Text(texts::kWrittenTo) + QCoreApplication::applicationDirPath() +
                        QStringLiteral("/MySettings.bas"),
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
}

}  // namespace anchor_window
