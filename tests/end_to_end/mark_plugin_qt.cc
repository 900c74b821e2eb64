// A toolkit plugin that does nothing but leave a mark when it is loaded: a
// line in the file named by TARNWICK_PLUGIN_MARK. It says it is the platform
// theme "tarnwickmark", which the toolkit loads at start when
// QT_QPA_PLATFORMTHEME names it and some folder of its plugins holds it.
#include <fcntl.h>
#include <unistd.h>

#include <QObject>
#include <QtPlugin>
#include <cstdlib>

namespace {

struct Mark {
  Mark() {
    const char* path = std::getenv("TARNWICK_PLUGIN_MARK");
    if (path == nullptr) return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const char line[] = "loaded\n";
    static_cast<void>(write(fd, line, sizeof line - 1));
    close(fd);
  }
};

const Mark gMark;

}  // namespace

class MarkPlugin : public QObject {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE
                        "mark_plugin.json")
};

#include "mark_plugin_qt.moc"
