// The window's start, on Qt's offscreen platform, against a bare window.
//
// Form1: constructing the window (its controls and menu), its Load step
// (placement, opening the work file), show() and the first expose with its
// paint. BareWindow: a QMainWindow with an empty client area of the same size
// and no controls, placed and shown the same way. BareWindowWithMenu adds
// the same File menu, which shows what the menu bar alone costs.
//
// Two ways to run it:
//   startup_bench [benchmark flags]   every window many times in one process,
//                                     warm: fonts and style are loaded once
//   startup_bench --stages form1|bare|bare-menu [count]
//                                     the first window of a fresh process,
//                                     then `count` more, in microseconds by
//                                     stage; bench/run.sh runs it in
//                                     alternating processes
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/median_reporter.h"
#include "settings_window/control_table.h"
#include "settings_window/form1_qt.h"
#include "settings_window/services_qt.h"

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

/// The services the program gives the window, but for the program folder.
struct ProgramServices {
  QtMessageBoxes messages;
  QtSaveDialog saveDialog;
  BenchFolder programFolder;
  QtProgramEnd programEnd;

  Services services() { return Services{messages, saveDialog, programFolder, programEnd}; }
};

ProgramServices& TheServices() {
  static ProgramServices services;
  return services;
}

/// Notes that a window's first expose event arrived.
class ExposeWatch : public QObject {
 public:
  bool exposed = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) exposed = true;
    return QObject::eventFilter(watched, event);
  }
};

/// Shows `window` and handles events until its first expose event has been
/// handled, paint included, and nothing is left waiting.
bool ShowUntilExposed(QWidget& window) {
  ExposeWatch watch;
  window.winId();  // creates the platform window, so that the watch sees its first event
  window.windowHandle()->installEventFilter(&watch);
  window.show();
  const QDeadlineTimer deadline(10000);
  while (!watch.exposed) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  window.windowHandle()->removeEventFilter(&watch);
  return true;
}

/// The client area's size in pixels, as Form1 gives it to its central widget.
QSize ClientSize() {
  return QSize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
}

/// The steps of a bare window that match Form1's own.
std::unique_ptr<QMainWindow> MakeBareWindow(bool withMenu) {
  auto window = std::make_unique<QMainWindow>();
  window->setWindowTitle(QStringLiteral("Morvessa"));
  auto* client = new QWidget(window.get());
  client->setFixedSize(ClientSize());
  window->setCentralWidget(client);
  int menuHeight = 0;
  if (withMenu) {
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Write Macro"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addAction(QStringLiteral("Save As"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addAction(QStringLiteral("Exit No Save"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    menuHeight = window->menuBar()->sizeHint().height();
  }
  window->setFixedSize(client->width(), menuHeight + client->height());
  return window;
}

/// Form1's placement, for the bare windows.
void Centre(QWidget& window) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const QSize outer = window.frameGeometry().size();
  window.move((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
}

void StartForm1(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    auto form = std::make_unique<Form1>(TheServices().services());
    if (!form->Load()) state.SkipWithError("the work file did not open");
    if (!ShowUntilExposed(*form)) state.SkipWithError("no expose");
    state.SetIterationTime(Microseconds(start, Clock::now()) / 1e6);
    form.reset();
    QCoreApplication::processEvents();
  }
}

void StartBareWindow(benchmark::State& state, bool withMenu) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    std::unique_ptr<QMainWindow> window = MakeBareWindow(withMenu);
    Centre(*window);
    if (!ShowUntilExposed(*window)) state.SkipWithError("no expose");
    state.SetIterationTime(Microseconds(start, Clock::now()) / 1e6);
    window.reset();
    QCoreApplication::processEvents();
  }
}

/// The ratios of the window's start against the bare windows.
class StartupReporter : public MedianReporter {
 public:
  using MedianReporter::MedianReporter;

