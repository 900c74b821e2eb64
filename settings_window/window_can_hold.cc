#include "settings_window/window_can_hold.h"

#include <string>

#include "settings_window/control_table.h"

namespace {

const char* BoxState(std::int16_t value) {
  switch (value) {
    case 0:
      return "clear";
    case 1:
      return "checked";
    default:
      return "greyed";
  }
}

/// The name of a control as the user knows it, without a closing ':', and
/// the control's own name.
std::string CaptionOf(const ControlSpec& control) {
  std::string caption = AccessibleNameOf(control);
  if (caption.ends_with(':')) caption.pop_back();
  return "\"" + caption + "\" (" + std::string(control.name) + ")";
}

/// Why the window cannot show `control` at the value it has in `settings`.
std::optional<std::string> CannotShow(const ControlSpec& control, const MacroSettings& settings) {
  const std::int16_t value = settings.*control.member;
  if (control.combo != nullptr) {
    if (control.combo->Resolve(value) >= 0) return std::nullopt;  // an item, or the one at start
    return "no line for " + CaptionOf(control) +
           ", which the window cannot show: it always holds one of its items";
  }
  const std::int16_t initial = MacroSettings{}.*control.member;
  if (control.enabled || value == initial) return std::nullopt;
  return "the box " + CaptionOf(control) + " is " + BoxState(value) + ", but the window keeps it " +
         "disabled and " + BoxState(initial);
}

}  // namespace

std::optional<MacroReadFailure> CheckWindowCanHold(const MacroReading& reading) {
  std::optional<MacroReadFailure> first;
  for (const ControlSpec& control : Controls()) {
    if (control.member == nullptr) continue;
    std::optional<std::string> reason = CannotShow(control, reading.settings);
    if (!reason) continue;
    const std::size_t line = reading.LineOf(control.member);
    // The earliest line comes first; a member that no line decides, last.
    const auto later = [](std::size_t a, std::size_t b) { return b != 0 && (a == 0 || a > b); };
    if (!first || later(first->line, line)) first = MacroReadFailure{line, std::move(*reason)};
  }
  return first;
}
