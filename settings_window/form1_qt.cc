#include "settings_window/form1_qt.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>

#include "settings_window/combo_choice.h"
#include "settings_window/menu_commands.h"
#include "settings_window/widgets_qt.h"
#include "settings_window/window_texts.h"

namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect ToPixels(const TwipRect& r) {
  return QRect(TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width),
               TwipsToPixels(r.height));
}

const window_texts::FontChoice& WindowFont() {
  static const window_texts::FontChoice choice = [] {
    const QStringList installed = QFontDatabase::families();
    for (const window_texts::FontChoice& c : window_texts::kFontChoices) {
      if (installed.contains(QString::fromLatin1(c.family), Qt::CaseInsensitive)) return c;
    }
    return window_texts::kFontChoices[std::size(window_texts::kFontChoices) - 1];
  }();
  return choice;
}

QFont ControlFont() {
  QFont font(QString::fromLatin1(WindowFont().family));
  font.setPointSizeF(WindowFont().controlPoints);
  font.setWeight(QFont::Normal);  // not the bold of the frame around it
  return font;
}

QFont CaptionFont() {
  QFont font(QString::fromLatin1(WindowFont().family));
  font.setPointSizeF(WindowFont().captionPoints);
  font.setWeight(QFont::Bold);
  return font;
}

std::int16_t ComboValue(const QComboBox* combo, const ComboList& list) {
  const QByteArray text = combo->currentText().toUtf8();
  return ComboChoice(list,
                     {std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                      combo->currentIndex(), combo->lineEdit()->isModified()});
}

/// The item that the box holds shown as its own text, selected; typed text
/// that names none stays as it is.
void CommitComboBox(QComboBox* combo, const ComboList& list) {
  const int value = ComboValue(combo, list);
  if (value < 0) return;
  combo->setCurrentIndex(value);
  combo->setEditText(combo->itemText(value));  // also when the index was already selected
}

/// The dropped list highlights the item that the text part begins, or none.
void FollowText(QComboBox* combo, const ComboList& list) {
  const QByteArray text = combo->currentText().toUtf8();
  const int item = ComboListFollows(
      list, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  combo->view()->setCurrentIndex(item >= 0 ? combo->model()->index(item, 0) : QModelIndex());
}

/// Whether the key only moves within a text part.
bool MovesInText(const QKeyEvent& key) {
  return key.key() == Qt::Key_Left || key.key() == Qt::Key_Right || key.key() == Qt::Key_Home ||
         key.key() == Qt::Key_End;
}

/// Whether the key changes a text part or moves within it: a character
/// typed (without Ctrl or Alt), Backspace, Delete, Left, Right, Home, End.
bool EditsText(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      break;
  }
  if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
    return false;
  }
  const QString text = key.text();
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

/// No item selected, and the text of the item shown at start.
void ShowStartText(QComboBox* combo, const ControlSpec& row) {
  combo->setCurrentIndex(-1);
  combo->setEditText(ToQString(StartTextOf(row)));
}

}  // namespace

int TwipsToPixels(float twips) {
  return static_cast<int>(std::lround(twips / static_cast<float>(kTwipsPerPixel)));
}

Form1::Form1(Services services, QWidget* parent) : QMainWindow(parent), commands_(services) {
  NameComboBoxesByTheirLabels();  // before any control exists
  setWindowTitle(ToQString(window_texts::kCaption));
  createControls();
  createMenus();
  setKeyboardOrder();
  commitComboBoxesOnEditingFinished();
  qApp->installEventFilter(this);
}

Form1::~Form1() {
  qApp->removeEventFilter(this);
}

void Form1::createControls() {
  noCompletion_ = new QCompleter(this);
  checkBoxStyle_ = new CompactCheckBoxStyle(QStyleFactory::create(style()->name()));
  checkBoxStyle_->setParent(this);
  auto* client = new QWidget(this);
  client->setFixedSize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
  setCentralWidget(client);

  auto* line1 = new QFrame(client);
  line1->setObjectName(QStringLiteral("Line1"));
  line1->setFrameStyle(QFrame::HLine | QFrame::Plain);
  line1->setGeometry(0, 0, TwipsToPixels(window_texts::kLine1Length), 1);

  // Made in the order that a screen reader reads them in, which follows the
  // keyboard order: each frame before the first control it holds, each label
  // directly before its box (and so below it).
  for (const ControlSpec* row : CreationOrder()) {
    QWidget* container = row->container.empty() ? client : control(row->container);
    controls_.push_back({row, createControl(*row, container)});
  }

  // A screen reader speaks each control by the name of the table; a label
  // is the buddy of the box it names.
  for (const Control& c : controls_) {
    c.widget->setAccessibleName(QString::fromStdString(AccessibleNameOf(*c.row)));
    if (auto* label = qobject_cast<QLabel*>(c.widget); label && !c.row->names.empty()) {
      label->setBuddy(control(c.row->names));
    }
  }

  // Each access key of a frame leads to the first control after it in the
  // keyboard order.
  for (const Control& frame : controls_) {
    if (frame.row->kind != ControlKind::Frame) continue;
    if (const ControlSpec* target = FocusTargetOf(*frame.row)) {
      static_cast<AccessKeyFrame*>(frame.widget)->setFocusTarget(control(target->name));
    }
  }
}

