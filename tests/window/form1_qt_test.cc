// The main window on Qt's offscreen platform, driven by keys and clicks, with
// message boxes and the Save dialog answered through fakes.
#include "settings_window/form1_qt.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "macro_writer/read_macro.h"
#include "tests/support/design_file.h"
#include "tests/support/window_rig.h"

/// `macro` with its line `line` (CR LF ended) replaced by `by`; the test
/// fails when the macro has no such line.
std::string ReplaceLine(std::string macro, const std::string& line, const std::string& by) {
  // The CR LF on both sides makes the match cover a whole line, never a part of a longer one. The
  // first line of a macro has no CR LF before it, so it is not found; of several equal lines the
  // first is taken.
  const std::size_t at = macro.find("\r\n" + line + "\r\n");
  // The returned text is no macro, so the byte comparison that follows fails and its message shows
  // which line was looked for.
  if (at == std::string::npos) return "no line " + line;
  // Skips the two bytes of the CR LF in front and replaces the line's own characters, so both line
  // ends stay and `by` may be longer or shorter than `line`.
  return macro.replace(at + 2, line.size(), by);
}

// QtTest calls init() before and cleanup() after each test slot, and for each row of a slot that
// has a _data partner, so each case starts from a newly loaded window. A case drives the controls
// through the rig, then looks at Form1::Choices(), at what the fakes recorded (message boxes, the
// Save dialog, exit statuses) and at the files in the rig's folder.
class Form1Test : public QObject {
  Q_OBJECT

 private:
  // Made by init() and gone after cleanup(), so pointers from W(), Combo() and Button() must not
  // be kept from one case to the next.
  std::unique_ptr<WindowRig> rig;

