// Tarnwick on Linux: sets MicroStation J start-up choices on one Qt window
// and writes the macro that applies them. Windows has its own native window
// (main_windows.cc).
#include <QApplication>
#include <string>
#include <vector>

#include "app/start_arguments.h"
#include "output_files/native_file.h"
#include "output_files/paths.h"
#include "output_files/program_folder.h"
#include "settings_window/form1.h"
#include "settings_window/qt_services.h"

int main(int argc, char* argv[]) {
  native_file::FailWritesPastTheSizeLimit();  // a file-size limit is a failure shown, not a death
  // Every argument is the program's own: read before Qt starts, which gets
  // none of them, so that a macro named like one of its options stays a macro.
  const std::vector<std::string> arguments = native_file::ProgramArguments(argc, argv);
  // Needs no display: answered on standard output before Qt starts.
  if (const auto answer = InformationAsked(arguments)) {
    StandardOutput().Write(*answer);
    return 0;
  }
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  QApplication app(toolkitArgc, toolkitArgv);
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));
  KeepNoDialogSettings();

  QtMessageBoxes messages;
  // Handled before any window is shown and before the work file is touched:
  // --help, --version, or an earlier macro to start from.
  StandardOutput standardOutput;
  const StartRequest start =
      HandleStartArguments(arguments, StartServices{messages, standardOutput});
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
    // A name that cannot be shown as it is opens the dialog on its folder alone.
    saveDialog.SetInitialPath(SaveDialogStart(start.macroPath, kPathSeparator));
  }

  if (!form.Load()) return programEnd.status();
  form.show();
  return QApplication::exec();
}