QWidget* Form1::createControl(const ControlSpec& row, QWidget* container) {
  const MacroSettings initial;
  QWidget* widget = nullptr;
  switch (row.kind) {
    case ControlKind::Frame: {
      auto* frame = new AccessKeyFrame(ToQString(row.caption), container);
      frame->setFont(CaptionFont());
      widget = frame;
      break;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(ToQString(row.caption), container);
      label->setFont(CaptionFont());
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new WrappingCheckBox(ToQString(row.caption), container);
      box->setStyle(checkBoxStyle_);
      box->setChecked(IsChecked(initial.*row.member));
      widget = box;
      break;
    }
    case ControlKind::PushButton: {
      auto* button = new QPushButton(ToQString(row.caption), container);
      button->setCheckable(true);
      button->setChecked(IsChecked(initial.*row.member));
      button->setAutoDefault(false);
      widget = button;
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = new DroppingComboBox(container);
      // A list that drops highlights the item that the text part begins.
      combo->setWhenDropped([combo, list = row.combo] { FollowText(combo, *list); });
      // Editable, without the inline completion Qt would build for each box:
      // a line edit that comes with a completer keeps Qt from making one.
      auto* edit = new QLineEdit(combo);
      edit->setCompleter(noCompletion_);
      combo->setLineEdit(edit);
      combo->setCompleter(nullptr);
      combo->setInsertPolicy(QComboBox::NoInsert);  // the lists are fixed
      for (std::string_view item : row.combo->items) combo->addItem(ToQString(item));
      ShowStartText(combo, row);
      combo->lineEdit()->setCursorPosition(0);  // show the start of a long item
      widget = combo;
      break;
    }
  }
  if (row.HoldsChoice()) widget->setFont(ControlFont());
  widget->setObjectName(ToQString(row.name));
  widget->setGeometry(ToPixels(row.place));
  if (!row.tooltip.empty()) widget->setToolTip(ToQString(row.tooltip));
  widget->setEnabled(row.enabled);
  return widget;
}

void Form1::createMenus() {
  QMenu* file = menuBar()->addMenu(ToQString(window_texts::kFileMenu));
  file->setObjectName(QStringLiteral("mnuFile"));
  for (const MenuItem& item : kMenuItems) {
    QAction* action = file->addAction(ToQString(item.caption));
    action->setObjectName(ToQString(item.name));
    action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(item.ctrlKey)));
    connect(action, &QAction::triggered, this, [this, run = item.run] {
      commitComboBoxes();
      run(commands_, Choices());
    });
    commandActions_.push_back(action);
  }
  // The layout is fixed: the window keeps the size of its controls.
  setFixedSize(centralWidget()->width(),
               menuBar()->sizeHint().height() + centralWidget()->height());
}

void Form1::commitComboBoxesOnEditingFinished() {
  // Enter, or the focus leaving the text part: never while the user types.
  // In place of Qt's own search for the text, which would select the item
  // that an untouched box shows.
  for (const Control& c : controls_) {
    auto* combo = qobject_cast<QComboBox*>(c.widget);
    if (combo == nullptr) continue;
    disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
    connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [combo, list = c.row->combo] {
      // The focus that goes to the box's own dropped list has not left it.
      if (!combo->view()->isVisible()) CommitComboBox(combo, *list);
    });
  }
}

void Form1::commitComboBoxes() {
  for (const Control& c : controls_) {
    if (auto* combo = qobject_cast<QComboBox*>(c.widget)) CommitComboBox(combo, *c.row->combo);
  }
}

void Form1::setKeyboardOrder() {
  for (const Control& c : controls_) {
    // A disabled box takes no focus either: a screen reader says so.
    c.widget->setFocusPolicy(c.row->TakesFocus() ? Qt::StrongFocus : Qt::NoFocus);
  }
  const std::vector<const ControlSpec*> order = KeyboardOrder();
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(control(order[i - 1]->name), control(order[i]->name));
  }
  if (!order.empty()) control(order.front()->name)->setFocus(Qt::OtherFocusReason);
}

