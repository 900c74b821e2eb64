// The main window on Windows, made of the system's own controls through the
// plain Win32 API: every control of the table in Controls(), at its place at
// the monitor's pixel density, the File menu with its three commands and
// their Ctrl keys, the frames' access keys, and the placement at load. Like
// the Qt window of form1_qt.h it only maps its controls to MacroSettings; the
// commands do the rest.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output_files/commands.h"
#include "output_files/windows_headers_win32.h"
#include "settings_window/control_table.h"

/// What the window tells a screen reader beyond what the system derives
/// from its controls, one property of one window at a time: the system's
/// dynamic annotation (SystemReaderAnnotations), or what a test puts in its
/// place to see what it was given, since Wine may ignore the annotations.
class ReaderAnnotations {
 public:
  enum class Property { Name, Description, KeyboardShortcut };
  virtual ~ReaderAnnotations() = default;
  /// False where the system took nothing.
  virtual bool Set(HWND window, Property property, const std::wstring& text) = 0;
  /// Takes back every property set on `window`.
  virtual void Clear(HWND window) = 0;
};

/// The annotations through the system's accessibility services, where it
/// has them (nothing is set where it has none). Made on a thread that has
/// started COM as a single-threaded apartment.
std::unique_ptr<ReaderAnnotations> SystemReaderAnnotations();

class Form1 {
 public:
  /// Makes the window, hidden, with every control at its initial value;
  /// what a screen reader needs beyond the controls goes to `annotations`
  /// (null: the system's), which must outlive the window.
  explicit Form1(Services services, ReaderAnnotations* annotations = nullptr);
  ~Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  /// The Load event, before the window is first shown: centres the window on
  /// the screen, then opens the work file. False when that failed; the
  /// failure has then been shown and the program ended.
  bool Load();

  /// Shows the window and handles its events until the program ends; the
  /// program's exit status.
  int Run();

  /// Handles one message of the thread's queue as Run() does: the mouse
  /// shown to the tooltips, the combo boxes' keys, the menu's keys, the
  /// dialog keys, then the window's own.
  void HandleMessage(MSG& message);

  /// The choices as the controls hold them now.
  MacroSettings Choices() const;

  /// Sets every control to its member of `choices`: a box is checked at 1
  /// and clear otherwise; a combo box at an index of its list shows that
  /// item, at any other value the text it shows at start, with no item
  /// selected.
  void SetChoices(const MacroSettings& choices);

  HWND handle() const { return window_; }

  /// The window of the control named `name` in the control table, or null.
  HWND control(std::string_view name) const;

 private:
  struct Control {
    const ControlSpec* row;
    HWND window;
    /// A box's state as its clicks leave it, so that reading the choices
    /// asks nothing of the box itself.
    bool checked = false;
  };

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  /// The menu bar that the window is made with, and the keys of its
  /// commands and of the frames' access keys.
  HMENU CreateMenus();
  /// Every control at its place at the window's pixel density.
  void CreateControls();
  /// Each control's tooltip, the text part of a combo box's too.
  void AddTooltips();
  /// A disabled control gets no mouse messages: its tooltip is a place of
  /// the window, at the control's rectangle.
  void PlaceDisabledTooltips(UINT message);
  /// The region of a frame or label leaves out what it shares with the
  /// controls, which lie below it in z-order: it never paints over them.
  void ClipAroundControls(const Control& c) const;
  /// The names a screen reader cannot derive from the order of the
  /// controls, the tooltips as descriptions (of a combo box on its text
  /// part too, which takes the focus) and the frames' access keys on the
  /// controls they lead to; cleared again when the window goes.
  void AnnotateForScreenReaders();
  void ClearAnnotations();
  /// Where `row` goes in the client area at `dpi` pixels per inch.
  static RECT PlaceOf(const ControlSpec& row, int dpi);
  HFONT FontOf(const ControlSpec& row) const;
  void MakeFonts(int dpi);
  void FitComboBox(HWND combo, const ControlSpec& row);
  /// The outer size that gives the client area of the design.
  void SizeWindow();
  /// Places every control and sizes the window anew for `dpi`.
  void Layout(int dpi);
  void Command(int id);
  /// What a key does in a combo box beyond the system's own: Enter shows
  /// the item the box holds; a menu key first closes its dropped list.
  /// True when the key was handled.
  bool ComboBoxKey(const MSG& message);
  /// Every combo box shows the item it holds, as before a command; the
  /// choices as they are then, each box read once.
  MacroSettings CommitComboBoxes();

  MacroCommands commands_;
  HWND window_ = nullptr;
  HWND line1_ = nullptr;
  HWND tooltips_ = nullptr;
  HACCEL keys_ = nullptr;
  HFONT controlFont_ = nullptr;
  HFONT captionFont_ = nullptr;
  HWND lastFocus_ = nullptr;
  bool comStarted_ = false;
  std::unique_ptr<ReaderAnnotations> systemAnnotations_;
  ReaderAnnotations* annotations_ = nullptr;
  std::vector<HWND> annotated_;
  int dpi_ = 96;
  /// The combo boxes of one height at the window's density and font: that
  /// height, and the one each keeps when first moved with its list (0: none
  /// moved yet).
  struct {
    int height = 0;
    int moved = 0;
  } comboFit_;
  std::vector<Control> controls_;
};

/// The pixel density of `window`'s monitor where the system tells it per
/// monitor (Windows 10 and later), the system's otherwise.
int DpiOf(HWND window);

/// Makes the process aware of each monitor's pixel density where the system
/// allows (Windows 10), of the system's otherwise (Vista and later); the
/// manifest asks the same, this covers a start without it.
void BecomeDpiAware();
