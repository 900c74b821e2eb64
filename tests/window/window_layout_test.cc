// The built window against its design, written down apart from the window's
// own table: tests/window/expected_window.txt holds, per control, what the
// window must show, in the pixels of scale 1, which Qt scales on a high-dpi
// screen. Controls are found by their object name.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>

#include "settings_window/form1_qt.h"
#include "tests/support/design_file.h"
#include "tests/support/window_rig.h"

namespace {

/// One control as the design describes it. Texts are exact; "-" marks a
/// field that the kind of control has not.
struct Expected {
  QString name;
  QString kind;
  // The object name of the direct parent widget, or "window" for the central widget.
  QString container;
  QString caption;
  QString tooltip;
  bool enabled = true;
  // "checked" or "clear" for buttons of every kind, the shown text without its quotes for a combo
  // box, else "-".
  QString start;
  QStringList list;
  // Relative to the container, not to the window, because it is compared with QWidget::geometry().
  QRect rect;
  // Only compared with other order numbers, so gaps between them do no harm.
  int order = 0;
};

/// The texts in double quotes of `field`, in order.
QStringList QuotedTexts(const QString& field) {
  QStringList texts;
  qsizetype at = 0;
  // Each round starts behind the last closing quote, which would otherwise be taken for the next
  // opening one. In "All" "No" the first pair is at 0 and 4, the search goes on from 5, and the
  // result is All, No.
  while ((at = field.indexOf(QLatin1Char('"'), at)) >= 0) {
    const qsizetype end = field.indexOf(QLatin1Char('"'), at + 1);
    if (end < 0) qFatal("unclosed quote in %s", qPrintable(field));
    texts << field.mid(at + 1, end - at - 1);
    at = end + 1;
  }
  return texts;
}

// A bare - stays as it is, and a quoted text loses its quotes, so "" becomes an empty text. Any
// other number of quoted texts ends the whole run through qFatal, as the design file itself is
// then malformed.
QString Unquoted(const QString& field) {
  if (field == QLatin1String("-")) return field;
  const QStringList texts = QuotedTexts(field);
  if (texts.size() != 1) qFatal("not one quoted text: %s", qPrintable(field));
  return texts.front();
}

// Reads the design at the first call and keeps it for the whole run, so references to its rows
// stay valid. Fields are taken by position, f[0] to f[9]: a new column in the file must go at the
// end or the indexes here must move.
const std::vector<Expected>& Design() {
  static const std::vector<Expected> rows = [] {
    std::vector<Expected> read;
    for (const std::vector<std::string>& row : DesignRows()) {
      QStringList f;
      for (const std::string& field : row) f << QString::fromStdString(field);
      Expected e;
      e.name = f[0];
      e.kind = f[1];
      e.container = f[2];
      e.caption = Unquoted(f[3]);
      e.tooltip = Unquoted(f[4]);
      e.enabled = f[5] == QLatin1String("enabled");
      e.start = f[6].startsWith(QLatin1Char('"')) ? Unquoted(f[6]) : f[6];
      if (f[7] != QLatin1String("-")) e.list = QuotedTexts(f[7]);
      // Exactly one space between the numbers: a second one would give an empty part, which
      // toInt() reads as 0, and shift the rest.
      const QStringList r = f[8].split(QLatin1Char(' '));
      e.rect = QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
      e.order = f[9].toInt();
      read.push_back(e);
    }
    return read;
  }();
  return rows;
}

// Gives the design's word for a widget. A QPushButton counts as "push button" only when it is
// checkable, and an unforeseen class yields its Qt name, so that the failure message tells what
// was found.
QString KindOf(const QWidget* widget) {
  if (qobject_cast<const QGroupBox*>(widget)) return QStringLiteral("frame");
  if (qobject_cast<const QLabel*>(widget)) return QStringLiteral("label");
  if (qobject_cast<const QCheckBox*>(widget)) return QStringLiteral("check box");
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
    return button->isCheckable() ? QStringLiteral("push button") : QStringLiteral("button");
  }
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
    return combo->isEditable() ? QStringLiteral("combo box") : QStringLiteral("drop-down list");
  }
  return QString::fromLatin1(widget->metaObject()->className());
}

