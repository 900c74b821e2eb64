// The least a Qt program with tarnwick's controls can be: the bare window
// (bench/bare_window_qt.cc) with every control of the control table made
// once, in its place and font, with its tooltip and the name a screen reader
// speaks, and the line under the menu. Nothing is read, corrected or
// written: no keyboard order, access keys of the frames, word-wrapping check
// boxes or work file. Its combo boxes are made without the inline completer
// each editable box would build, as the real window's are: the least they cost.
// Ctrl+W shows a message like the one after a written macro, and the program
// ends when it is answered. bench/whole_program.py runs it beside the real
// program.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <map>
#include <string_view>

#include "bench/anchor_window_qt.h"
#include "settings_window/control_table.h"
#include "settings_window/macro_settings.h"
#include "settings_window/window_texts.h"

namespace {

using anchor_window::Text;

int Pixels(float twips) {
  return qRound(twips / static_cast<float>(kTwipsPerPixel));
}

/// The first of the window's fonts that is installed, as the window takes it.
QFont Font(bool caption) {
  const QStringList installed = QFontDatabase::families();
  const window_texts::FontChoice* chosen =
      &window_texts::kFontChoices[std::size(window_texts::kFontChoices) - 1];
  for (const window_texts::FontChoice& c : window_texts::kFontChoices) {
    if (installed.contains(QString::fromLatin1(c.family), Qt::CaseInsensitive)) {
      chosen = &c;
      break;
    }
  }
  QFont font(QString::fromLatin1(chosen->family));
  font.setPointSizeF(caption ? chosen->captionPoints : chosen->controlPoints);
  font.setWeight(caption ? QFont::Bold : QFont::Normal);
  return font;
}

QWidget* Make(const ControlSpec& row, QWidget* container, const QFont& controlFont,
              const QFont& captionFont, QCompleter* noCompletion) {
  const MacroSettings initial;
  QWidget* widget = nullptr;
  switch (row.kind) {
    case ControlKind::Frame:
      widget = new QGroupBox(Text(row.caption), container);
      break;
    case ControlKind::Label:
      widget = new QLabel(Text(row.caption), container);
      break;
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(Text(row.caption), container);
      box->setChecked(initial.*row.member == 1);
      widget = box;
      break;
    }
    case ControlKind::PushButton: {
      auto* button = new QPushButton(Text(row.caption), container);
      button->setCheckable(true);
      button->setChecked(initial.*row.member == 1);
      widget = button;
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(container);
      auto* edit = new QLineEdit(combo);
      edit->setCompleter(noCompletion);
      combo->setLineEdit(edit);
      for (std::string_view item : row.combo->items) combo->addItem(Text(item));
      combo->setCurrentIndex(-1);
      combo->setEditText(Text(StartTextOf(row)));
      widget = combo;
      break;
    }
  }
  widget->setFont(row.HoldsChoice() ? controlFont : captionFont);
  widget->setGeometry(Pixels(row.place.left), Pixels(row.place.top), Pixels(row.place.width),
                      Pixels(row.place.height));
  if (!row.tooltip.empty()) widget->setToolTip(Text(row.tooltip));
  widget->setAccessibleName(QString::fromStdString(AccessibleNameOf(row)));
  widget->setEnabled(row.enabled);
  return widget;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(Text(texts::kAppTitle));

  QMainWindow window;
  auto* client = new QWidget(&window);
  client->setFixedSize(Pixels(kClientWidthTwips), Pixels(kClientHeightTwips));
  auto* line = new QFrame(client);
  line->setFrameStyle(QFrame::HLine | QFrame::Plain);
  line->setGeometry(0, 0, Pixels(window_texts::kLine1Length), 1);
  const QFont controlFont = Font(false);
  const QFont captionFont = Font(true);
  auto* noCompletion = new QCompleter(&window);
  std::map<std::string_view, QWidget*> made;
  for (const ControlSpec& row : Controls()) {
    QWidget* container = row.container.empty() ? client : made.at(row.container);
    made[row.name] = Make(row, container, controlFont, captionFont, noCompletion);
  }

  anchor_window::FinishAndShow(window, client);
  return QApplication::exec();
}
