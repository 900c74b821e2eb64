/*
 * Draws and drives the special controls of the main window and tells screen readers what they are.
 * The painting, popup and shortcut overrides change one step each and lean on Qt's base class for
 * the rest. The accessibility half hangs on one factory, which Qt asks for an interface per
 * widget; the interfaces look up access keys by matching the widget's object name to a row of the
 * control table, so a control must carry its table name for its key to be spoken.
 */
#include "settings_window/widgets_qt.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "settings_window/control_table.h"
#include "settings_window/window_texts.h"

int CompactCheckBoxStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                      const QWidget* widget) const {
  if (metric == PM_CheckBoxLabelSpacing) return window_texts::kCheckBoxCaptionGap;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

// Paints in two passes: the style draws the box with an empty caption, then the caption is drawn
// here with word wrap. The caption goes back into the option before the style is asked for the
// contents rectangle, since a style may take the text into account.
void WrappingCheckBox::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  painter.drawControl(QStyle::CE_CheckBox, option);
  option.text = caption;
  const QRect captionRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
  constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
  painter.drawItemText(captionRect, kFlags, palette(), isEnabled(), caption, QPalette::WindowText);
  if (option.state & QStyle::State_HasFocus) {
    // The style draws the focus around the caption it was given: none here.
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // The frame hugs the wrapped text, one pixel wider on each side, and is cut to the widget:
    // text at x 20, 50 wide, gives a frame at x 19, 52 wide.
    focus.rect = painter.fontMetrics()
                     .boundingRect(captionRect, kFlags, caption)
                     .adjusted(-1, 0, 1, 0)
                     .intersected(rect());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

void DroppingComboBox::showPopup() {
  QComboBox::showPopup();
  // Set before the callback runs, so that a callback which calls takeJustDropped() already gets
  // true.
  justDropped_ = true;
  if (dropped_) dropped_();
}

bool AccessKeyFrame::event(QEvent* event) {
  // The target is a QPointer and turns null when its control is destroyed; the shortcut then falls
  // through to QGroupBox.
  if (event->type() == QEvent::Shortcut && target_ != nullptr) {
    target_->setFocus(Qt::ShortcutFocusReason);
    return true;
  }
  return QGroupBox::event(event);
}

namespace {

/// The keys that lead to `widget`, a control of the table named by its
/// object name: only the control that a frame's access key reaches has one.
QString ShortcutOf(const QWidget* widget) {
  // The comparison views the bytes of this array, so it has to outlive the loop. A widget whose
  // name is in no row gets an empty string.
  const QByteArray name = widget->objectName().toUtf8();
  for (const ControlSpec& row : Controls()) {
    if (row.name == std::string_view(name.constData(), static_cast<std::size_t>(name.size()))) {
      return QString::fromStdString(KeyboardShortcutOf(row));
    }
  }
  return {};
}

class NamedComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit NamedComboBoxAccessible(QComboBox* combo)
      : QAccessibleWidget(combo, QAccessible::ComboBox) {}
  QString text(QAccessible::Text t) const override {
    const auto* combo = static_cast<const QComboBox*>(widget());
    if (t == QAccessible::Name && !combo->accessibleName().isEmpty()) {
      return combo->accessibleName();
    }
    if (t == QAccessible::Name || t == QAccessible::Value) return combo->currentText();
    if (t == QAccessible::Accelerator) return ShortcutOf(combo);
    return QAccessibleWidget::text(t);
  }
};

/// A check box, view button or frame of a frame with an access key: Qt's own
/// interface would give each the frame's key, which reaches only one.
class FramedAccessible : public QAccessibleWidget {
 public:
  FramedAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QAccessible::State state() const override {
    // The generic widget interface knows nothing of check marks, so they are added to its state
    // here.
    QAccessible::State state = QAccessibleWidget::state();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
      state.checkable = button->isCheckable();
      state.checked = button->isChecked();
    }
    return state;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Accelerator) return ShortcutOf(widget());
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
        return button->text();
      }
      if (const auto* frame = qobject_cast<const QGroupBox*>(widget())) {
        // Works on a copy, as remove() edits in place: "&Locks" is spoken as "Locks".
        return QString(frame->title()).remove(QLatin1Char('&'));
      }
    }
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (qobject_cast<const QAbstractButton*>(widget()) != nullptr) names.prepend(toggleAction());
    return names;
  }

  void doAction(const QString& name) override {
    auto* button = qobject_cast<QAbstractButton*>(widget());
    if (button != nullptr && name == toggleAction()) {
      if (button->isEnabled()) button->click();
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

// Null leaves the widget to Qt's other interfaces. The subclasses declare no Q_OBJECT, so Qt
// reports them under their base's class name, such as "QComboBox".
QAccessibleInterface* NamedComboBoxes(const QString& className, QObject* object) {
  // Asked as early as the widget's own construction, before it has a name.
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  if (className == QLatin1String("QComboBox")) {
    return new NamedComboBoxAccessible(static_cast<QComboBox*>(widget));
  }
  // AccessKeyFrame has no meta-object of its own, so qobject_cast could not tell it from a plain
  // QGroupBox.
  const bool framed = dynamic_cast<AccessKeyFrame*>(widget->parentWidget()) != nullptr;
  if (className == QLatin1String("QCheckBox") && framed) {
    return new FramedAccessible(widget, QAccessible::CheckBox);
  }
  if (className == QLatin1String("QPushButton") && framed) {
    return new FramedAccessible(widget, QAccessible::Button);
  }
  if (className == QLatin1String("QGroupBox")) {  // asked before it is a frame of ours
    return new FramedAccessible(widget, QAccessible::Grouping);
  }
  return nullptr;
}

}  // namespace

void NameComboBoxesByTheirLabels() {
  // A static local is initialised once, so repeated calls install the factory a single time.
  static const bool installed = [] {
    QAccessible::installFactory(NamedComboBoxes);
    return true;
  }();
  (void)installed;
}
