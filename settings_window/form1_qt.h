// The main window: every control of the table in Controls(), at its place,
// the File menu with its three commands, and the placement at load. The
// window maps its controls to MacroSettings; the commands do the rest.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string_view>
#include <vector>

#include "output_files/commands.h"
#include "settings_window/control_table.h"

class QAction;
class QComboBox;
class QCompleter;
class QStyle;

/// Twips to the toolkit's pixels at 96 dpi; Qt scales those on high-dpi screens.
int TwipsToPixels(float twips);

class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit Form1(Services services, QWidget* parent = nullptr);
  ~Form1() override;

  /// The Load event, before the window is first shown: centres the window on
  /// its screen, then opens the work file. False when that failed; the
  /// failure has then been shown and the program ended.
  bool Load();

  /// The choices as the controls hold them now.
  MacroSettings Choices() const;

  /// Sets every control to its member of `choices`: a box is checked at 1
  /// and clear otherwise; a combo box at -1 (or at an index outside its
  /// list, which the window cannot hold) shows the text it shows at start
  /// with no item selected, at an index of its list that item.
  void SetChoices(const MacroSettings& choices);

  /// The widget of the control named `name` in the control table, or null.
  QWidget* control(std::string_view name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Control {
    const ControlSpec* row;
    QWidget* widget;
  };

  void createControls();
  void createMenus();
  void setKeyboardOrder();
  /// Each combo box shows the item it holds once its editing is finished.
  void commitComboBoxesOnEditingFinished();
  /// Every combo box shows the item it holds, as before a command.
  void commitComboBoxes();
  /// The combo box whose dropped list holds `widget`, or null.
  QComboBox* droppedComboBox(const QWidget* widget) const;
  /// The row of the control `widget`, or null.
  const ControlSpec* rowOf(const QWidget* widget) const;
  QWidget* createControl(const ControlSpec& row, QWidget* container);

  MacroCommands commands_;
  std::vector<Control> controls_;
  std::vector<QAction*> commandActions_;
  QStyle* checkBoxStyle_ = nullptr;
  QCompleter* noCompletion_ = nullptr;
};
