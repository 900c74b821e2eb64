#include "macro_writer/write_macro.h"

#include "macro_writer/macro_lines.h"

namespace {

/// The writer's side of the walk: each slot writes the line that the choices
/// select, built just before it goes out.
class WritingSlots {
 public:
  WritingSlots(const MacroSettings& settings, MacroLineSink& out)
      : settings_(settings), out_(out) {}

  void Fixed(std::string_view line) { out_.WriteLine(line); }
  void Fixed(std::string_view first, std::string_view second) { out_.WriteLine(first, second); }

  template <class Build>
  void Box(std::int16_t MacroSettings::*box, Build build) {
    out_.WriteLine(build(IsChecked(settings_.*box)));
  }

  template <class Body>
  void Gate(std::int16_t MacroSettings::*box, Body body) {
    if (IsChecked(settings_.*box)) body();
  }

  /// -1 stands for the item the box shows at start; an index outside the
  /// list has no line.
  template <class Build>
  bool Combo(std::int16_t MacroSettings::*combo, const ComboList& list, Build build) {
    const int item = list.Resolve(settings_.*combo);
    if (item < 0) return false;
    out_.WriteLine(build(item));
    return true;
  }

 private:
  const MacroSettings& settings_;
  MacroLineSink& out_;
};

}  // namespace

void WriteMacro(const MacroSettings& settings, MacroLineSink& out) {
  WritingSlots slots(settings, out);
  macro_lines::WalkMacro(slots);
}