QString CaptionOf(const QWidget* widget) {
  if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) return frame->title();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  return QStringLiteral("-");
}

// A plain button cannot be checked, so it reads "clear" here, and its design row has to say the
// same.
QString StartOf(const QWidget* widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    return button->isChecked() ? QStringLiteral("checked") : QStringLiteral("clear");
  }
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  return QStringLiteral("-");
}

QStringList ListOf(const QWidget* widget) {
  QStringList items;
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  }
  return items;
}

QString Show(const QRect& r) {
  return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString Show(const QString& text) {
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// The quotes keep the item borders visible in the comparison: one item "a b" differs from the two
// items "a" "b".
QString Show(const QStringList& texts) {
  QStringList quoted;
  for (const QString& t : texts) quoted << Show(t);
  return quoted.join(QLatin1Char(' '));
}

}  // namespace

// QtTest calls init and cleanup around every test function and every data row, so each control is
// checked in a newly opened window and no focus or state carries over.
class WindowLayoutTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowRig> rig;

  // Null when no control has that name; TabWalk and the twips test use the result unchecked.
  QWidget* Named(const QString& name) const {
    return rig->form->findChild<QWidget*>(name, Qt::FindChildrenRecursively);
  }

  /// The controls in the order the Tab key visits them, from the first
  /// focusable control of the design.
  QStringList TabWalk() {
    QString first;
    // Start value for the minimum; order numbers must lie below it to be found.
    int lowest = 1 << 30;
    for (const Expected& e : Design()) {
      if (e.kind != QLatin1String("frame") && e.kind != QLatin1String("label") && e.enabled &&
          e.order < lowest) {
        lowest = e.order;
        first = e.name;
      }
    }
    Named(first)->setFocus(Qt::TabFocusReason);
    QStringList walk;
    // The bound ends a walk that never returns to its start: one name more than the design has
    // rows, so such a walk comes out too long instead of running forever.
    for (std::size_t i = 0; i <= Design().size(); ++i) {
      QWidget* focus = QApplication::focusWidget();
      const QString name = focus ? focus->objectName() : QStringLiteral("<none>");
      // Back at the start: the first name is not added twice, and the focus now rests on that
      // first control.
      if (!walk.isEmpty() && name == walk.front()) break;
      walk << name;
      QTest::keyClick(focus ? focus : rig->form.get(), Qt::Key_Tab);
    }
    return walk;
  }

 private slots:
  void init() {
    rig = std::make_unique<WindowRig>();
    // When this fails, QtTest skips the test function, which would otherwise work on a window that
    // is not open.
    QVERIFY(rig->Open());
  }

  void cleanup() { rig.reset(); }

  void theDesignHoldsEveryControl() {
    QCOMPARE(Design().size(), std::size_t{56});
    std::map<QString, int> seen;
    // With a name used twice, findChild would return the same widget for both rows and leave the
    // other control unchecked.
    for (const Expected& e : Design()) ++seen[e.name];
    for (const auto& [name, count] : seen) QVERIFY2(count == 1, qPrintable(name));
  }

  void everyControlIsAsDesigned_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < Design().size(); ++i) {
      // The row number is passed, not the Expected itself, which would have to be registered as a
      // meta type first.
      QTest::newRow(qPrintable(Design()[i].name)) << static_cast<int>(i);
    }
  }

  void everyControlIsAsDesigned() {
    QFETCH(int, row);
    const Expected& e = Design()[static_cast<std::size_t>(row)];
    QWidget* widget = Named(e.name);
    // Has to return at once, as every check below uses the widget.
    QVERIFY2(widget != nullptr, qPrintable(e.name + QStringLiteral(": no such control")));

    // Every field that differs, named, so one run shows all of a control.
    QStringList wrong;
    auto check = [&](const char* field, const QString& expected, const QString& actual) {
      if (expected != actual) {
        wrong << QStringLiteral("%1: %2: expected %3, is %4")
                     .arg(e.name, QLatin1String(field), expected, actual);
      }
    };
    check("kind", e.kind, KindOf(widget));
    QWidget* container = widget->parentWidget();
    check("container", e.container,
          container == rig->form->centralWidget()
              ? QStringLiteral("window")
              : (container ? container->objectName() : "<none>"));
    check("caption", Show(e.caption), Show(CaptionOf(widget)));
    check("tooltip", Show(e.tooltip), Show(widget->toolTip()));
    check("enabled", e.enabled ? "enabled" : "disabled",
          widget->isEnabled() ? "enabled" : "disabled");
    check("start", e.start, StartOf(widget));
    check("list", Show(e.list), Show(ListOf(widget)));
    check("rectangle", Show(e.rect), Show(widget->geometry()));
    // Frames and labels in bold, every other caption in the normal weight.
    check("font",
          e.kind == QLatin1String("frame") || e.kind == QLatin1String("label") ? "bold" : "normal",
          widget->font().bold() ? "bold" : "normal");
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // Its text part shows an item, but no item is selected.
      check("selected index", QStringLiteral("-1"), QString::number(combo->currentIndex()));
    }

    // Its place in the keyboard order: frames, labels and disabled boxes
    // are passed over, the others come by ascending order number.
    const QStringList walk = TabWalk();
    const bool takesFocus =
        e.kind != QLatin1String("frame") && e.kind != QLatin1String("label") && e.enabled;
    int place = 0;
    for (const Expected& other : Design()) {
      const bool otherTakesFocus = other.kind != QLatin1String("frame") &&
                                   other.kind != QLatin1String("label") && other.enabled;
      // Counts the focusable controls that come earlier. With order numbers 3, 7 and 12, the
      // control of 12 gets 2 and is expected at "place 3", which matches index 2 in the walk.
      if (otherTakesFocus && other.order < e.order) ++place;
    }
    const qsizetype actual = walk.indexOf(e.name);
    check("keyboard order", takesFocus ? QStringLiteral("place %1").arg(place + 1) : "passed over",
          actual < 0 ? QStringLiteral("passed over") : QStringLiteral("place %1").arg(actual + 1));
    // Absence from the Tab walk is not enough: a control could still take the focus by a click, so
    // its policy is checked as well.
    if (!takesFocus) {
      check("focus policy", "none or disabled",
            widget->focusPolicy() == Qt::NoFocus || !widget->isEnabled()
                ? QStringLiteral("none or disabled")
                : QStringLiteral("takes the focus"));
    }

    if (!wrong.isEmpty()) QFAIL(qPrintable(wrong.join(QLatin1Char('\n'))));
  }

  void theTabKeyVisitsEveryFocusableControlOnce() {
    int focusable = 0;
    for (const Expected& e : Design()) {
      if (e.kind != QLatin1String("frame") && e.kind != QLatin1String("label") && e.enabled) {
        ++focusable;
      }
    }
    const QStringList forward = TabWalk();
    // Checked before walking back, since the loop below takes focusable - 1 steps and relies on a
    // complete round.
    QCOMPARE(forward.size(), focusable);

    // Shift+Tab walks the same order backwards.
    QStringList backward{WindowRig::FocusName()};
    for (int i = 1; i < focusable; ++i) {
      rig->Press(Qt::Key_Backtab, Qt::ShiftModifier);
      backward << WindowRig::FocusName();
    }
    QStringList expected{forward.front()};
    // The first control stays in front and the rest is reversed: A B C is expected as A C B.
    for (qsizetype i = forward.size() - 1; i > 0; --i) expected << forward[i];
    QCOMPARE(backward, expected);
  }

  // A few conversions typed out: each number rounded to the nearest pixel.
  void twipsBecomeTheNearestPixel() {
    QCOMPARE(Named(QStringLiteral("chkView1"))->height(), 22);      // 325 twips, 21.7 px
    QCOMPARE(Named(QStringLiteral("chklinesty"))->y(), 42);         // 625 twips, 41.7 px
    QCOMPARE(Named(QStringLiteral("chkNodes"))->y(), 148);          // 2220 twips, exactly
    // At 15 twips to the pixel the width is 375.2, rounded down to 375, and the height exactly
    // 364.
    QCOMPARE(rig->form->centralWidget()->size(), QSize(375, 364));  // 5628 x 5460 twips
    QCOMPARE(rig->form->windowTitle(), QStringLiteral("Morvessa"));
  }
};

// Supplies a main() with a QApplication, which widgets need before they are made. The .moc include
// below belongs to it, because the Q_OBJECT class is defined in a .cc file.
QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
