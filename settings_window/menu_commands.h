// What each item of the File menu runs, for both windows.
#pragma once

#include <string_view>

#include "output_files/commands.h"
#include "settings_window/window_texts.h"

/// Runs the command of the menu item named `name` (window_texts::kMenuCommands)
/// with the choices as the controls hold them when it is given: no event is
/// handled while the macro is written.
inline void RunMenuCommand(MacroCommands& commands, std::string_view name,
                           const MacroSettings& choices) {
  if (name == "mnuWrite") {
    commands.mnuWriteClick(choices);
  } else if (name == "mnuSaveas") {
    commands.mnuSaveasClick(choices);
  } else if (name == "mnuExit") {
    commands.mnuExitClick();
  }
}
