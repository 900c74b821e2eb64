/*
 * Adapts a few Qt widgets in painting, focus and accessibility. The check box lets the style draw
 * its square, then paints the wrapped caption itself in the rectangle the style reports, which
 * depends on the spacing metric overridden here. The frame redirects its shortcut to a chosen
 * control. Combo boxes get their accessible interface from a factory, which has to be installed
 * before Qt makes one for them.
 */
#include "settings_window/widgets_qt.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "settings_window/window_texts.h"

int CompactCheckBoxStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                      const QWidget* widget) const {
  if (metric == PM_CheckBoxLabelSpacing) return window_texts::kCheckBoxCaptionGap;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

void WrappingCheckBox::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  // With no text the style draws only the square; otherwise the caption would appear twice, once
  // on a single line and once wrapped.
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
    // The frame follows the wrapped text, not the whole contents area, with one pixel more at left
    // and right: text from x = 20, 60 wide, gives 19 and 62. The intersection keeps it inside the
    // widget.
    focus.rect = painter.fontMetrics()
                     .boundingRect(captionRect, kFlags, caption)
                     .adjusted(-1, 0, 1, 0)
                     .intersected(rect());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

bool AccessKeyFrame::event(QEvent* event) {
  // Returning true ends the handling here, so the group box does not move the focus by its own
  // rule. The guarded pointer turns null once the target is deleted, and the shortcut then goes to
  // QGroupBox.
  if (event->type() == QEvent::Shortcut && target_ != nullptr) {
    target_->setFocus(Qt::ShortcutFocusReason);
    return true;
  }
  return QGroupBox::event(event);
}

namespace {

class NamedComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit NamedComboBoxAccessible(QComboBox* combo)
      : QAccessibleWidget(combo, QAccessible::ComboBox) {}
  QString text(QAccessible::Text t) const override {
    const auto* combo = static_cast<const QComboBox*>(widget());
    // An unnamed combo box falls through to its current text, so the name is empty only when that
    // text is too.
    if (t == QAccessible::Name && !combo->accessibleName().isEmpty()) {
      return combo->accessibleName();
    }
    if (t == QAccessible::Name || t == QAccessible::Value) return combo->currentText();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* NamedComboBoxes(const QString& className, QObject* object) {
  // Asked as early as the combo box's own construction, before it has a name.
  auto* combo = qobject_cast<QComboBox*>(object);
  // Null leaves the object to Qt's other factories, as it must for every class but this one.
  if (className != QLatin1String("QComboBox") || combo == nullptr) return nullptr;
  return new NamedComboBoxAccessible(combo);
}

}  // namespace

void NameComboBoxesByTheirLabels() {
  // The static's initialiser runs once, so repeated calls do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(NamedComboBoxes);
    return true;
  }();
  (void)installed;
}
