// The macro's lines in the order they are written, as one walk over line
// "slots" that both the writer and the reader of earlier macros take. The
// walk says, line by line, which texts can stand there and which member of
// MacroSettings decides among them; a writer's slots write the line the
// choices select, a reader's slots find which one the macro holds.
//
// A type `Slots` taken by the walk has these members:
//
//   void Fixed(std::string_view line);
//       A line that is the same in every macro.
//   void Fixed(std::string_view first, std::string_view second);
//       The same, written as two pieces joined with nothing between them.
//   void Box(Member box, Build build);
//       A line always written: build(true) when `box` is checked, else
//       build(false).
//   void Gate(Member box, Body body);
//       The lines of body() are written only when `box` is checked.
//   bool Combo(Member combo, const ComboList& list, Build build);
//       The line build(item) for the item that `combo` selects in `list`,
//       none when it selects none; true when there is a line.
//
// with `Member` a std::int16_t MacroSettings::* and `build` returning the
// line as text. Every line is built from macro_text.h; the text exists once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "macro_writer/macro_text.h"
#include "settings_window/macro_settings.h"

namespace macro_lines {

namespace text = macro_text;
using M = MacroSettings;

inline constexpr std::string_view kQuote = "\"";

/// ` MbeSetAppVariable "app"<separator>"variable"<value>`
inline std::string VariableLine(std::string_view app, std::string_view separator,
                                std::string_view variable, std::string_view value) {
  std::string line;
  line.reserve(96);
  line.append(text::kSetAppVariable).append(kQuote).append(app).append(kQuote);
  line.append(separator).append(kQuote).append(variable).append(kQuote).append(value);
  return line;
}

/// `<prefix>"keyin"`
inline std::string KeyinLine(std::string_view keyin, std::string_view prefix = text::kSendCommand) {
  std::string line;
  line.reserve(prefix.size() + keyin.size() + 2);
  line.append(prefix).append(kQuote).append(keyin).append(kQuote);
  return line;
}

/// ` ViewAttribsOnOff <attribute>,1,<on>`
inline std::string CallLine(int attribute, bool on) {
  std::string line(text::kCallPrefix);
  line.append(std::to_string(attribute)).append(on ? text::kCallOn : text::kCallOff);
  return line;  // returned as it is, not copied from what append gives
}

template <class Slots>
void WalkLines(std::span<const std::string_view> lines, Slots& slots) {
  for (std::string_view line : lines) slots.Fixed(line);
}

/// The header block and the subroutine ViewAttribsOnOff: the same in every macro.
template <class Slots>
void WalkOpening(Slots& slots) {
  WalkLines(text::kHeader, slots);
  WalkLines(text::kSubroutineOpening, slots);
  for (const text::AttributeCase& c : text::kAttributeCases) {
    const std::string_view indent = c.needs3D ? text::k3DCaseIndent : text::kCaseIndent;
    slots.Fixed(c.caseLine);
    if (c.needs3D) slots.Fixed(text::kIf3D);
    slots.Fixed(std::string(indent).append(text::kCommentMark).append(c.name));

    // The statement goes out as two pieces: up to "]", then member and value.
    std::string first(indent);
    first.append(text::kExpressionCall).append(c.structure).append("[\"");
    first.append(c.viewPiece).append("\"]");
    std::string second(c.member);
    second.append(c.value == text::ToggleValue::Toggle ? text::kToggleValue : text::kInvertedValue);
    slots.Fixed(first, second);
    if (c.needs3D) slots.Fixed(text::kEndIf);
  }
  WalkLines(text::kSubroutineClosing, slots);
}

/// "Sub Main" to the keypoint snap divisor.
template <class Slots>
void WalkFirstHalf(Slots& slots) {
  WalkLines(text::kMainOpening, slots);
  for (const text::AttributeCall& call : text::kAttributeCalls) {
    if (call.box == nullptr) {
      slots.Fixed(CallLine(call.attribute, false));
    } else {
      slots.Box(call.box, [&call](bool on) { return CallLine(call.attribute, on); });
    }
  }

  slots.Fixed(text::kViewsComment);
  slots.Gate(&M::chkPViews, [&slots] {
    for (const text::ViewRow& view : text::kViews) {
      slots.Box(view.box, [&view](bool on) { return KeyinLine(on ? view.onText : view.offText); });
    }
  });

  slots.Fixed(text::kLocksComment);
  const std::string lockKeyin = KeyinLine(text::kLockKeyin);
  for (const text::LockRow& row : text::kLocks) {
    slots.Box(row.box, [&row](bool on) {
      return VariableLine(text::kLockApp, text::kSeparator, row.expression,
                          on ? text::kOn : text::kOff);
    });
    slots.Fixed(lockKeyin);
  }

  slots.Gate(&M::chkKeyptDiv, [&slots] {
    slots.Combo(&M::cboKeyPt, combo_lists::kKeyPt,
                [](int item) { return KeyinLine(text::kDivisors[item]); });
  });
}

/// The highlight colour to the closing "End Sub".
template <class Slots>
void WalkSecondHalf(Slots& slots) {
  slots.Combo(&M::cboHilight, combo_lists::kHilight, [](int item) {
    return VariableLine(text::kHilightApp, text::kSeparator, text::kHilightVariable,
                        text::kHilightValues[item]);
  });

  slots.Fixed(text::kDisplayModeComment);
  slots.Box(&M::chkAppMode, [](bool on) {
    return VariableLine(text::kDisplayModeApp, text::kDisplayModeSeparator,
                        text::kDisplayModeVariable, on ? text::kOn : text::kOff);
  });

  slots.Fixed(text::kFenceComment);
  slots.Combo(&M::cboFenceMode, combo_lists::kFenceMode,
              [](int item) { return KeyinLine(text::kFenceKeyins[item]); });

  slots.Fixed(text::kMeasureComment);
  if (slots.Combo(&M::cboMeas, combo_lists::kMeas, [](int item) {
        return VariableLine(text::kMeasureApp, text::kSeparator, text::kMeasureVariable,
                            text::kMeasureValues[item]);
      })) {
    slots.Fixed(KeyinLine(text::kMeasureToolKeyin, text::kMeasureToolPrefix));
  }

  slots.Fixed(text::kSnapComment);
  slots.Combo(&M::cboSnap, combo_lists::kSnap, [](int item) {
    return VariableLine(text::kSnapApp, text::kSeparator, text::kSnapVariable,
                        text::kSnapValues[item]);
  });

  slots.Fixed(text::kApplicationComment);
  slots.Box(&M::chkAccudraw,
            [](bool on) { return KeyinLine(on ? text::kAccudrawOn : text::kAccudrawOff); });
  for (const text::AddInRow& addIn : text::kAddIns) {
    slots.Gate(addIn.box, [&slots, &addIn] { slots.Fixed(KeyinLine(addIn.keyin)); });
  }

  WalkLines(text::kClosing, slots);
}

/// The whole macro, from its first line to the last "End Sub".
template <class Slots>
void WalkMacro(Slots& slots) {
  WalkOpening(slots);
  WalkFirstHalf(slots);
  WalkSecondHalf(slots);
}

}  // namespace macro_lines
