#include "macro_writer/write_macro.h"

#include <array>
#include <iterator>
#include <span>
#include <string>

#include "macro_writer/macro_text.h"

namespace {

namespace text = macro_text;

constexpr std::string_view kQuote = "\"";

/// The row of a combo box's line table for the member's value: -1 stands for
/// the item the box shows at start; an index outside the list has no row.
std::string_view Pick(std::span<const std::string_view> rows, const ComboList& list,
                      std::int16_t index) {
  const int item = list.Resolve(index);
  return item < 0 ? std::string_view() : rows[static_cast<std::size_t>(item)];
}

/// ` MbeSetAppVariable "app"<separator>"variable"<value>`
std::string VariableLine(std::string_view app, std::string_view separator,
                         std::string_view variable, std::string_view value) {
  std::string line;
  line.reserve(96);
  line.append(text::kSetAppVariable).append(kQuote).append(app).append(kQuote);
  line.append(separator).append(kQuote).append(variable).append(kQuote).append(value);
  return line;
}

/// `<prefix>"keyin"`
std::string KeyinLine(std::string_view keyin, std::string_view prefix = text::kSendCommand) {
  std::string line;
  line.reserve(prefix.size() + keyin.size() + 2);
  line.append(prefix).append(kQuote).append(keyin).append(kQuote);
  return line;
}

void WriteLines(std::span<const std::string_view> lines, MacroLineSink& out) {
  for (std::string_view line : lines) out.WriteLine(line);
}

void WriteSubroutine(MacroLineSink& out) {
  WriteLines(text::kSubroutineOpening, out);
  for (const text::AttributeCase& c : text::kAttributeCases) {
    const std::string_view indent = c.needs3D ? text::k3DCaseIndent : text::kCaseIndent;
    out.WriteLine(c.caseLine);
    if (c.needs3D) out.WriteLine(text::kIf3D);
    out.WriteLine(std::string(indent).append(text::kCommentMark).append(c.name));

    // The statement goes out as two pieces: up to "]", then member and value.
    std::string first(indent);
    first.append(text::kExpressionCall).append(c.structure).append("[\"");
    first.append(c.viewPiece).append("\"]");
    std::string second(c.member);
    second.append(c.value == text::ToggleValue::Toggle ? text::kToggleValue : text::kInvertedValue);
    out.WriteLine(first, second);
    if (c.needs3D) out.WriteLine(text::kEndIf);
  }
  WriteLines(text::kSubroutineClosing, out);
}

void WriteFirstHalf(const MacroSettings& s, MacroLineSink& out) {
  // The lock lines are composed before anything of this half is written.
  std::array<std::string, std::size(text::kLocks)> locks;
  for (std::size_t i = 0; i < std::size(text::kLocks); ++i) {
    const text::LockRow& row = text::kLocks[i];
    locks[i] = VariableLine(text::kLockApp, text::kSeparator, row.expression,
                            IsChecked(s.*row.box) ? text::kOn : text::kOff);
  }

  WriteLines(text::kMainOpening, out);
  for (const text::AttributeCall& call : text::kAttributeCalls) {
    const bool on = call.box != nullptr && IsChecked(s.*call.box);
    out.WriteLine(std::string(text::kCallPrefix)
                      .append(std::to_string(call.attribute))
                      .append(on ? text::kCallOn : text::kCallOff));
  }

  out.WriteLine(text::kViewsComment);
  if (IsChecked(s.chkPViews)) {
    for (const text::ViewRow& view : text::kViews) {
      out.WriteLine(KeyinLine(IsChecked(s.*view.box) ? view.onText : view.offText));
    }
  }

  out.WriteLine(text::kLocksComment);
  const std::string lockKeyin = KeyinLine(text::kLockKeyin);
  for (const std::string& lock : locks) {
    out.WriteLine(lock);
    out.WriteLine(lockKeyin);
  }

  if (IsChecked(s.chkKeyptDiv)) {
    if (std::string_view divisor = Pick(text::kDivisors, combo_lists::kKeyPt, s.cboKeyPt);
        !divisor.empty()) {
      out.WriteLine(KeyinLine(divisor));
    }
  }
}

void WriteSecondHalf(const MacroSettings& s, MacroLineSink& out) {
  if (std::string_view value = Pick(text::kHilightValues, combo_lists::kHilight, s.cboHilight);
      !value.empty()) {
    out.WriteLine(VariableLine(text::kHilightApp, text::kSeparator, text::kHilightVariable, value));
  }

  out.WriteLine(text::kDisplayModeComment);
  out.WriteLine(VariableLine(text::kDisplayModeApp, text::kDisplayModeSeparator,
                             text::kDisplayModeVariable,
                             IsChecked(s.chkAppMode) ? text::kOn : text::kOff));

  out.WriteLine(text::kFenceComment);
  if (std::string_view keyin = Pick(text::kFenceKeyins, combo_lists::kFenceMode, s.cboFenceMode);
      !keyin.empty()) {
    out.WriteLine(KeyinLine(keyin));
  }

  out.WriteLine(text::kMeasureComment);
  if (std::string_view value = Pick(text::kMeasureValues, combo_lists::kMeas, s.cboMeas);
      !value.empty()) {
    out.WriteLine(VariableLine(text::kMeasureApp, text::kSeparator, text::kMeasureVariable, value));
    out.WriteLine(KeyinLine(text::kMeasureToolKeyin, text::kMeasureToolPrefix));
  }

  out.WriteLine(text::kSnapComment);
  if (std::string_view value = Pick(text::kSnapValues, combo_lists::kSnap, s.cboSnap);
      !value.empty()) {
    out.WriteLine(VariableLine(text::kSnapApp, text::kSeparator, text::kSnapVariable, value));
  }

  out.WriteLine(text::kApplicationComment);
  out.WriteLine(KeyinLine(IsChecked(s.chkAccudraw) ? text::kAccudrawOn : text::kAccudrawOff));
  for (const text::AddInRow& addIn : text::kAddIns) {
    if (IsChecked(s.*addIn.box)) out.WriteLine(KeyinLine(addIn.keyin));
  }

  WriteLines(text::kClosing, out);
}

}  // namespace

void WriteMacro(const MacroSettings& settings, MacroLineSink& out) {
  WriteLines(macro_text::kHeader, out);
  WriteSubroutine(out);
  WriteFirstHalf(settings, out);
  WriteSecondHalf(settings, out);
}