bool Form1::Load() {
  // Placed before anything is shown, from the outer size of the window; the
  // native window is made first so that its frame counts where it is known.
  create();
  const QSize screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->size();
  const QSize outer = frameGeometry().size();
  const float twips = static_cast<float>(kTwipsPerPixel);
  const WindowPlace place = CentreOnScreen(
      static_cast<float>(screen.width()) * twips, static_cast<float>(screen.height()) * twips,
      static_cast<float>(outer.width()) * twips, static_cast<float>(outer.height()) * twips);
  move(TwipsToPixels(place.left), TwipsToPixels(place.top));
  return commands_.OpenWorkFile();
}

MacroSettings Form1::Choices() const {
  MacroSettings choices;
  for (const Control& c : controls_) {
    if (!c.row->HoldsChoice()) continue;
    if (const auto* combo = qobject_cast<const QComboBox*>(c.widget)) {
      choices.*c.row->member = ComboValue(combo, *c.row->combo);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(c.widget)) {
      choices.*c.row->member = button->isChecked() ? 1 : 0;
    }
  }
  return choices;
}

void Form1::SetChoices(const MacroSettings& choices) {
  for (const Control& c : controls_) {
    if (!c.row->HoldsChoice()) continue;
    const std::int16_t value = choices.*c.row->member;
    if (auto* combo = qobject_cast<QComboBox*>(c.widget)) {
      if (value >= 0 && value < combo->count()) {
        combo->setCurrentIndex(value);
      } else {
        ShowStartText(combo, *c.row);
      }
      combo->lineEdit()->setCursorPosition(0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) {
      button->setChecked(IsChecked(value));
    }
  }
}

const ControlSpec* Form1::rowOf(const QWidget* widget) const {
  for (const Control& c : controls_) {
    if (c.widget == widget) return c.row;
  }
  return nullptr;
}

QWidget* Form1::control(std::string_view name) const {
  for (const Control& c : controls_) {
    if (c.row->name == name) return c.widget;
  }
  return nullptr;
}

void Form1::closeEvent(QCloseEvent* event) {
  commands_.FormUnload();
  event->accept();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A combo box's dropped list is a window of its own, where the menu's
    // shortcuts do not reach: a command key closes the list as Esc does,
    // then runs its command.
    if (QComboBox* dropped = droppedComboBox(qobject_cast<QWidget*>(watched))) {
      const QKeySequence pressed(key->keyCombination());
      for (QAction* action : commandActions_) {
        if (action->shortcut() != pressed) continue;
        dropped->hidePopup();
        action->trigger();
        return true;
      }
      // What is typed goes into the text part, as with the list closed,
      // and the list follows the text; the list's own search never runs.
      if (EditsText(*key)) {
        // The first key that changes the text after the list dropped
        // replaces all of it; a key that only moves in the text does not.
        auto* dropping = dynamic_cast<DroppingComboBox*>(dropped);
        if (dropping != nullptr && dropping->takeJustDropped() && !MovesInText(*key)) {
          dropped->lineEdit()->selectAll();
        }
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       static_cast<quint16>(key->count()));
        QCoreApplication::sendEvent(dropped->lineEdit(), &copy);
        FollowText(dropped, *rowOf(dropped)->combo);
        return true;
      }
    }
    // Down and Up step from the item the box holds, from none to the first.
    if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      for (const Control& c : controls_) {
        auto* combo = qobject_cast<QComboBox*>(c.widget);
        if (combo == nullptr || (watched != combo && watched != combo->lineEdit()) ||
            combo->view()->isVisible()) {
          continue;
        }
        const QByteArray text = combo->currentText().toUtf8();
        const int item =
            ComboStep(*c.row->combo,
                      {std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                       combo->currentIndex(), combo->lineEdit()->isModified()},
                      key->key() == Qt::Key_Down ? 1 : -1);
        if (item >= 0) {
          combo->setCurrentIndex(item);
          combo->setEditText(combo->itemText(item));
          combo->lineEdit()->setModified(false);
        }
        return true;
      }
    }
  }
  // A focused line edit claims Ctrl+X (and others) for itself; the menu's
  // shortcuts come first everywhere in this window.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget->window() == this) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const QKeySequence pressed(key->keyCombination());
      for (const QAction* action : commandActions_) {
        if (action->shortcut() == pressed) {
          event->ignore();
          return true;
        }
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

QComboBox* Form1::droppedComboBox(const QWidget* widget) const {
  if (widget == nullptr) return nullptr;
  for (const Control& c : controls_) {
    auto* combo = qobject_cast<QComboBox*>(c.widget);
    if (combo != nullptr && combo->view()->isVisible() &&
        combo->view()->window() == widget->window()) {
      return combo;
    }
  }
  return nullptr;
}
