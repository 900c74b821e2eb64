// The real Save dialog and the real message boxes of the program, each read
// while it is open and then answered from inside its own event loop.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "settings_window/form1.h"
#include "settings_window/qt_services.h"
#include "tests/support/fake_services.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

/// A message box as it stood while it was open.
struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

/// How a box is answered: a click on one of its buttons, or Return, which
/// takes its default button.
struct Answer {
  QMessageBox::StandardButton click = QMessageBox::NoButton;  // NoButton: press Return
};

/// While it lives, watches for modal widgets of type T and hands each new one
/// to `handle`, from inside the widget's own event loop.
template <typename T>
class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(T*)> handle) : handle_(std::move(handle)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
      if (widget == nullptr || !widget->isVisible() || widget == last_) return;
      last_ = widget;
      handle_(widget);
      // One widget may be shown again later, as the Save dialog is.
      if (last_ && !last_->isVisible()) last_ = nullptr;
    });
    timer_.start(10);
  }

 private:
  std::function<void(T*)> handle_;
  QTimer timer_;
  QPointer<T> last_;
};

QString IconName(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::NoIcon:
      return QStringLiteral("none");
    case QMessageBox::Information:
      return QStringLiteral("information");
    case QMessageBox::Warning:
      return QStringLiteral("exclamation");
    case QMessageBox::Critical:
      return QStringLiteral("critical");
    case QMessageBox::Question:
      return QStringLiteral("question");
  }
  return QStringLiteral("?");
}

}  // namespace

class ModalBoxesTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempFolder> folder;
  std::unique_ptr<QtMessageBoxes> realMessages;
  std::unique_ptr<FakeMessages> fakeMessages;
  std::unique_ptr<QtSaveDialog> realDialog;
  std::unique_ptr<FakeSaveDialog> fakeDialog;
  std::unique_ptr<FakeProgramFolder> programFolder;
  std::unique_ptr<FakeProgramEnd> end;
  std::unique_ptr<Form1> form;

  /// The window with the real message boxes, or with the real Save dialog.
  bool Open(bool realBoxes) {
    MessageBoxes& messages = realBoxes ? static_cast<MessageBoxes&>(*realMessages) : *fakeMessages;
    SaveDialog& dialog = realBoxes ? static_cast<SaveDialog&>(*fakeDialog) : *realDialog;
    form = std::make_unique<Form1>(Services{messages, dialog, *programFolder, *end});
    realMessages->setParent(form.get());
    realDialog->setParent(form.get());
    if (!form->Load()) return false;
    form->show();
    return QTest::qWaitForWindowActive(form.get());
  }

  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
    QTest::keyClick(target, key, modifiers);
  }

  /// Gives the command of `key` (Ctrl held) and answers the message boxes it
  /// shows with `answers`, in order; a box beyond them is closed unanswered.
  std::vector<SeenBox> Command(Qt::Key key, std::vector<Answer> answers) {
    std::vector<SeenBox> seen;
    ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
      seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                      box->defaultButton() ? box->standardButton(box->defaultButton())
                                           : QMessageBox::NoButton});
      if (seen.size() > answers.size()) {
        box->reject();
      } else if (const Answer& a = answers[seen.size() - 1]; a.click != QMessageBox::NoButton) {
        box->button(a.click)->click();
      } else {
        QTest::keyClick(box, Qt::Key_Return);
      }
    });
    Press(key, Qt::ControlModifier);
    return seen;
  }

  void ExpectBox(const SeenBox& box, const QString& text, QMessageBox::Icon icon,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QCOMPARE(box.text, text);
    QCOMPARE(box.caption, QStringLiteral("Tarnwick"));
    QCOMPARE(IconName(box.icon), IconName(icon));
    QCOMPARE(box.buttons, buttons);
    QCOMPARE(box.defaultButton, defaultButton);
  }

  std::string Bas() const { return folder->File("MySettings.bas"); }

 private slots:
  void init() {
    folder = std::make_unique<TempFolder>();
    realMessages = std::make_unique<QtMessageBoxes>();
    fakeMessages = std::make_unique<FakeMessages>();
    realDialog = std::make_unique<QtSaveDialog>();
    fakeDialog = std::make_unique<FakeSaveDialog>();
    programFolder = std::make_unique<FakeProgramFolder>(folder->path());
    end = std::make_unique<FakeProgramEnd>();
  }

  void cleanup() {
    form.reset();
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left open");
    end.reset();
    programFolder.reset();
    fakeDialog.reset();
    realDialog.reset();
    fakeMessages.reset();
    realMessages.reset();
    folder.reset();
  }

  void saveDialogOpensOnMacroFilesEveryTime() {
    QVERIFY(Open(false));
    struct Seen {
      QStringList filters;
      QString selected;
      bool modal = false;
    };
    std::vector<Seen> seen;
    ModalWatch<QFileDialog> watch([&](QFileDialog* dialog) {
      seen.push_back({dialog->nameFilters(), dialog->selectedNameFilter(), dialog->isModal()});
      // The user picks another type, then cancels: the next Save As still
      // opens on the macro files.
      dialog->selectNameFilter(dialog->nameFilters().constLast());
      dialog->reject();
    });
    Press(Qt::Key_S, Qt::ControlModifier);
    // The offscreen platform leaves the closed dialog the active window.
    form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), form.get());
    Press(Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(seen.size(), std::size_t{2});
    const QStringList filters = {"All Files (*.*)", "Macro Files (*.bas)", "Text Files (*.txt)"};
    for (const Seen& s : seen) {
      QCOMPARE(s.filters, filters);
      QCOMPARE(s.selected, QStringLiteral("Macro Files (*.bas)"));
      QVERIFY(s.modal);
    }
    QVERIFY(end->statuses.empty());
    QVERIFY(fakeMessages->shown.empty());
    QVERIFY(!std::filesystem::exists(Bas()));
  }

  void writeMacroSaysWhereTheMacroWent() {
    QVERIFY(Open(true));
    const std::vector<SeenBox> seen = Command(Qt::Key_W, {Answer{QMessageBox::Ok}});
    QCOMPARE(seen.size(), std::size_t{1});
    ExpectBox(seen[0], "Macro has been written to " + Q(Bas()), QMessageBox::Information,
              QMessageBox::Ok, QMessageBox::Ok);
    QCOMPARE(end->statuses, std::vector<int>{0});
    QVERIFY(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(Bas())));
  }

  void exitNoSaveSaysNothingWasWritten() {
    QVERIFY(Open(true));
    const std::vector<SeenBox> seen = Command(Qt::Key_X, {Answer{}});
    QCOMPARE(seen.size(), std::size_t{1});
    ExpectBox(seen[0], QStringLiteral("Macro has not been written!"), QMessageBox::Warning,
              QMessageBox::Ok, QMessageBox::Ok);
    QCOMPARE(end->statuses, std::vector<int>{0});
    QVERIFY(!std::filesystem::exists(Bas()));
  }

  void replaceQuestionAnsweredNoKeepsTheFile() {
    QVERIFY(Open(true));
    fakeDialog->nextFileName = folder->File("old.bas");
    WriteFileBytes(fakeDialog->nextFileName, "old");
    const std::vector<SeenBox> seen = Command(Qt::Key_S, {Answer{QMessageBox::No}});
    QCOMPARE(seen.size(), std::size_t{1});
    ExpectBox(seen[0], QStringLiteral("Replace existing file?"), QMessageBox::Question,
              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    QVERIFY(end->statuses.empty());
    QCOMPARE(ReadFileBytes(fakeDialog->nextFileName), std::string("old"));
  }

  void replaceQuestionTakesYesOnReturn() {
    QVERIFY(Open(true));
    fakeDialog->nextFileName = folder->File("old.bas");
    WriteFileBytes(fakeDialog->nextFileName, "old");
    const std::vector<SeenBox> seen = Command(Qt::Key_S, {Answer{}, Answer{}});
    QCOMPARE(seen.size(), std::size_t{2});
    ExpectBox(seen[0], QStringLiteral("Replace existing file?"), QMessageBox::Question,
              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    ExpectBox(seen[1], "Macro has been written to " + Q(fakeDialog->nextFileName),
              QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok);
    QCOMPARE(end->statuses, std::vector<int>{0});
    QVERIFY(SameBytes(ReadGolden("initial.bas"), ReadFileBytes(fakeDialog->nextFileName)));
  }
};

QTEST_MAIN(ModalBoxesTest)
#include "modal_boxes_test.moc"
