// Tarnwick on Linux: sets MicroStation J start-up choices on one Qt window
// and writes the macro that applies them. Windows has its own native window
// (main_windows.cc).
#include <QApplication>

#include "output_files/native_file.h"
#include "output_files/program_folder.h"
#include "output_files/start_arguments.h"
#include "settings_window/form1.h"
#include "settings_window/qt_services.h"

int main(int argc, char* argv[]) {
  native_file::FailWritesPastTheSizeLimit();  // a file-size limit is a failure shown, not a death
  // Needs no display: answered on standard output before Qt starts.
  if (const auto answer = InformationAsked(native_file::ProgramArguments(argc, argv))) {
    StandardOutput().Write(*answer);
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));

  QtMessageBoxes messages;
  // The arguments Qt left, handled before any window is shown and before the
  // work file is touched: --help, --version, or an earlier macro to start from.
  StandardOutput standardOutput;
  const StartRequest start = HandleStartArguments(native_file::ProgramArguments(argc, argv),
                                                  StartServices{messages, standardOutput});
  if (!start.openWindow) return start.status;

  QtSaveDialog saveDialog;
  ExecutableFolder programFolder;
  QtProgramEnd programEnd;
  Form1 form(Services{messages, saveDialog, programFolder, programEnd});
  messages.setParent(&form);
  saveDialog.setParent(&form);
  programEnd.setWindow(&form);
  if (start.choices) {
    form.SetChoices(*start.choices);
    saveDialog.SetInitialPath(start.macroPath);
  }

  if (!form.Load()) return programEnd.status();
  form.show();
  return QApplication::exec();
}
