// The File menu of both windows: its items in their order, each with its
// caption, the letter that Ctrl takes to run it from anywhere in the window,
// and the command it runs.
#pragma once

#include <string_view>

#include "output_files/commands.h"
#include "settings_window/window_texts.h"

struct MenuItem {
  std::string_view name;
  std::string_view caption;
  char ctrlKey;
  /// Runs the command with the choices as the controls hold them when it is
  /// given: no event is handled while the macro is written.
  void (*run)(MacroCommands& commands, const MacroSettings& choices);
};

inline constexpr MenuItem kMenuItems[] = {
    {"mnuWrite", window_texts::kWriteMacro, 'W',
     [](MacroCommands& commands, const MacroSettings& choices) {
       commands.mnuWriteClick(choices);
     }},
    {"mnuSaveas", window_texts::kSaveAs, 'S',
     [](MacroCommands& commands, const MacroSettings& choices) {
       commands.mnuSaveasClick(choices);
     }},
    {"mnuExit", window_texts::kExitNoSave, 'X',
     [](MacroCommands& commands, const MacroSettings&) { commands.mnuExitClick(); }},
};
