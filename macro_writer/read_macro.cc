#include "macro_writer/read_macro.h"

#include <cstdio>

#include "macro_writer/macro_lines.h"

namespace {

using Member = std::int16_t MacroSettings::*;

/// How much of a found line a failure shows.
constexpr std::size_t kShownLength = 100;

/// `line` between single quotes, each byte that is no printable ASCII as
/// \xNN, cut after kShownLength bytes.
std::string Shown(std::string_view line) {
  std::string out = "'";
  for (std::size_t i = 0; i < line.size() && i < kShownLength; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c >= 32 && c <= 126) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  if (line.size() > kShownLength) out += "...";
  return out + "'";
}

/// "'a'", "'a' or 'b'", "'a', 'b' or 'c'", "'a', 'b' or one of 3 other lines".
std::string OneOf(const std::vector<std::string>& candidates) {
  const std::size_t n = candidates.size();
  if (n == 0) return "nothing";
  if (n == 1) return Shown(candidates[0]);
  const std::size_t listed = n <= 3 ? n - 1 : 2;
  std::string out = Shown(candidates[0]);
  for (std::size_t i = 1; i < listed; ++i) out += ", " + Shown(candidates[i]);
  if (n <= 3) return out + " or " + Shown(candidates[n - 1]);
  return out + " or one of " + std::to_string(n - listed) + " other lines";
}

/// One line of the macro as it stands at a place in the bytes.
struct Line {
  enum class Problem { None, EndOfFile, NoLineEnd, LfAlone, LoneCr, NotAscii };
  std::string_view text;  // up to the first problem or the line end
  Problem problem = Problem::None;
  std::size_t column = 0;  // of the byte at fault, counted from 1
  unsigned char byte = 0;
  std::size_t next = 0;  // where the following line starts
};

Line LineAt(std::string_view bytes, std::size_t start) {
  Line line;
  for (std::size_t i = start; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c <= 126) continue;
    line.text = bytes.substr(start, i - start);
    line.column = i - start + 1;
    line.byte = c;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      line.next = i + 2;
    } else if (c == '\r') {
      line.problem = Line::Problem::LoneCr;
    } else if (c == '\n') {
      line.problem = Line::Problem::LfAlone;
    } else {
      line.problem = Line::Problem::NotAscii;
    }
    return line;
  }
  line.text = bytes.substr(start);
  line.problem = start == bytes.size() ? Line::Problem::EndOfFile : Line::Problem::NoLineEnd;
  return line;
}

/// The reader's side of the walk: each slot takes the line that stands at its
/// place, or refuses it. After the first refusal every slot does nothing.
class ReadingSlots {
 public:
  explicit ReadingSlots(std::string_view bytes) : bytes_(bytes), line_(LineAt(bytes, 0)) {}

  void Fixed(std::string_view line) {
    if (!failure_ && !Take(line)) Refuse({std::string(line)});
  }

  void Fixed(std::string_view first, std::string_view second) {
    if (failure_) return;
    const std::string_view found = line_.text;
    if (Whole() && found.size() == first.size() + second.size() && found.starts_with(first) &&
        found.ends_with(second)) {
      Advance();
    } else {
      Refuse({std::string(first).append(second)});
    }
  }

  template <class Build>
  void Box(Member box, Build build) {
    if (failure_) return;
    const std::string off = build(false);
    const std::string on = build(true);
    const std::size_t at = lineNumber_;
    if (Take(on)) {
      Decide(box, 1, at);
    } else if (Take(off)) {
      Decide(box, 0, at);
    } else {
      Refuse({off, on});
    }
  }

  /// The gated lines are there when the first of them is: then `box` reads
  /// checked and every one of them must follow. When none is there, `box`
  /// reads clear and whatever the body read is undone.
  template <class Body>
  void Gate(Member box, Body body) {
    if (failure_) return;
    const std::size_t start = position_;
    const std::size_t at = lineNumber_;
    const MacroSettings before = settings_;
    const std::size_t decided = lines_.size();
    body();
    if (position_ != start) {
      Decide(box, 1, at);
      return;
    }
    // Not one line of the body: whatever it looked for is one more thing
    // that could have stood here.
    if (failure_) {
      missed_ = std::move(failure_->candidates);  // those missed before it included
      failure_.reset();
    }
    settings_ = before;
    lines_.resize(decided);
    Decide(box, 0, at);
  }