  void PrintRatios() const {
    const auto form = medians_.find("Form1");
    if (form == medians_.end()) return;
    std::printf("\nRatios of medians, real time, warm:\n");
    for (const char* bare : {"BareWindow", "BareWindowWithMenu"}) {
      const auto it = medians_.find(bare);
      if (it == medians_.end()) continue;
      std::printf("%-40s %6.3fx  (%.0f us / %.0f us)%s\n", (std::string("Form1 / ") + bare).c_str(),
                  form->second / it->second, form->second, it->second,
                  std::strcmp(bare, "BareWindow") == 0 ? "  goal <= 1.3x" : "");
    }
  }
};

/// Microseconds of each step of one start.
struct Stages {
  double construct = 0;  // the window object with its controls and menu
  double load = 0;       // placement, and for Form1 the work file
  double expose = 0;     // show() to the first expose handled, paint included
  double total() const { return construct + load + expose; }
};

/// One start of the window `which` names, timed by stage; the window goes
/// afterwards, off the clock. False when `which` names no window or the
/// start failed.
bool TimedStart(const std::string& which, Stages& stages) {
  const Clock::time_point start = Clock::now();
  std::unique_ptr<QMainWindow> window;
  Form1* form = nullptr;
  if (which == "form1") {
    window = std::make_unique<Form1>(TheServices().services());
    form = static_cast<Form1*>(window.get());
  } else if (which == "bare" || which == "bare-menu") {
    window = MakeBareWindow(which == "bare-menu");
  } else {
    return false;
  }
  const Clock::time_point built = Clock::now();
  if (form != nullptr) {
    if (!form->Load()) return false;
  } else {
    Centre(*window);
  }
  const Clock::time_point loaded = Clock::now();
  if (!ShowUntilExposed(*window)) return false;
  const Clock::time_point exposed = Clock::now();
  stages = {Microseconds(start, built), Microseconds(built, loaded), Microseconds(loaded, exposed)};
  window.reset();
  QCoreApplication::processEvents();
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintStages(const std::string& which, const char* when, const Stages& s) {
  std::printf("%s %s total %.0f construct %.0f load %.0f expose %.0f\n", which.c_str(), when,
              s.total(), s.construct, s.load, s.expose);
}

/// `count` more starts after the first; kept out of line so that a profiler
/// can count them alone (valgrind --tool=callgrind --toggle-collect='*WarmStarts*').
[[gnu::noinline]] bool WarmStarts(const std::string& which, int count, Stages& medians) {
  std::vector<double> construct, load, expose;
  for (int i = 0; i < count; ++i) {
    Stages s;
    if (!TimedStart(which, s)) return false;
    construct.push_back(s.construct);
    load.push_back(s.load);
    expose.push_back(s.expose);
  }
  medians = {Median(construct), Median(load), Median(expose)};
  return true;
}

/// The first start of this process by stage, then the medians of `warm`
/// more, each as one line: "<which> cold|warm total <us> construct <us> ...".
int RunStages(const std::string& which, int warm) {
  Stages first;
  if (!TimedStart(which, first)) {
    std::fprintf(stderr, "--stages takes form1, bare or bare-menu, and a count\n");
    return 2;
  }
  PrintStages(which, "cold", first);
  if (warm > 0) {
    Stages medians;
    if (!WarmStarts(which, warm, medians)) return 1;
    PrintStages(which, "warm", medians);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarnwick"));

  if (argc >= 3 && std::strcmp(argv[1], "--stages") == 0) {
    return RunStages(argv[2], argc >= 4 ? std::atoi(argv[3]) : 0);
  }

  // Interleaving is the default here; a later flag on the command line wins.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  auto each = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(15);
    b->ReportAggregatesOnly(true);
  };
  each(benchmark::RegisterBenchmark("Form1", StartForm1));
  each(benchmark::RegisterBenchmark("BareWindow", StartBareWindow, false));
  each(benchmark::RegisterBenchmark("BareWindowWithMenu", StartBareWindow, true));

  StartupReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                 : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
