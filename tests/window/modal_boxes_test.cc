// The real Save dialog and the real message boxes of the program, each read
// while it is open and then answered from inside its own event loop.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "output_files/paths.h"
#include "settings_window/form1_qt.h"
#include "settings_window/services_qt.h"
#include "tests/support/window_rig.h"

namespace {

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
  // Declared before the rig, whose window goes first.
  std::unique_ptr<QtMessageBoxes> realMessages;
  std::unique_ptr<QtSaveDialog> realDialog;
  std::unique_ptr<WindowRig> rig;

  /// The window with the real message boxes, or with the real Save dialog;
  /// the other service is the rig's fake.
  bool Open(bool realBoxes) {
    MessageBoxes& messages = realBoxes ? static_cast<MessageBoxes&>(*realMessages) : rig->messages;
    SaveDialog& dialog = realBoxes ? static_cast<SaveDialog&>(rig->dialog) : *realDialog;
    const bool opened = rig->Open(messages, dialog);
    realMessages->setParent(rig->form.get());
    realDialog->setParent(rig->form.get());
    return opened;
  }

  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    rig->Press(key, modifiers);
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

  std::string Bas() const { return rig->Bas(); }

 private slots:
  void init() {
    realMessages = std::make_unique<QtMessageBoxes>();
    realDialog = std::make_unique<QtSaveDialog>();
    rig = std::make_unique<WindowRig>();
  }