  template <class Build>
  bool Combo(Member combo, const ComboList& list, Build build) {
    if (failure_) return false;
    const std::size_t at = lineNumber_;
    std::vector<std::string> candidates;
    candidates.reserve(list.size());
    for (std::size_t item = 0; item < list.size(); ++item) {
      candidates.push_back(build(static_cast<int>(item)));
      if (Take(candidates.back())) {
        Decide(combo, static_cast<std::int16_t>(item), at);
        return true;
      }
    }
    Missed(candidates);
    Decide(combo, static_cast<std::int16_t>(list.size()), at);
    return false;
  }

  /// After the last "End Sub": nothing more.
  void End() {
    if (failure_ || line_.problem == Line::Problem::EndOfFile) return;
    std::string_view found = line_.text;
    if (!Whole()) {
      found = bytes_.substr(position_);
      found = found.substr(0, found.find('\n'));
      if (found.ends_with('\r')) found.remove_suffix(1);
    }
    failure_ = Refusal{lineNumber_, "found " + Shown(found) + ", expected the end of the file", {}};
  }

  MacroReading Result() {
    MacroReading reading;
    reading.settings = settings_;
    reading.lines = std::move(lines_);
    if (bytes_.empty()) {
      reading.failure = MacroReadFailure{0, "the file is empty"};
    } else if (failure_) {
      reading.failure = MacroReadFailure{failure_->line, failure_->reason};
    }
    return reading;
  }

 private:
  struct Refusal {
    std::size_t line;
    std::string reason;
    std::vector<std::string> candidates;  // all that could have stood there
  };

  bool Whole() const { return line_.problem == Line::Problem::None; }

  /// Takes the line if it is `wanted`.
  bool Take(std::string_view wanted) {
    if (!Whole() || line_.text != wanted) return false;
    Advance();
    return true;
  }

  void Advance() {
    position_ = line_.next;
    ++lineNumber_;
    line_ = LineAt(bytes_, position_);
    missed_.clear();
  }

  void Decide(Member member, std::int16_t value, std::size_t line) {
    settings_.*member = value;
    lines_.push_back({member, line});
  }

  /// Optional lines that are not at this place; a refusal here names them too.
  void Missed(const std::vector<std::string>& candidates) {
    missed_.insert(missed_.end(), candidates.begin(), candidates.end());
  }

  /// The line here is none of `wanted` (nor any optional line missed here).
  void Refuse(std::vector<std::string> wanted) {
    wanted.insert(wanted.end(), missed_.begin(), missed_.end());
    const std::string expected = ", expected " + OneOf(wanted);
    std::string reason;
    switch (line_.problem) {
      case Line::Problem::None:
        reason = "found " + Shown(line_.text) + expected;
        break;
      case Line::Problem::EndOfFile:
        reason = "found the end of the file" + expected;
        break;
      case Line::Problem::NoLineEnd:
        reason = "the file ends inside the line " + Shown(line_.text) + ", before its CR LF";
        break;
      case Line::Problem::LfAlone:
        reason = "the line ends in LF without CR; every line of a macro ends in CR LF";
        break;
      case Line::Problem::LoneCr:
        reason = "CR without LF at column " + std::to_string(line_.column) +
                 "; every line of a macro ends in CR LF";
        break;
      case Line::Problem::NotAscii: {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", line_.byte);
        reason = std::string("byte ") + byte + " at column " + std::to_string(line_.column) +
                 " is not printable ASCII";
        break;
      }
    }
    failure_ = Refusal{lineNumber_, std::move(reason), std::move(wanted)};
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
  std::size_t lineNumber_ = 1;
  Line line_;
  std::vector<std::string> missed_;
  MacroSettings settings_;
  std::vector<MemberLine> lines_;
  std::optional<Refusal> failure_;
};

}  // namespace

std::string MacroReadFailure::Text() const {
  return line == 0 ? reason : "line " + std::to_string(line) + ": " + reason;
}

std::size_t MacroReading::LineOf(std::int16_t MacroSettings::*member) const {
  for (const MemberLine& decided : lines) {
    if (decided.member == member) return decided.line;
  }
  return 0;
}

MacroReading ReadMacro(std::string_view bytes) {
  ReadingSlots slots(bytes);
  macro_lines::WalkMacro(slots);
  slots.End();
  return slots.Result();
}
