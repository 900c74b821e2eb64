// The few widgets of the main window that differ from Qt's own: check boxes
// whose captions wrap, frames whose access key leads to one control, and
// combo boxes named for screen readers by the label beside them.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QProxyStyle>
#include <functional>
#include <utility>

/// The platform's style with the gap between a check box and its caption of
/// the classic desktop, so that the captions keep their room in the boxes.
class CompactCheckBoxStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override;
};

/// A check box whose caption wraps inside the box when it is wider than one
/// line, and which toggles on a click anywhere on it, caption included.
class WrappingCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

/// A frame whose access key moves the focus to one given control.
class AccessKeyFrame : public QGroupBox {
 public:
  AccessKeyFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}
  void setFocusTarget(QWidget* target) { target_ = target; }

 protected:
  bool event(QEvent* event) override;

 private:
  QPointer<QWidget> target_;
};

/// An editable combo box that remembers that its list has just dropped:
/// the first key that changes the text there replaces the whole text, as
/// in the system's own combo boxes, where dropping the list selects it.
class DroppingComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void setWhenDropped(std::function<void()> dropped) { dropped_ = std::move(dropped); }
  void showPopup() override;
  /// Whether the list dropped since the last call.
  bool takeJustDropped() { return std::exchange(justDropped_, false); }

 private:
  std::function<void()> dropped_;
  bool justDropped_ = false;
};

/// Makes every QComboBox speak to a screen reader by its accessible name (the
/// label or box that names it) and its text as value; Qt's own interface
/// names an editable combo box by its text on some platforms. A frame's
/// access key is spoken only by the control it leads to (Qt's own interfaces
/// give it to the frame and to all it holds). Call before the first control
/// is made: Qt keeps the first interface made for one.
void NameComboBoxesByTheirLabels();