  QWidget* W(const char* name) const { return rig->Control(name); }
  // The cast gives null for a control of another class, so the name has to be that of a combo box;
  // Button() likewise needs a check box or push button.
  QComboBox* Combo(const char* name) const { return qobject_cast<QComboBox*>(W(name)); }
  QAbstractButton* Button(const char* name) const {
    return qobject_cast<QAbstractButton*>(W(name));
  }
  std::string Bas() const { return rig->Bas(); }
  static QString FocusName() { return WindowRig::FocusName(); }
  // Takes the key as an int because the data tables hold keys in int columns, and turns it back
  // into a Qt::Key here.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    rig->Press(static_cast<Qt::Key>(key), modifiers);
  }

 private slots:
  // When the window does not open, the failure here makes QtTest skip the test slot itself, so the
  // slots may rely on a shown window.
  void init() {
    rig = std::make_unique<WindowRig>();
    QVERIFY(rig->Open());
  }

  // The rig goes first, so that the list of top-level widgets holds just what outlived the window.
  // Hidden windows are in that list too.
  void cleanup() {
    rig.reset();
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left open");
  }

  // At 15 twips to the pixel, 5628 / 15 = 375.2 gives 375 and 5460 / 15 = 364. An equal minimum
  // and maximum size is what keeps the user from resizing the window. Line1 is one pixel wider
  // than the client area, so it reaches past the right edge.
  void windowHasItsCaptionAndFixedClientArea() {
    QCOMPARE(rig->form->windowTitle(), QStringLiteral("Morvessa"));
    QCOMPARE(rig->form->centralWidget()->size(), QSize(375, 364));  // 5628 x 5460 twips
    QCOMPARE(rig->form->minimumSize(), rig->form->maximumSize());
    QWidget* line = rig->form->findChild<QWidget*>(QStringLiteral("Line1"));
    QVERIFY(line != nullptr);
    QCOMPARE(line->geometry(), QRect(0, 0, 376, 1));
  }

  // The window reads its controls into the record as it starts.
  void choicesStartAsTheInitialRecord() { QVERIFY(rig->form->Choices() == MacroSettings{}); }

  // Measures each caption with the font of its own control, so the outcome depends on the fonts of
  // the machine. Check boxes may wrap their caption over several lines; the other captions have to
  // fit on one.
  void everyCaptionFitsItsBox() {
    for (const ControlSpec& row : Controls()) {
      QWidget* widget = W(std::string(row.name).c_str());
      const QFontMetrics metrics(widget->font());
      // The ampersand marks an access key and takes no room of its own on the screen, so it is
      // left out of the measuring.
      const QString caption = Q(row.caption).remove(QLatin1Char('&'));
      const QByteArray name = QByteArray::fromStdString(std::string(row.name));
      switch (row.kind) {
        case ControlKind::CheckBox: {
          // The style works out where the text goes from this option: the widget's own state and
          // rectangle, less the square of the check box.
          QStyleOptionButton option;
          option.initFrom(widget);
          option.text = caption;
          // Cut to the widget's rectangle, since a style may answer with an area that reaches
          // beyond it and text out there would not be seen.
          const QRect room = widget->style()
                                 ->subElementRect(QStyle::SE_CheckBoxContents, &option, widget)
                                 .intersected(widget->rect());
          // The rectangle grows past `room` when the wrapped lines need more height than there is,
          // which is what the next check finds.
          const QRect needed =
              metrics.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, caption);
          QVERIFY2(room.contains(needed), name + " is clipped");
          // Wrapping breaks between words, so a single word wider than the room would be cut
          // however many lines there are.
          for (const QString& word : caption.split(QLatin1Char(' '))) {
            QVERIFY2(metrics.horizontalAdvance(word) <= room.width(), name + " has a word cut");
          }
          break;
        }
        case ControlKind::Label:
        case ControlKind::PushButton:
          QVERIFY2(metrics.horizontalAdvance(caption) <= widget->width(), name + " is clipped");
          break;
        case ControlKind::Frame:
          // Leaves more than 8 pixels beside the title: in a frame 100 wide a caption of 91 passes
          // and one of 92 fails.
          QVERIFY2(metrics.horizontalAdvance(caption) < widget->width() - 8, name + " is clipped");
          break;
        case ControlKind::ComboBox:
          break;
      }
    }
  }

  void longCaptionsWrapInsideTheirBoxes_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("chkAppMode") << QStringLiteral("chkAppMode");
    QTest::newRow("chkKeyptDiv") << QStringLiteral("chkKeyptDiv");
  }

  void longCaptionsWrapInsideTheirBoxes() {
    QFETCH(QString, name);
    QAbstractButton* box = Button(name.toLatin1().constData());
    const QFontMetrics metrics(box->font());
    // Makes sure that the case is a real one: the caption is too long for a single line, so the
    // click below falls on wrapped text.
    QVERIFY(metrics.horizontalAdvance(box->text()) > box->width());
    // A click on the caption, away from the square, toggles the box.
    const bool before = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    QCOMPARE(box->isChecked(), !before);
  }

  void accessKeysLeadToTheFirstControlOfTheirFrame_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("target");
    QTest::newRow("Alt+T") << int(Qt::Key_T) << QStringLiteral("chkACS");
    QTest::newRow("Alt+L") << int(Qt::Key_L) << QStringLiteral("chkAxis");
    QTest::newRow("Alt+V") << int(Qt::Key_V) << QStringLiteral("chkPViews");
    QTest::newRow("Alt+D") << int(Qt::Key_D) << QStringLiteral("chkAppMode");
  }

  // Each key is pressed from four starting points, so the four rows make 16 presses. The target
  // has to be the same whether the focus was in the key's own frame or in another.
  void accessKeysLeadToTheFirstControlOfTheirFrame() {
    QFETCH(int, key);
    QFETCH(QString, target);
    // Start from inside the same frame, away from its first control.
    for (const char* start : {"cboHilight", "chkCamera", "chkDepth", "chkView3"}) {
      W(start)->setFocus();
      Press(key, Qt::AltModifier);
      QCOMPARE(FocusName(), target);
    }
    // An access key moves the focus and runs no command, so no message box may have come up.
    QVERIFY(rig->messages.shown.empty());
  }

  void applicationsFrameAndMenuCarryNoAccessKey() {
    QVERIFY(!qobject_cast<QGroupBox*>(W("Frame2"))->title().contains(QLatin1Char('&')));
    QMenu* file = rig->form->menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(file != nullptr);
    QCOMPARE(file->title(), QStringLiteral("File"));
    QStringList texts;
    for (QAction* action : file->actions()) {
      // A separator has an empty text and no shortcut; it is refused by itself rather than left to
      // show up as a bare "=" in the list.
      QVERIFY(!action->isSeparator());
      // Text and shortcut joined in one string let a single comparison cover the wording, the keys
      // and the order of the items. It would also catch an ampersand in an item's text.
      texts << action->text() + QLatin1Char('=') + action->shortcut().toString();
    }
    QCOMPARE(texts, (QStringList{"Write Macro=Ctrl+W", "Save As=Ctrl+S", "Exit No Save=Ctrl+X"}));
  }

  // A line edit takes Ctrl+X as Cut by itself. The text is selected first so that a cut would
  // show: "Inside" would be gone from the box.
  void ctrlXInAComboTextExitsWithoutCutting() {
    QComboBox* combo = Combo("cboFenceMode");
    combo->setFocus();
    combo->lineEdit()->selectAll();
    Press(Qt::Key_X, Qt::ControlModifier);
    // The fake records the exit status and the test runs on, so the window and the files can still
    // be looked at after the exit.
    QCOMPARE(rig->end.statuses, std::vector<int>{0});
    QCOMPARE(rig->messages.shown.size(), std::size_t{1});
    QCOMPARE(rig->messages.shown[0].text, std::string("Macro has not been written!"));
    QCOMPARE(combo->currentText(), QStringLiteral("Inside"));
    // file_size() throws when there is no such file, so this checks that the file exists as well
    // as that it is empty.
    QCOMPARE(std::filesystem::file_size(rig->folder.File("MySettings.dat")), std::uintmax_t{0});
  }

  void ctrlSInAComboTextOpensTheSaveDialog() {
    Combo("cboMeas")->setFocus();
    Press(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(rig->dialog.timesShown, 1);
    QCOMPARE(rig->dialog.filterIndex, 2);
    QVERIFY(rig->end.statuses.empty());  // cancelled: the window goes on
    QVERIFY(rig->messages.shown.empty());
  }

  // Nothing was changed before the command, so the macro must be the one of the starting choices,
  // byte for byte.
  void ctrlWInAComboTextWritesTheMacro() {
    Combo("cboSnap")->setFocus();
    Press(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(rig->end.statuses, std::vector<int>{0});
    QCOMPARE(rig->messages.shown.at(0).text, "Macro has been written to " + Bas());
    VERIFY_SAME_BYTES(ReadGolden("initial.bas"), ReadFileBytes(Bas()));
  }

  // The box shows "Blue" at start but holds no item (-1). The first Down therefore goes to item 0,
  // not to the one after Blue; the second goes to 1, which is Blue. Typing a text that names no
  // item brings the member back to -1.
  void pickingAnItemSetsItsIndexAndUnknownTextClearsIt() {
    QComboBox* combo = Combo("cboHilight");
    combo->setFocus();
    Press(Qt::Key_Down);  // from no selection to the first item
    QCOMPARE(rig->form->Choices().cboHilight, std::int16_t{0});
    Press(Qt::Key_Down);
    QCOMPARE(rig->form->Choices().cboHilight, std::int16_t{1});
    QCOMPARE(combo->currentText(), QStringLiteral("Blue"));

    combo->lineEdit()->selectAll();
    // The first letter replaces the selected text. The member is checked before Enter, so it has
    // to follow the typing and not wait for the end of it.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("Purple"));
    QCOMPARE(rig->form->Choices().cboHilight, std::int16_t{-1});
    // An editable QComboBox by default adds an unknown text to its list on Enter; the count below
    // shows that this does not happen here.
    Press(Qt::Key_Return);
    QCOMPARE(combo->count(), static_cast<int>(combo_lists::kHilight.size()));  // the list is fixed
    QCOMPARE(rig->form->Choices().cboHilight, std::int16_t{-1});
    QVERIFY(rig->messages.shown.empty());
  }

  // Typed into "Hilight Color", which shows "Blue" (1) at start, then ended
  // by a key or a click elsewhere: the item held and the text shown.
  void typedTextSelectsTheItemItNames_data() {
    // `member` is the index expected in the record, -1 for none. `then` is how the typing ends,
    // empty when it has not ended.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("member");
    QTest::addColumn<QString>("shown");
    const QString ends[] = {QStringLiteral("Tab"), QStringLiteral("Enter"),
                            QStringLiteral("click elsewhere")};
    // Six texts with three ends each make 18 rows, and the two rows of unfinished typing make 20.
    // A text names an item whatever its case, but it has to be the whole name: "Re" is only a
    // beginning of "Red", and "Red " has a space too many, so both give -1 and stay as typed.
    for (const QString& then : ends) {
      // Held in a variable because addRow() formats the row's name from a plain char pointer,
      // which must stay valid through the calls below.
      const QByteArray end = then.toLatin1();
      QTest::addRow("Red, %s", end.data()) << "Red" << then << 4 << "Red";
      QTest::addRow("red, %s", end.data()) << "red" << then << 4 << "Red";
      QTest::addRow("dK. gReY, %s", end.data()) << "dK. gReY" << then << 9 << "Dk. Grey";
      QTest::addRow("Blue typed, %s", end.data()) << "Blue" << then << 1 << "Blue";
      QTest::addRow("Re, %s", end.data()) << "Re" << then << -1 << "Re";
      QTest::addRow("Red and a space, %s", end.data()) << "Red " << then << -1 << "Red ";
    }
    // While the user types, the text stays as typed, though it names an item.
    QTest::addRow("red, still typing") << "red" << QString() << 4 << "red";
    // Together with the row before it this shows that the record follows each key, while the text
    // in the box is put into the item's spelling only when the typing ends.
    QTest::addRow("Re, still typing") << "Re" << QString() << -1 << "Re";
  }

  void typedTextSelectsTheItemItNames() {
    QFETCH(QString, typed);
    QFETCH(QString, then);
    QFETCH(int, member);
    QFETCH(QString, shown);
    QComboBox* combo = Combo("cboHilight");
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), typed);
    // An empty `then` takes none of the three branches, so the checks below see the box with the
    // typing still going on.
    if (then == QStringLiteral("Tab")) {
      Press(Qt::Key_Tab);
      QVERIFY(!combo->hasFocus());
    } else if (then == QStringLiteral("Enter")) {
      Press(Qt::Key_Return);
    } else if (!then.isEmpty()) {
      // The click gives the focus to another combo box, which ends the typing here without a key.
      QTest::mouseClick(Combo("cboFenceMode")->lineEdit(), Qt::LeftButton);
      QVERIFY(!combo->hasFocus());
    }
    QCOMPARE(rig->form->Choices().cboHilight, std::int16_t(member));
    QCOMPARE(combo->currentText(), shown);
    // The left side is true when the box has a current item and shows exactly its spelling; that
    // is expected once typing has ended on a known name. For "red, still typing" the text "red"
    // differs from item 4, "Red", so both sides are false; for "Re" the current index is -1 and
    // both are false again.
    QCOMPARE(combo->currentIndex() >= 0 && combo->currentText() == combo->itemText(member),
             member >= 0 && !then.isEmpty());
  }

  // The text shown at the start was not typed, so leaving the box by Tab or pressing Enter in it
  // must not turn "Keypoint" into a picked item. Typing the very text shown does pick it, as the
  // "Blue typed" rows show for the other box.
  void anUntouchedBoxHoldsNoItem() {
    // Walked through and clicked, nothing typed or picked: as at start.
    QComboBox* combo = Combo("cboSnap");
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    Press(Qt::Key_Tab);
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    Press(Qt::Key_Return);
    QCOMPARE(rig->form->Choices().cboSnap, std::int16_t{-1});
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QStringLiteral("Keypoint"));
  }

  // A command key pressed in the box itself, while it holds typed text:
  // the box shows the item, and the macro has its line.
  void aCommandInTheBoxShowsAndWritesTheItemTyped() {
    QComboBox* combo = Combo("cboSnap");
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("MIDPOINT"));
    // The focus is still in the box, so no change of focus has ended the typing. The command
    // itself has to settle the text before the macro is written.
    Press(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(combo->currentText(), QStringLiteral("Midpoint"));
    QCOMPARE(rig->end.statuses, std::vector<int>{0});
    VERIFY_SAME_BYTES(
        ReplaceLine(ReadGolden("initial.bas"),
                    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 2&, 255&",
                    " MbeSetAppVariable \"MGDSHOOK\", \"tcb->defaultSnapMode\", 3&, 255&"),
        ReadFileBytes(Bas()));
  }

  // A menu key while the list is dropped closes it, as Esc does, and runs
  // its command; what the box then shows is what it holds.
  void commandKeysWorkWhileTheListIsDropped_data() {
    QTest::addColumn<int>("key");
    QTest::addRow("Ctrl+W") << int(Qt::Key_W);
    QTest::addRow("Ctrl+S") << int(Qt::Key_S);
    QTest::addRow("Ctrl+X") << int(Qt::Key_X);
  }

  // The typed "red" names item 4. Dropping the list, moving its highlight and closing it by a
  // command key must leave that choice as it is, so the macro gets 4 and not the item highlighted
  // last.
  void commandKeysWorkWhileTheListIsDropped() {
    QFETCH(int, key);
    QComboBox* combo = Combo("cboHilight");
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("red"));
    combo->showPopup();
    // The list may come up a little later, through the event loop, so this waits for it; the keys
    // below are sent to the view and need it visible.
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(combo->currentText(), QStringLiteral("red"));  // dropping is no end of typing
    QTest::keyClick(combo->view(), Qt::Key_Down);           // a highlight alone counts for nothing
    // Set for each of the three keys, but the Save dialog that hands it out comes up for Ctrl+S
    // alone.
    rig->dialog.nextFileName = rig->folder.File("chosen.bas");
    QTest::keyClick(combo->view(), static_cast<Qt::Key>(key), Qt::ControlModifier);
    QVERIFY(!combo->view()->isVisible());
    QCOMPARE(combo->currentText(), QStringLiteral("Red"));  // a command was given, Ctrl+X too
    QCOMPARE(rig->end.statuses, std::vector<int>{0});
    // Exit No Save writes no macro, so there is nothing to compare: the message and the empty file
    // of settings are the whole result.
    if (key == Qt::Key_X) {
      QCOMPARE(rig->messages.shown.at(0).text, std::string("Macro has not been written!"));
      QCOMPARE(std::filesystem::file_size(rig->folder.File("MySettings.dat")), std::uintmax_t{0});
      return;
    }
    // Write Macro goes to the program's own macro file, Save As to the name the fake dialog gave;
    // the bytes must be the same either way.
    const std::string written = key == Qt::Key_W ? Bas() : rig->dialog.nextFileName;
    QCOMPARE(rig->messages.shown.at(0).text, "Macro has been written to " + written);
    // With nothing picked the macro carries 1 for the hilight color; the typed "red" changes that
    // one line to 4 and leaves the rest of the file alone.
    VERIFY_SAME_BYTES(ReplaceLine(ReadGolden("initial.bas"),
                                  " MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 1&",
                                  " MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 4&"),
                      ReadFileBytes(written));
  }

  // Key sequences in "Hilight Color" (Blue shown at start, Red 4, Magenta
  // 5), from its text selected: the text shown and the item held at the
  // end. `^W` ends a row with Write Macro, read back from the macro.
  void keySequencesFollowOneRule_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("member");
    // The steps come as one string split at each blank, so "F4 red Esc Tab" is four steps and a
    // typed text in this table cannot hold a space.
    const auto row = [](const char* name, const char* steps, const char* shown, int member) {
      QTest::newRow(name) << QString::fromLatin1(steps).split(QLatin1Char(' ')) << shown << member;
    };
    // Typed with the list dropped: into the text part, the list following.
    row("F4, Red, Ctrl+W", "F4 Red ^W", "Red", 4);
    // Closing the list with F4 leaves the text typed, and Tab then ends the typing, which turns
    // "red" into "Red". With Esc in the next row it is the same.
    row("F4, red, F4, Tab", "F4 red F4 Tab", "Red", 4);
    row("F4, red, Esc, Tab", "F4 red Esc Tab", "Red", 4);
    // Esc closes the list and takes nothing from it, so a text that names no item stays in the box
    // and the member is -1. The "Re" row is the counterpart of the one with Enter below, where the
    // same letters end at "Red".
    row("F4, Purple, Esc, Tab", "F4 Purple Esc Tab", "Purple", -1);
    row("F4, Re, Esc, Tab", "F4 Re Esc Tab", "Re", -1);
    // Enter in a dropped list takes the item highlighted.
    row("F4, Re, Enter", "F4 Re Enter", "Red", 4);
    // Typing "red" brings the highlight to Red (4), Down moves it to Magenta (5), and Enter takes
    // what is highlighted, not what was typed.
    row("F4, red, Down, Enter", "F4 red Down Enter", "Magenta", 5);
    // Blue is merely shown at first, with no item held. Enter in the dropped list makes it a real
    // choice, so the member goes from -1 to 1.
    row("F4, Enter", "F4 Enter", "Blue", 1);
    // Down and Up from the item held, from none to the first.
    row("Red, Down, Tab", "Red Down Tab", "Magenta", 5);
    // The text counts as item 4 whatever its case, so Up goes from 4 to 3.
    row("rED, Up, Tab", "rED Up Tab", "Teal", 3);
    row("Down at start", "Down", "Black", 0);
    // With no item held there is none to go up from, so Up leads to the first item just as Down
    // does. "Purple" in the next row holds no item either and ends there too.
    row("Up at start", "Up", "Black", 0);
    row("Purple, Up", "Purple Up", "Black", 0);
    // The steps are -1 to 0, 0 to 1 and 1 back to 0.
    row("Down, Down, Up", "Down Down Up", "Black", 0);
    // Committed to the item it already held: shown in the item's own case.
    row("Red, Tab, rED, Tab", "Red Tab Shift+Tab rED Tab", "Red", 4);
    // Item 4 is held already when "rED" is typed, so the index does not change; the text has to be
    // put right all the same, here by the command instead of Tab.
    row("Red, Tab, rED, Ctrl+W", "Red Tab Shift+Tab rED ^W", "Red", 4);
  }

  void keySequencesFollowOneRule() {
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    QFETCH(int, member);
    QComboBox* combo = Combo("cboHilight");
    combo->setFocus();
    combo->lineEdit()->selectAll();
    // Steps found in this table are pressed as keys; other steps, apart from "^W", are typed
    // letter by letter. A new name for a key has to be added here, or it would be typed as text.
    const std::map<QString, Qt::Key> keys = {{"F4", Qt::Key_F4},
                                             {"Esc", Qt::Key_Escape},
                                             {"Tab", Qt::Key_Tab},
                                             {"Down", Qt::Key_Down},
                                             {"Up", Qt::Key_Up},
                                             {"Enter", Qt::Key_Return},
                                             {"Shift+Tab", Qt::Key_Backtab}};
    for (const QString& step : steps) {
      // Keys reach the dropped list while it is there, as a person's do.
      QWidget* target = combo->view()->isVisible() ? combo->view() : QApplication::focusWidget();
      QVERIFY(target != nullptr);
      if (step == QStringLiteral("^W")) {
        QTest::keyClick(target, Qt::Key_W, Qt::ControlModifier);
      } else if (const auto key = keys.find(step); key != keys.end()) {
        // Taken before the key goes out, because F4 both drops and closes the list and the wait
        // below needs to know which of the two to expect.
        const bool dropped = combo->view()->isVisible();
        QTest::keyClick(target, key->second,
                        step == QStringLiteral("Shift+Tab") ? Qt::ShiftModifier : Qt::NoModifier);
        // Waits until the list has really opened or closed; the next step picks its target by
        // whether the list is visible.
        if (step == QStringLiteral("F4")) QTRY_COMPARE(combo->view()->isVisible(), !dropped);
        QCoreApplication::processEvents();  // what the key left to the loop
        // Back in the box, the text is selected again so that the next typing replaces it: "Red"
        // followed by "rED" must give "rED", not the two run together.
        if (step == QStringLiteral("Shift+Tab")) combo->lineEdit()->selectAll();
      } else {
        QTest::keyClicks(target, step);
      }
    }
    QVERIFY(!combo->view()->isVisible());
    QCOMPARE(combo->currentText(), shown);
    // A row without "^W" leaves the window running, so the record can be read directly. After "^W"
    // the choice is read from the written macro instead.
    if (steps.last() != QStringLiteral("^W")) {
      QCOMPARE(rig->form->Choices().cboHilight, std::int16_t(member));
      return;
    }
    QCOMPARE(rig->end.statuses, std::vector<int>{0});
    // A box without an item writes 1, as initial.bas has it; otherwise the item's index is
    // written, so Red gives "4&".
    const std::string colour = std::to_string(member < 0 ? 1 : member);
    VERIFY_SAME_BYTES(
        ReplaceLine(ReadGolden("initial.bas"),
                    " MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", 1&",
                    " MbeSetAppVariable \"DGNSET\", \"dgnSet.hiliteColor\", " + colour + "&"),
        ReadFileBytes(Bas()));
  }

  // The changes add up from row to row, as the window is not reset in between. The expected record
  // is read afresh before each click, and comparing whole records shows that no other member
  // moved.
  void eachControlChangesOnlyItsOwnMember() {
    for (const ControlSpec& row : Controls()) {
      if (row.kind != ControlKind::CheckBox && row.kind != ControlKind::PushButton) continue;
      QAbstractButton* button = Button(std::string(row.name).c_str());
      MacroSettings expected = rig->form->Choices();
      QTest::mouseClick(button, Qt::LeftButton);
      // `member` points to the field of the record that belongs to the row: 1 becomes 0 and 0
      // becomes 1. For a disabled box the expected record stays as it was, so a click that got
      // through would fail the check.
      if (row.enabled) expected.*row.member = expected.*row.member == 1 ? 0 : 1;
      QVERIFY2(rig->form->Choices() == expected, std::string(row.name).c_str());
    }
  }

  // The two boxes start in opposite states, so Space is tried both ways: chkCamera goes from 0 to
  // 1, chkView1 from 1 to 0.
  void spaceTogglesTheFocusedBox() {
    W("chkCamera")->setFocus();
    Press(Qt::Key_Space);
    QCOMPARE(rig->form->Choices().chkCamera, std::int16_t{1});
    W("chkView1")->setFocus();
    Press(Qt::Key_Space);
    QCOMPARE(rig->form->Choices().chkView1, std::int16_t{0});
  }

  void saveAsCancelledLeavesTheWindowAsItWas() {
    // A choice changed beforehand, so that the check below can tell a window left as it was from
    // one set back to its start.
    Button("chkFill")->click();
    rig->dialog.nextFileName = "";
    Press(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(rig->form->isVisible());
    QVERIFY(rig->end.statuses.empty());
    QCOMPARE(rig->form->Choices().chkFill, std::int16_t{0});
    QVERIFY(!std::filesystem::exists(Bas()));
  }

  void saveAsOntoAnExistingFile_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
  }

  void saveAsOntoAnExistingFile() {
    QFETCH(bool, replace);
    rig->dialog.nextFileName = rig->folder.File("old.bas");
    WriteFileBytes(rig->dialog.nextFileName, "old");
    rig->messages.answers = {replace ? MessageAnswer::Yes : MessageAnswer::No};
    Press(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(rig->messages.shown.at(0).text, std::string("Replace existing file?"));
    if (!replace) {
      QVERIFY(rig->form->isVisible());
      QCOMPARE(ReadFileBytes(rig->dialog.nextFileName), std::string("old"));
      // The second round shows that a refusal does not use up the command: the dialog comes up
      // again, and after another No the window is still running.
      rig->messages.answers = {MessageAnswer::No};
      Press(Qt::Key_S, Qt::ControlModifier);
      QCOMPARE(rig->dialog.timesShown, 2);
      QVERIFY(rig->end.statuses.empty());
    } else {
      QCOMPARE(rig->end.statuses, std::vector<int>{0});
      // Compares the whole file, so nothing of the old content may be left in it.
      VERIFY_SAME_BYTES(ReadGolden("initial.bas"), ReadFileBytes(rig->dialog.nextFileName));
    }
  }

  void saveAsANewNameWithoutExtensionUsesItAsTyped() {
    rig->dialog.nextFileName = rig->folder.File("settings");
    Press(Qt::Key_S, Qt::ControlModifier);
    // The name is new, so the one message is the report of the writing, with no question about
    // replacing before it.
    QCOMPARE(rig->messages.shown.size(), std::size_t{1});
    QCOMPARE(rig->messages.shown[0].text, "Macro has been written to " + rig->dialog.nextFileName);
    VERIFY_SAME_BYTES(ReadGolden("initial.bas"), ReadFileBytes(rig->dialog.nextFileName));
    QVERIFY(!std::filesystem::exists(rig->dialog.nextFileName + ".bas"));
    QVERIFY(!std::filesystem::exists(Bas()));
  }

  void theMacroFollowsTheControls() {
    Button("chkPViews")->click();
    Press(Qt::Key_W, Qt::ControlModifier);
    VERIFY_SAME_BYTES(ReadGolden("initial_apply_views.bas"), ReadFileBytes(Bas()));
  }

  // Unlike Exit No Save, closing by the frame shows no message; the status is 0 and MySettings.dat
  // is empty in both cases.
  void closingByTheFrameWritesNothing() {
    QVERIFY(rig->form->close());
    QCOMPARE(rig->end.statuses, std::vector<int>{0});
    QVERIFY(rig->messages.shown.empty());
    QCOMPARE(std::filesystem::file_size(rig->folder.File("MySettings.dat")), std::uintmax_t{0});
    QVERIFY(!std::filesystem::exists(Bas()));
  }

  // The offscreen screen is 800 x 800 pixels at scale 1, 533 x 533 at 1.5
  // and 400 x 400 at 2; its windows have a frame of 2 pixels at scale 1, of
  // 1 at the others. With the menu bar 20 high the window is 379 x 388
  // outside at scale 1 (5685 x 5820 twips), 377 x 386 (5655 x 5790) at the
  // others. Left = (screen - window) / 2 in twips, to the nearest pixel:
  //   scale 1:   (12000 - 5685) / 2 = 3157.5 -> 210.5 -> 211;
  //              (12000 - 5820) / 2 = 3090 -> 206
  //   scale 1.5: (7995 - 5655) / 2 = 1170 -> 78; (7995 - 5790) / 2 = 1102.5 -> 73.5 -> 74
  //   scale 2:   (6000 - 5655) / 2 = 172.5 -> 11.5 -> 12; (6000 - 5790) / 2 = 105 -> 7
  void loadCentresTheWholeWindowOnTheScreen() {
    // The window from init() has already been loaded, and the size must be set before the load
    // does the centring, so a fresh rig is needed. It is built before the old one is destroyed.
    rig = std::make_unique<WindowRig>();
    // The height of the menu bar depends on the fonts: a window of 375 x 384
    // inside gives every platform the same outer size.
    QVERIFY(rig->Open([](Form1& form) { form.setFixedSize(375, 364 + 20); }));
    const qreal scale = rig->form->devicePixelRatio();
    QPoint expected;
    if (scale == 1.0) {
      expected = QPoint(211, 206);
    } else if (scale == 1.5) {
      expected = QPoint(78, 74);
    } else if (scale == 2.0) {
      expected = QPoint(12, 7);
    } else {
      // The expected places are worked out for three scales only; at another one the case is
      // skipped instead of compared with wrong numbers.
      QSKIP("no expectation for this scale factor");
    }
    // The screen and the outer size are checked before the position, so a platform with other
    // measures fails here and not with a puzzling offset. The last value of each choice stands for
    // the scales left over after the skip above.
    QCOMPARE(rig->form->screen()->size().width(), scale == 1.0 ? 800 : scale == 1.5 ? 533 : 400);
    QCOMPARE(rig->form->frameGeometry().size(), scale == 1.0 ? QSize(379, 388) : QSize(377, 386));
    QCOMPARE(rig->form->frameGeometry().topLeft(), expected);
  }

  void everyControlHasAnAccessibleName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("frame") << "frmToggle"
                           << "Default Toggles for View 1";
    QTest::newRow("check box") << "chkACS"
                               << "ACS Triad";
    QTest::newRow("disabled box") << "chkTxtNodelk"
                                  << "Text Node";
    QTest::newRow("view button") << "chkView1"
                                 << "View 1";
    QTest::newRow("last view button") << "chkView8"
                                      << "View 8";
    QTest::newRow("fence") << "cboFenceMode"
                           << "Fence Mode";
    QTest::newRow("snap") << "cboSnap"
                          << "Snap Mode";
    QTest::newRow("hilight") << "cboHilight"
                             << "Hilight Color";
    QTest::newRow("measure") << "cboMeas"
                             << "Measure";
    QTest::newRow("divisor") << "cboKeyPt"
                             << "Snap Divisor";
  }

  // The combo boxes have no caption of their own, so they are expected to speak the text of the
  // label that belongs to them; the other rows speak their own caption.
  void everyControlHasAnAccessibleName() {
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(W(name.toLatin1()));
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), spoken);
  }

  void everyControlSpeaksTheNameWrittenBesideTheDesign() {
    // The same names as the native window's, read from the same table.
    for (const std::vector<std::string>& row : AccessibleNameRows()) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(W(row[0].c_str()));
      QVERIFY2(accessible != nullptr, row[0].c_str());
      // Drops the first and the last character of the field, so a name written in quotes is
      // compared without them.
      const QString name = QString::fromStdString(row[1]).mid(1).chopped(1);
      QCOMPARE(accessible->text(QAccessible::Name), name);
    }
  }

  // Beside each name, as the design file and the table of names say: the
  // keys that reach it (a frame's access key only at the control it moves
  // the focus to), its tooltip as its description, focusable only where the
  // Tab key stops.
  void everyControlReadsAsTheDesignSays() {
    std::map<std::string, std::vector<std::string>> design;
    // Indexed by control name. Of the columns used in these tests, 0 is the name, 1 the kind, 2
    // the container, 3 the caption, 4 the tooltip, 5 whether it is enabled and 9 the place in the
    // tab order.
    for (const std::vector<std::string>& row : DesignRows()) design[row[0]] = row;
    for (const std::vector<std::string>& row : AccessibleNameRows()) {
      // at() throws for a name the design does not have, so the two tables cannot drift apart
      // unnoticed in that direction.
      const std::vector<std::string>& drawn = design.at(row[0]);
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(W(row[0].c_str()));
      // A "-" stands for no key and is expected as an empty text; otherwise the first and last
      // characters are dropped, as for the name.
      const QString shortcut =
          row[2] == "-" ? QString() : QString::fromStdString(row[2]).mid(1).chopped(1);
      QVERIFY2(accessible->text(QAccessible::Accelerator) == shortcut, row[0].c_str());
      const QString tooltip = QString::fromStdString(drawn[4]).mid(1).chopped(1);
      QVERIFY2(accessible->text(QAccessible::Description) == tooltip, row[0].c_str());
      const bool stops = drawn[5] == "enabled" && drawn[1] != "frame" && drawn[1] != "label";
      QVERIFY2(accessible->state().focusable == stops, row[0].c_str());
    }
  }

  // Each label is the buddy of the box that speaks its caption, so that a
  // screen reader finds the box labelled by it.
  void eachLabelIsTheBuddyOfTheBoxItNames() {
    int labels = 0;
    for (const std::vector<std::string>& row : DesignRows()) {
      if (row[1] != "label") continue;
      ++labels;
      QWidget* named = nullptr;
      for (const std::vector<std::string>& spoken : AccessibleNameRows()) {
        // Both captions are compared in the form the tables hold them, ends included. The label's
        // own row is passed over, since it may speak the same words and would then be taken for
        // its own buddy.
        if (spoken[1] == row[3] && spoken[0] != row[0]) named = W(spoken[0].c_str());
      }
      QVERIFY2(named != nullptr, row[0].c_str());
      QCOMPARE(qobject_cast<QLabel*>(W(row[0].c_str()))->buddy(), named);
    }
    // Guards against a loop that finds no labels and so checks nothing.
    QCOMPARE(labels, 4);
  }

  // A screen reader walks the window's tree in the keyboard order, as far as
  // the frames allow: what a frame holds is read with the frame, from where
  // the first of it comes in the keyboard order (the snap divisor's two
  // controls, last in the keyboard order, with the other locks).
  void theReadingOrderIsTheKeyboardOrder() {
    // For each container, the lowest tab order among its enabled stops. It must be complete before
    // the sort keys are made, which is why the rows are gone through twice.
    std::map<std::string, int> firstOfContainer;
    std::vector<std::vector<std::string>> rows;
    for (const std::vector<std::string>& row : DesignRows()) {
      if (row[5] != "enabled" || row[1] == "frame" || row[1] == "label") continue;
      rows.push_back(row);
      // A control that stands directly on the window counts as a container of its own, so it is
      // sorted by its own place.
      const std::string group = row[2] == "window" ? row[0] : row[2];
      const int order = std::stoi(row[9]);
      // contains() is asked first because the [] of a map would put in a 0 for a new container,
      // and no real order would then be lower.
      if (!firstOfContainer.contains(group) || order < firstOfContainer[group]) {
        firstOfContainer[group] = order;
      }
    }
    // Sorted by the first stop of the container, then by the control's own place. If a frame held
    // the places 2, 3 and 20 and a control on the window had 5, the keys would be (2,2), (2,3),
    // (2,20) and (5,5), so place 20 is read before place 5.
    std::vector<std::pair<std::pair<int, int>, std::string>> stops;
    for (const std::vector<std::string>& row : rows) {
      const std::string group = row[2] == "window" ? row[0] : row[2];
      stops.push_back({{firstOfContainer[group], std::stoi(row[9])}, row[0]});
    }
    std::sort(stops.begin(), stops.end());
    QStringList expected;
    for (const auto& stop : stops) expected << QString::fromStdString(stop.second);
    QStringList read;
    // A std::function, because the walk calls itself and needs a name it can capture.
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        // An accessible node need not have a QObject behind it, and without one there is no object
        // name to note.
        if (child->state().focusable && child->object() != nullptr) {
          read << child->object()->objectName();
        }
        // Goes down into frames and plain containers only. The parts inside a combo box are not
        // walked, so the box is listed once.
        if (child->role() == QAccessible::Grouping || child->role() == QAccessible::Client) {
          walk(child);
        }
      }
    };
    // Starts below the menu bar, whose items are not part of the tab order being compared.
    walk(QAccessible::queryAccessibleInterface(rig->form->centralWidget()));
    QCOMPARE(read, expected);
  }

  void eachBoxIsDrawnOverTheLabelBesideIt() {
    // "Hilight Color" shares a pixel column with its box: the box, stacked
    // above its label, draws its left border whole.
    for (const ControlSpec& row : Controls()) {
      if (row.kind != ControlKind::Label) continue;
      QWidget* label = W(std::string(row.name).c_str());
      // In a label's row `names` holds the name of the box the label belongs to.
      QWidget* box = W(std::string(row.names).c_str());
      // Positions in the stack can be compared only between children of one parent, so this has to
      // hold before the next check means anything.
      QCOMPARE(label->parentWidget(), box->parentWidget());
      const QObjectList& stack = label->parentWidget()->children();  // the last on top
      QVERIFY2(stack.indexOf(box) > stack.indexOf(label), std::string(row.name).c_str());
    }
  }

  void aDisabledBoxShowsItsTooltip() {
    // The mouse resting on "Text Node", which takes no input.
    QWidget* box = W("chkTxtNodelk");
    QVERIFY(!box->isEnabled());
    rig->form->show();
    // The mouse move below needs a window that is really on the screen, so the test waits for it.
    QVERIFY(QTest::qWaitForWindowExposed(rig->form.get()));
    // The move is sent to the window at the box's centre, since a disabled widget takes no mouse
    // input itself.
    QTest::mouseMove(rig->form.get(), box->mapTo(rig->form.get(), box->rect().center()));
    // A tooltip comes up some time after the mouse has come to rest, so this keeps looking for up
    // to 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QCOMPARE(QToolTip::text(), QStringLiteral("Nodes for programs"));
    // The tooltip belongs to the whole application, not to this window, so it is taken down here
    // and not left for the next case.
    QToolTip::hideText();
  }

  void noControlIsSilent() {
    for (const ControlSpec& row : Controls()) {
      QAccessibleInterface* accessible =
          QAccessible::queryAccessibleInterface(W(std::string(row.name).c_str()));
      QVERIFY2(accessible != nullptr && !accessible->text(QAccessible::Name).isEmpty(),
               std::string(row.name).c_str());
    }
  }

  void setChoicesThenChoicesGivesThemBack() {
    // Random records the window can hold: boxes clear or checked, the two
    // disabled ones at their initial clear, combo boxes at -1 or an item.
    std::mt19937 random(1222);
    // The generator has a fixed seed, so a failing round comes up again on the next run. One
    // window takes the 200 records in turn, so a member that SetChoices() failed to overwrite
    // would show as a leftover of the round before.
    for (int round = 0; round < 200; ++round) {
      MacroSettings s;
      for (const ControlSpec& row : Controls()) {
        // Rows without a member, such as labels, have nothing to set, and the pointer must not be
        // used for them.
        if (row.member == nullptr) continue;
        if (row.combo != nullptr) {
          // Both ends of the range can come up: a list of 5 items gives -1 to 4, with -1 for no
          // item.
          const int length = static_cast<int>(row.combo->size());
          s.*row.member =
              static_cast<std::int16_t>(std::uniform_int_distribution<int>(-1, length - 1)(random));
        } else if (row.enabled) {
          s.*row.member =
              static_cast<std::int16_t>(std::uniform_int_distribution<int>(0, 1)(random));
        }
      }
      rig->form->SetChoices(s);
      QVERIFY2(rig->form->Choices() == s, std::to_string(round).c_str());
    }
  }

  void setChoicesShowsAnItemOrTheStartText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::newRow("divisor none") << "cboKeyPt" << -1 << "1";
    QTest::newRow("divisor 6") << "cboKeyPt" << 5 << "6";
    QTest::newRow("fence none") << "cboFenceMode" << -1 << "Inside";
    QTest::newRow("fence void clip") << "cboFenceMode" << 4 << "Void Clip";
    QTest::newRow("snap none") << "cboSnap" << -1 << "Keypoint";
    QTest::newRow("snap nearest") << "cboSnap" << 0 << "Nearest";
    QTest::newRow("measure none") << "cboMeas" << -1 << "Between Points";
    QTest::newRow("measure minimum") << "cboMeas" << 3 << "Minimum Between";
    // No item and Blue picked show the same text, so the index checked at the end is what tells
    // the two rows apart.
    QTest::newRow("hilight none") << "cboHilight" << -1 << "Blue";
    QTest::newRow("hilight blue picked") << "cboHilight" << 1 << "Blue";
    // The list has 10 items, 0 to 9, so 10 is the first index past it and is treated like no item:
    // start text and index -1.
    QTest::newRow("hilight past the list") << "cboHilight" << 10 << "Blue";
  }

  void setChoicesShowsAnItemOrTheStartText() {
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QComboBox* combo = Combo(name.toLatin1());
    // Without this a box left untouched would pass the rows for no item; now SetChoices() has to
    // clear a real selection.
    combo->setCurrentIndex(2);  // something else picked before
    MacroSettings s;
    for (const ControlSpec& row : Controls()) {
      // Only the named box differs from the starting record; the other members keep their initial
      // values.
      if (row.name == name.toStdString()) s.*row.member = static_cast<std::int16_t>(index);
    }
    rig->form->SetChoices(s);
    QCOMPARE(combo->currentText(), shown);
    // -1 is below the count and is expected as it is; an index past the list is expected as -1.
    QCOMPARE(combo->currentIndex(), index < combo->count() ? index : -1);
  }

  void choicesSetFromAMacroWriteThatMacro_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("second example") << "second_example.bas";
    QTest::newRow("clicked and picked") << "clicked_and_picked.bas";
    QTest::newRow("apply views") << "initial_apply_views.bas";
  }

  // A full circle: the macro is read into a record, the record shown in the controls, and the
  // controls written out again. A choice lost at any of these steps changes the bytes.
  void choicesSetFromAMacroWriteThatMacro() {
    QFETCH(QString, file);
    const std::string macro = ReadGolden(file.toStdString());
    const MacroReading reading = ReadMacro(macro);
    QVERIFY(reading.ok());
    rig->form->SetChoices(reading.settings);
    Press(Qt::Key_W, Qt::ControlModifier);
    VERIFY_SAME_BYTES(macro, ReadFileBytes(Bas()));
  }

  // The place is half the difference between screen and window: (19200 - 5748) / 2 = 6726. Halves
  // are kept, not rounded: (15360 - 5749) / 2 = 4805.5. A screen smaller than the window gives a
  // negative place, (4800 - 5748) / 2 = -474, and is not held at 0.
  void placementArithmetic_data() {
    QTest::addColumn<float>("screenWidth");
    QTest::addColumn<float>("screenHeight");
    QTest::addColumn<float>("windowWidth");
    QTest::addColumn<float>("windowHeight");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::newRow("larger screen") << 19200.f << 14400.f << 5748.f << 6270.f << 6726.f << 4065.f;
    QTest::newRow("odd difference") << 15360.f << 11520.f << 5749.f << 6271.f << 4805.5f << 2624.5f;
    QTest::newRow("exactly the window") << 5748.f << 6270.f << 5748.f << 6270.f << 0.f << 0.f;
    QTest::newRow("smaller screen") << 4800.f << 3600.f << 5748.f << 6270.f << -474.f << -1335.f;
  }

  void placementArithmetic() {
    QFETCH(float, screenWidth);
    QFETCH(float, screenHeight);
    QFETCH(float, windowWidth);
    QFETCH(float, windowHeight);
    QFETCH(float, left);
    QFETCH(float, top);
    const WindowPlace place = CentreOnScreen(screenWidth, screenHeight, windowWidth, windowHeight);
    QCOMPARE(place.left, left);
    QCOMPARE(place.top, top);
  }
};

// Makes the main() that sets up a QApplication and runs the slots. The moc output is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(Form1Test)
#include "form1_qt_test.moc"
