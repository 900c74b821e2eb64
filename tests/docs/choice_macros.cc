// Prints, as JSON, every choice of the window with the macro that each of its
// states writes, for the docs test that reads the manual's table of choices
// against them. Each macro starts from the initial choices with the two boxes
// that let others write lines ("Apply to views:" and "Snap Divisor:")
// checked, so that every line a choice can write shows; only the choice
// itself then changes. Usage: choice_macros
#include <cstdio>
#include <string>
#include <string_view>

#include "settings_window/control_table.h"
#include "tests/support/macro_bytes.h"

namespace {

std::string Json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string BoxState(std::int16_t value) {
  return value == 1 ? "checked" : "clear";
}

}  // namespace

int main() {
  MacroSettings base;
  base.chkPViews = 1;
  base.chkKeyptDiv = 1;
  const MacroSettings initial;
  std::string out = "[";
  for (const ControlSpec& control : Controls()) {
    if (!control.HoldsChoice()) continue;
    if (out.size() > 1) out += ",";
    const std::int16_t start = initial.*control.member;
    out +=
        "\n{\"member\": " + Json(control.name) + ", \"name\": " + Json(AccessibleNameOf(control)) +
        ", \"enabled\": " + (control.enabled ? "true" : "false") +
        ", \"start\": " + Json(control.combo != nullptr ? StartTextOf(control) : BoxState(start)) +
        ", \"macros\": {";
    MacroSettings settings = base;
    const auto add = [&](std::string_view state, std::int16_t value, bool first) {
      settings.*control.member = value;
      out += std::string(first ? "" : ", ") + Json(state) + ": " + Json(MacroBytes(settings));
    };
    if (control.combo != nullptr) {
      for (std::size_t i = 0; i < control.combo->size(); ++i) {
        add(control.combo->items[i], static_cast<std::int16_t>(i), i == 0);
      }
    } else {
      add("checked", 1, true);
      add("clear", 0, false);
    }
    out += "}}";
  }
  out += "\n]\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