  void cleanup() {
    rig.reset();
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left open");
    realDialog.reset();
    realMessages.reset();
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
    rig->form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), rig->form.get());
    Press(Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(seen.size(), std::size_t{2});
    const QStringList filters = {"All Files (*.*)", "Macro Files (*.bas)", "Text Files (*.txt)"};
    for (const Seen& s : seen) {
      QCOMPARE(s.filters, filters);
      QCOMPARE(s.selected, QStringLiteral("Macro Files (*.bas)"));
      QVERIFY(s.modal);
    }
    QVERIFY(rig->end.statuses.empty());
    QVERIFY(rig->messages.shown.empty());
    QVERIFY(!std::filesystem::exists(Bas()));
  }

  void saveDialogOpensWhereTheUserLastWent_data() {
    QTest::addColumn<bool>("startedFromAMacro");
    QTest::newRow("without an earlier macro") << false;
    QTest::newRow("started from an earlier macro") << true;
  }

  // Within a run the dialog keeps the folder and the name last chosen, also
  // when the run started from an earlier macro, on which only the first
  // Save As opens.
  void saveDialogOpensWhereTheUserLastWent() {
    QFETCH(bool, startedFromAMacro);
    const std::string earlierFolder = rig->folder.File("earlier");
    const std::string chosenFolder = rig->folder.File("chosen");
    std::filesystem::create_directory(Utf8Path(earlierFolder));
    std::filesystem::create_directory(Utf8Path(chosenFolder));
    const std::string earlier = JoinFolderPath(earlierFolder, "earlier.bas", kPathSeparator);
    const std::string chosen = JoinFolderPath(chosenFolder, "first.bas", kPathSeparator);
    WriteFileBytes(earlier, ReadGolden("initial.bas"));
    WriteFileBytes(chosen, "old");
    if (startedFromAMacro) realDialog->SetInitialPath(earlier);
    QVERIFY(Open(false));
    rig->messages.answers = {MessageAnswer::No};

    struct Seen {
      QString folder;
      QStringList files;
    };
    std::vector<Seen> seen;
    ModalWatch<QFileDialog> watch([&](QFileDialog* dialog) {
      seen.push_back({dialog->directory().absolutePath(), dialog->selectedFiles()});
      if (seen.size() == 1) {
        // The user goes to another folder and types a name there.
        dialog->setDirectory(Q(chosenFolder));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        name->setText(QStringLiteral("first.bas"));
        static_cast<QDialog*>(dialog)->accept();    // as the Save button does
        if (dialog->isVisible()) dialog->reject();  // not taken: the test fails below
      } else {
        dialog->reject();
      }
    });
    Press(Qt::Key_S, Qt::ControlModifier);  // "Replace existing file?" No
    rig->form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), rig->form.get());
    Press(Qt::Key_S, Qt::ControlModifier);

    const auto same = [](const std::string& path) { return QDir::fromNativeSeparators(Q(path)); };
    QCOMPARE(seen.size(), std::size_t{2});
    if (startedFromAMacro) {
      QCOMPARE(seen[0].folder, same(earlierFolder));
      QCOMPARE(seen[0].files, QStringList{same(earlier)});
    }
    QCOMPARE(seen[1].folder, same(chosenFolder));
    QCOMPARE(seen[1].files, QStringList{same(chosen)});
    QCOMPARE(rig->messages.shown.size(), std::size_t{1});
    QCOMPARE(rig->messages.shown[0].text, std::string("Replace existing file?"));
    QCOMPARE(ReadFileBytes(chosen), std::string("old"));
    QVERIFY(rig->end.statuses.empty());
  }

  void writeMacroSaysWhereTheMacroWent() {
    QVERIFY(Open(true));
    const std::vector<SeenBox> seen = Command(Qt::Key_W, {Answer{QMessageBox::Ok}});
    QCOMPARE(seen.size(), std::size_t{1});
    ExpectBox(seen[0], "Macro has been written to " + Q(Bas()), QMessageBox::Information,
              QMessageBox::Ok, QMessageBox::Ok);
    QCOMPARE(rig->end.statuses, std::vector<int>{0});
    VERIFY_SAME_BYTES(ReadGolden("initial.bas"), ReadFileBytes(Bas()));
  }

  void exitNoSaveSaysNothingWasWritten() {
    QVERIFY(Open(true));
    const std::vector<SeenBox> seen = Command(Qt::Key_X, {Answer{}});
    QCOMPARE(seen.size(), std::size_t{1});
    ExpectBox(seen[0], QStringLiteral("Macro has not been written!"), QMessageBox::Warning,
              QMessageBox::Ok, QMessageBox::Ok);
    QCOMPARE(rig->end.statuses, std::vector<int>{0});
    QVERIFY(!std::filesystem::exists(Bas()));
  }

  void replaceQuestionAnsweredNoKeepsTheFile() {
    QVERIFY(Open(true));
    rig->dialog.nextFileName = rig->folder.File("old.bas");
    WriteFileBytes(rig->dialog.nextFileName, "old");
    const std::vector<SeenBox> seen = Command(Qt::Key_S, {Answer{QMessageBox::No}});
    QCOMPARE(seen.size(), std::size_t{1});
    ExpectBox(seen[0], QStringLiteral("Replace existing file?"), QMessageBox::Question,
              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    QVERIFY(rig->end.statuses.empty());
    QCOMPARE(ReadFileBytes(rig->dialog.nextFileName), std::string("old"));
  }

  void replaceQuestionTakesYesOnReturn() {
    QVERIFY(Open(true));
    rig->dialog.nextFileName = rig->folder.File("old.bas");
    WriteFileBytes(rig->dialog.nextFileName, "old");
    const std::vector<SeenBox> seen = Command(Qt::Key_S, {Answer{}, Answer{}});
    QCOMPARE(seen.size(), std::size_t{2});
    ExpectBox(seen[0], QStringLiteral("Replace existing file?"), QMessageBox::Question,
              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    ExpectBox(seen[1], "Macro has been written to " + Q(rig->dialog.nextFileName),
              QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok);
    QCOMPARE(rig->end.statuses, std::vector<int>{0});
    VERIFY_SAME_BYTES(ReadGolden("initial.bas"), ReadFileBytes(rig->dialog.nextFileName));
  }
};

QTEST_MAIN(ModalBoxesTest)
#include "modal_boxes_test.moc"
