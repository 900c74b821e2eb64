// Tarnwick on Linux: sets MicroStation J start-up choices on one Qt window
// and writes the macro that applies them. Windows has its own native window
// (main_win32.cc).
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_program.h"
#include "app/start_arguments.h"
#include "app/start_texts.h"
#include "output_files/native_file.h"
#include "output_files/program_folder.h"
#include "settings_window/form1_qt.h"
#include "settings_window/services_qt.h"

namespace {

/// Keeps the toolkit from loading anything out of the program's folder,
/// where others may put files, or out of a folder named in the environment:
/// its plugins come from its own folder alone (the built-in qt.conf names
/// it). While QApplication is made the toolkit adds the program's folder to
/// the paths set before, replaying onto its own list only what was changed
/// from the paths it found first; so that folder is made one of those found
/// first (through QT_PLUGIN_PATH, for that one look alone), and the replay
/// takes it out again. The variables that name plugin folders are then
/// taken out of the environment, so that the toolkit reads none of them when
/// it starts. Returns the paths set.
QStringList KeepPluginsOutOfTheProgramFolder(const std::string& programFolder) {
  QStringList own{QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).canonicalPath()};
  // The bytes of the path as they are, as the toolkit reads them back.
  qputenv("QT_PLUGIN_PATH", QByteArray::fromStdString(programFolder));
  static_cast<void>(QCoreApplication::libraryPaths());
  qunsetenv("QT_PLUGIN_PATH");
  qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
  QCoreApplication::setLibraryPaths(own);
  return own;
}

void WriteToStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

/// The message boxes of the window, each refusal and failure also said on
/// standard error, where a terminal or a log that started the program sees it.
class MessagesAlsoOnStandardError : public QtMessageBoxes {
 public:
  MessageAnswer Show(const std::string& text, MessageIcon icon, MessageButtons buttons) override {
    if (icon == MessageIcon::Critical) WriteToStandardError(text);
    return QtMessageBoxes::Show(text, icon, buttons);
  }
};

/// Where no box can be shown: each message on standard error alone.
class MessagesOnStandardError : public MessageBoxes {
 public:
  MessageAnswer Show(const std::string& text, MessageIcon /*icon*/,
                     MessageButtons buttons) override {
    WriteToStandardError(text);
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
  }
};

/// Whether the environment names a display, or a platform that needs none.
/// Without one the toolkit can only abort.
bool DisplayGiven() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    if (!qEnvironmentVariableIsEmpty(variable)) return true;
  }
  return false;
}

QtMessageHandler gToolkitMessages = nullptr;

/// While the toolkit starts: its fatal message (a display named but not
/// reached, no platform it can load) ends the run with status 1 and says
/// why, in place of the toolkit's abort.
void EndOnTheToolkitsFatalMessage(QtMsgType type, const QMessageLogContext& context,
                                  const QString& message) {
  if (type != QtFatalMsg) {
    if (gToolkitMessages != nullptr) {
      gToolkitMessages(type, context, message);
    } else {
      WriteToStandardError(message.toStdString());
    }
    return;
  }
  WriteToStandardError(std::string(texts::kDisplayNotReached) + " " +
                       std::string(texts::kGiveADisplay));
  std::_Exit(1);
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
  // Decided before the toolkit starts, which would abort: the arguments and
  // the earlier macro are still judged, and said on standard error.
  if (!DisplayGiven()) {
    MessagesOnStandardError messages;
    StandardOutput standardOutput;
    const StartRequest start =
        HandleStartArguments(arguments, StartServices{messages, standardOutput});
    if (!start.openWindow) return start.status;
    WriteToStandardError(std::string(texts::kNoDisplay) + " " + std::string(texts::kGiveADisplay));
    return 1;
  }
  // Found once, before anything else looks at the disk.
  ExecutableFolder programFolder;
  const QStringList pluginFolders =
      KeepPluginsOutOfTheProgramFolder(programFolder.Held() ? programFolder.Held()->path() : "");
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  gToolkitMessages = qInstallMessageHandler(EndOnTheToolkitsFatalMessage);
  QApplication app(toolkitArgc, toolkitArgv);
  qInstallMessageHandler(gToolkitMessages);
  // Whatever the toolkit did meanwhile, from now on its own folder alone.
  if (QCoreApplication::libraryPaths() != pluginFolders) {
    QCoreApplication::setLibraryPaths(pluginFolders);
  }
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));
  KeepNoDialogSettings();

  // The Qt window and its services, as RunProgram takes them.
  struct QtToolkit {
    using Messages = MessagesAlsoOnStandardError;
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
