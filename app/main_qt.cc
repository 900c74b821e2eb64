// Tarnwick on Linux: sets MicroStation J start-up choices on one Qt window
// and writes the macro that applies them. Windows has its own native window
// (main_win32.cc).
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "app/start_arguments.h"
#include "output_files/native_file.h"
#include "output_files/program_folder.h"
#include "settings_window/form1_qt.h"
#include "settings_window/services_qt.h"

namespace {

/// Keeps the toolkit from loading anything out of the program's folder,
/// where others may put files: its plugins come from its own folder alone
/// (the built-in qt.conf names it). While QApplication is made the toolkit
/// adds the program's folder to the paths set before, replaying onto its own
/// list only what was changed from the paths it found first; so that folder
/// is made one of those found first (through QT_PLUGIN_PATH, for that one
/// look alone), and the replay takes it out again. Returns the paths set.
QStringList KeepPluginsOutOfTheProgramFolder(const std::string& programFolder) {
  QStringList own{QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).canonicalPath()};
  const char* const variable = "QT_PLUGIN_PATH";
  const bool earlierSet = qEnvironmentVariableIsSet(variable);
  const QByteArray earlier = qgetenv(variable);
  // The bytes of the path as they are, as the toolkit reads them back.
  qputenv(variable, QByteArray::fromStdString(programFolder));
  static_cast<void>(QCoreApplication::libraryPaths());
  if (earlierSet) {
    qputenv(variable, earlier);
  } else {
    qunsetenv(variable);
  }
  QCoreApplication::setLibraryPaths(own);
  return own;
}

}  // namespace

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
  // Found once, before anything else looks at the disk.
  ExecutableFolder programFolder;
  const QStringList pluginFolders =
      KeepPluginsOutOfTheProgramFolder(programFolder.Held() ? programFolder.Held()->path() : "");
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  QApplication app(toolkitArgc, toolkitArgv);
  // Whatever the toolkit did meanwhile, from now on its own folder alone.
  if (QCoreApplication::libraryPaths() != pluginFolders) {
    QCoreApplication::setLibraryPaths(pluginFolders);
  }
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
  return RunProgram<QtToolkit>(arguments, programFolder);
}
