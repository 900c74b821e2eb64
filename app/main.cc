// Tarnwick on Linux: sets MicroStation J start-up choices on one Qt window
// and writes the macro that applies them. Windows has its own native window
// (main_windows.cc).
#include <QApplication>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "app/start_arguments.h"
#include "output_files/native_file.h"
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

  // The Qt window and its services, as RunProgram takes them.
  struct QtToolkit {
    using Messages = QtMessageBoxes;
    using Dialog = QtSaveDialog;
    using End = QtProgramEnd;
    using Window = Form1;
    // The boxes and the dialog open over the window, whose end is the program's.
    static void Attach(Window& form, Messages& messages, Dialog& saveDialog, End& programEnd) {
      messages.setParent(&form);
      saveDialog.setParent(&form);
      programEnd.setWindow(&form);
    }
    static int Run(Window& form) {
      form.show();
      return QApplication::exec();
    }
  };
  ExecutableFolder programFolder;
  return RunProgram<QtToolkit>(arguments, programFolder);
}
