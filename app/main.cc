// Tarnwick: sets MicroStation J start-up choices on one window and writes the
// macro that applies them.
#include <QApplication>

#include "output_files/native_file.h"
#include "output_files/program_folder.h"
#include "settings_window/form1.h"
#include "settings_window/qt_services.h"

int main(int argc, char* argv[]) {
  native_file::FailWritesPastTheSizeLimit();  // a file-size limit is a failure shown, not a death
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));

  QtMessageBoxes messages;
  QtSaveDialog saveDialog;
  ExecutableFolder programFolder;
  QtProgramEnd programEnd;
  Form1 form(Services{messages, saveDialog, programFolder, programEnd});
  messages.setParent(&form);
  saveDialog.setParent(&form);
  programEnd.setWindow(&form);

  if (!form.Load()) return programEnd.status();
  form.show();
  return QApplication::exec();
}
