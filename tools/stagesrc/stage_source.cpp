// Parser of stage sources and writer of the game's stage files.
#include "tools/stagesrc/stage_source.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "stagemodel/tiles.h"

// The built-in characters. They go into the parser's code list before any header line is read, so
// a 'code' line can add new characters but cannot redefine any of these.
const LegendEntry kLegend[29] = {
    {'.', TILE_EMPTY, "TILE_EMPTY"},
    {'#', TILE_FLOOR, "TILE_FLOOR"},
    {'W', TILE_INVISIBLE_WALL, "TILE_INVISIBLE_WALL"},
    {'F', TILE_FLIP, "TILE_FLIP"},
    {'T', TILE_TIMER, "TILE_TIMER"},
    {'K', TILE_CHECKPOINT, "TILE_CHECKPOINT"},
    {'k', TILE_CHECKPOINT_TAKEN, "TILE_CHECKPOINT_TAKEN"},
    {'@', TILE_CAMERA_ANCHOR, "TILE_CAMERA_ANCHOR"},
    {'!', TILE_ARROW_DOWN, "TILE_ARROW_DOWN"},
    {'=', TILE_FAKE_FLOOR, "TILE_FAKE_FLOOR"},
    {'?', TILE_HIDDEN_BLOCK, "TILE_HIDDEN_BLOCK"},
    {'o', TILE_COIN, "TILE_COIN"},
    {'G', TILE_GOAL, "TILE_GOAL"},
    {'+', TILE_LIFE_UP, "TILE_LIFE_UP"},
    {'B', TILE_REVEALED_BLOCK, "TILE_REVEALED_BLOCK"},
    {'g', TILE_FAKE_GOAL, "TILE_FAKE_GOAL"},
    {'b', TILE_FAKE_BLUE_OFF, "TILE_FAKE_BLUE_OFF"},
    {'S', TILE_START, "TILE_START"},
    {'a', TILE_APPLE, "TILE_APPLE"},
    {'^', TILE_SPIKE_UP, "TILE_SPIKE_UP"},
    {'v', TILE_SPIKE_DOWN, "TILE_SPIKE_DOWN"},
    {'d', TILE_DROP_APPLE, "TILE_DROP_APPLE"},
    {'u', TILE_RISE_APPLE, "TILE_RISE_APPLE"},
    {'>', TILE_DASH_APPLE, "TILE_DASH_APPLE"},
    {')', TILE_SLOW_DASH_APPLE, "TILE_SLOW_DASH_APPLE"},
    {'r', TILE_RED_OFF, "TILE_RED_OFF"},
    {'R', TILE_RED_ON, "TILE_RED_ON"},
    {'l', TILE_BLUE_OFF, "TILE_BLUE_OFF"},
    {'L', TILE_BLUE_ON, "TILE_BLUE_ON"},
};

namespace {

// A view into the source text with its 1-based line number; a trailing '\r' has already been
// removed.
struct Line {
  std::string_view text;
  int number;
};

// One character of a line: its code point, where it starts and its length.
struct Char {
  char32_t cp;
  size_t at;
  size_t size;
};

// Decodes UTF-8; false on a malformed sequence (then `chars` ends before it).
bool DecodeUtf8(std::string_view s, std::vector<Char>& chars) {
  chars.clear();
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three
    // and 11110xxx four. Anything else, such as a stray continuation byte, is malformed.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text is malformed as well.
    if (n == 0 || i + n > s.size()) return false;
    // Keeps only the payload bits of the lead byte; each continuation byte below shifts in six
    // more.
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k) {
      unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 0x2) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Example: the bytes C0 80 decode to 0, but a two-byte form must be at least 0x80, so the
    // sequence is refused.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    chars.push_back({cp, i, n});
    i += n;
  }
  return true;
}

// Encodes one code point as UTF-8. Its callers pass only code points that DecodeUtf8 produced, so
// no range check is made here.
std::string Utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// How a character is shown in messages: printable ones quoted, others as U+XXXX.
std::string Shown(char32_t cp) {
  // Space, tab, other control characters and DEL get the U+XXXX form so they stay visible.
  // Anything from U+0080 up is quoted as it is.
  if (cp >= 0x21 && cp != 0x7F) {
    std::string quoted = "'";
    quoted += Utf8(cp);
    quoted += '\'';
    return quoted;
  }
  char buf[16];
  // %04X pads to at least four hex digits, so a tab is shown as U+0009.
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Only space and tab count. '\r' is removed when lines are split, and '\n' never reaches a line.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// 1-based character column of byte offset `at` in a line.
int ColumnOf(std::string_view line, size_t at) {
  // Counts the bytes that are not UTF-8 continuation bytes, so a multi-byte character takes one
  // column. Example: in "é=" the '=' is at byte 2 but in column 2. An offset past the line gives
  // its character count plus one.
  int col = 1;
  for (size_t i = 0; i < at && i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
  }
  return col;
}

// Digits only, at most 10 of them so the value fits in 64 bits with room.
bool ParseDigits(std::string_view s, int64_t& out) {
  // Ten digits come to at most 9,999,999,999, which fits easily in int64_t, so the loop cannot
  // overflow. A sign, space or empty text is refused.
  if (s.empty() || s.size() > 10) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// What a character stands for: the tile code written into cells, and the line that defined it,
// which the duplicate message uses.
struct CodeChar {
  char32_t cp;
  int32_t code;
  int line;  // 0 for the built-in legend
};

// An "idea:" cell or run of cells on one row, checked against the grid once it is read.
struct IdeaRun {
  int64_t row, col, lastCol;
  int line, charCol;
};

// Holds references to the caller's output and error. Header lines fill codes, ideas and the time
// fields; ParseGrid then reads the rows with the finished code list and places the ideas once the
// grid size is known.
struct Parser {
  StageSource& out;
  SourceError& error;
  std::vector<CodeChar> codes;
  std::vector<IdeaRun> ideas;
  int nameLine = 0;
  int timeLine = 0;
  int timeCol = 0;

  // Records the error and returns false, so every caller can write "return Fail(...)". Each step
  // stops at its first failure, so the error kept is the first one found.
  bool Fail(int line, int col, std::string message) {
    error = {line, col, std::move(message)};
    return false;
  }

  // A linear search that returns the first match; ParseCode keeps each character unique in the
  // list.
  const CodeChar* Find(char32_t cp) const {
    for (const CodeChar& c : codes) {
      if (c.cp == cp) return &c;
    }
    return nullptr;
  }

  // The longest time limit, for the messages that refuse a longer one.
  static std::string ClockCeiling() {
    // Integer division, so a ceiling that is not a whole number of seconds is shown rounded down.
    return std::to_string(kClockCeiling) + " (" + std::to_string(kClockCeiling / kFramesPerSecond) +
           " s, the clock's three digits)";
  }

  // Byte offset of `part` inside `line` (part is a view into it).
  static size_t Offset(std::string_view line, std::string_view part) {
    // Only meaningful when `part` views the same buffer as `line`; every caller derives `part`
    // from `line` with substr and Trim.
    return static_cast<size_t>(part.data() - line.data());
  }

  bool ParseTime(const Line& l, std::string_view value) {
    int col = ColumnOf(l.text, Offset(l.text, value));
    // A second time line is refused at column 1 before its value is looked at.
    if (timeLine != 0) {
      return Fail(l.number, 1, "time given twice (first on line " + std::to_string(timeLine) + ")");
    }
    // A trailing 's' means seconds, and spaces may come before it: "90s" and "90 s" both give 90
    // times kFramesPerSecond frames.
    bool seconds = !value.empty() && value.back() == 's';
    std::string_view digits = seconds ? Trim(value.substr(0, value.size() - 1)) : value;
    int64_t v = 0;
    if (!ParseDigits(digits, v)) {
      // Text made only of digits but longer than ten of them gets the too-large message; any other
      // refused text is called malformed.
      if (digits.size() > 10 && digits.find_first_not_of("0123456789") == std::string_view::npos) {
        return Fail(l.number, col, "time limit '" + std::string(value) + "' is too large (at most " +
                                       std::to_string(kClockCeiling) + " frames)");
      }
      return Fail(l.number, col, "malformed time '" + std::string(value) +
                                     "': expected frames (time: 5400) or seconds (time: 90s)");
    }
    // The seconds are converted before the range checks, so "0s" is refused as under one frame.
    if (seconds) v *= kFramesPerSecond;
    if (v < 1) return Fail(l.number, col, "time limit must be at least 1 frame");
    if (v > kClockCeiling) {
      return Fail(l.number, col, "time limit " + std::to_string(v) + " frames is over " + ClockCeiling());
    }
    out.timeLimit = static_cast<int32_t>(v);
    // Kept for the duplicate message and for ParseGrid, which reports a total that is too long at
    // this value's column.
    timeLine = l.number;
    timeCol = col;
    return true;
  }

  // "code C = NUMBER", the word "code" already matched at `rest`'s start.
  bool ParseCode(const Line& l, std::string_view rest) {
    const char* kShape = "bad code line: expected 'code C = NUMBER'";
    // Drops the word "code" and the spaces after it, so `rest` now starts at the character being
    // defined.
    rest = Trim(rest.substr(4));
    std::vector<Char> chars;
    if (!DecodeUtf8(rest, chars)) return Fail(l.number, 1, "bad code line: not valid UTF-8");
    if (chars.empty()) return Fail(l.number, ColumnOf(l.text, l.text.size()), kShape);
    const Char c = chars[0];
    int charCol = ColumnOf(l.text, Offset(l.text, rest));
    // Spaces were trimmed away above; a control character or DEL in that place is refused with the
    // shape message.
    if (c.size == 1 && (IsSpace(static_cast<char>(c.cp)) || c.cp < 0x21 || c.cp == 0x7F)) {
      return Fail(l.number, charCol, kShape);
    }
    // Example: "code é = 42" takes é (two bytes), then needs '=' after optional spaces, then the
    // integer 42.
    std::string_view after = Trim(rest.substr(c.size));
    if (after.empty() || after.front() != '=') {
      return Fail(l.number, ColumnOf(l.text, after.empty() ? l.text.size() : Offset(l.text, after)),
                  std::string(kShape) + " (one character, then '=')");
    }
    std::string_view number = Trim(after.substr(1));
    int numberCol = ColumnOf(l.text, number.empty() ? l.text.size() : Offset(l.text, number));
    // A leading '-' is split off before the digits are read, so "-0" gives 0 and "--1" is refused.
    bool negative = !number.empty() && number.front() == '-';
    int64_t v = 0;
    if (!ParseDigits(negative ? number.substr(1) : number, v)) {
      return Fail(l.number, numberCol, "bad code line: '" + std::string(number) + "' is not an integer");
    }
    if (negative) v = -v;
    // Ten digits can exceed 32 bits, so the range is checked after parsing: 2147483648 is refused
    // and -2147483648 is kept.
    if (v < INT32_MIN || v > INT32_MAX) {
      return Fail(l.number, numberCol, "bad code line: " + std::string(number) + " does not fit in 32 bits");
    }
    // Neither a legend character nor one defined on an earlier code line can be defined again; the
    // message says where the first definition came from.
    if (const CodeChar* old = Find(c.cp)) {
      std::string where = old->line == 0 ? "in the legend" : "on line " + std::to_string(old->line);
      return Fail(l.number, charCol, "character " + Shown(c.cp) + " defined twice: it already stands for " +
                                         std::to_string(old->code) + " " + where);
    }
    codes.push_back({c.cp, static_cast<int32_t>(v), l.number});
    return true;
  }

  // "idea: R,C R,C-C2 ...", the word "idea:" already matched at `rest`'s start.
  bool ParseIdea(const Line& l, std::string_view rest) {
    // The column just after "idea:", used when nothing follows the word.
    const size_t afterWord = Offset(l.text, rest) + 5;
    rest = Trim(rest.substr(5));
    if (rest.empty()) {
      return Fail(l.number, ColumnOf(l.text, afterWord), "idea line names no cell: expected 'idea: ROW,COL ...'");
    }
    // Words are split on spaces and tabs, and each must be R,C or R,C-C2 in decimal.
    while (!rest.empty()) {
      size_t end = 0;
      while (end < rest.size() && !IsSpace(rest[end])) ++end;
      std::string_view word = rest.substr(0, end);
      const int col = ColumnOf(l.text, Offset(l.text, word));
      const size_t comma = word.find(',');
      const size_t dash = word.find('-');
      IdeaRun run{0, 0, 0, l.number, col};
      bool ok = comma != std::string_view::npos && ParseDigits(word.substr(0, comma), run.row);
      if (ok && dash == std::string_view::npos) {
        ok = ParseDigits(word.substr(comma + 1), run.col);
        run.lastCol = run.col;
      } else if (ok) {
        // Example: "3,4-6" gives row 3, columns 4 to 6. "3,6-4" is refused because its first
        // column is past its last, and "3,4-" is refused for its missing last column.
        ok = dash > comma && ParseDigits(word.substr(comma + 1, dash - comma - 1), run.col) &&
             ParseDigits(word.substr(dash + 1), run.lastCol) && run.lastCol >= run.col;
      }
      if (!ok) {
        return Fail(l.number, col, "bad idea cell '" + std::string(word) +
                                       "': expected ROW,COL or ROW,COL-COL (0-based, the first column not past the last)");
      }
      // Only the syntax is checked here. The grid size is unknown until after '---', so PlaceIdeas
      // checks the bounds.
      ideas.push_back(run);
      rest = Trim(rest.substr(end));
    }
    return true;
  }

  // Every idea cell inside the grid just read.
  bool PlaceIdeas() {
    for (const IdeaRun& run : ideas) {
      // ParseDigits allows no negatives, so only the far edges need checking; since lastCol is at
      // least col, checking lastCol covers the whole run.
      if (run.row >= out.height || run.lastCol >= out.width) {
        return Fail(run.line, run.charCol,
                    "idea cell " + std::to_string(run.row) + "," + std::to_string(run.lastCol) + " is outside the " +
                        std::to_string(out.width) + " x " + std::to_string(out.height) +
                        " grid (rows and columns count from 0)");
      }
      // Each run becomes one entry per cell, in source order; repeated cells are kept as given.
      for (int64_t c = run.col; c <= run.lastCol; ++c) {
        out.ideas.push_back({static_cast<int32_t>(run.row), static_cast<int32_t>(c)});
      }
    }
    return true;
  }

  bool ParseHeaderLine(const Line& l) {
    // Everything from the first '#' is a comment, so no header value can contain '#'.
    std::string_view s = l.text.substr(0, l.text.find('#'));
    s = Trim(s);
    if (s.empty()) return true;
    // Matched by prefix: "name:x" sets "x", and "name:" alone sets an empty name.
    if (s.substr(0, 5) == "name:") {
      if (nameLine != 0) {
        return Fail(l.number, 1, "name given twice (first on line " + std::to_string(nameLine) + ")");
      }
      out.name = std::string(Trim(s.substr(5)));
      nameLine = l.number;
      return true;
    }
    if (s.substr(0, 5) == "time:") return ParseTime(l, Trim(s.substr(5)));
    // The idea and code parsers get the whole trimmed line, so their own offsets count from the
    // keyword.
    if (s.substr(0, 5) == "idea:") return ParseIdea(l, s);
    // "code" must be followed by a space, a tab or the end of the line, so "codex" is an unknown
    // header line. A bare "code" then fails in ParseCode because no character follows.
    if (s.substr(0, 4) == "code" && (s.size() == 4 || IsSpace(s[4]))) return ParseCode(l, s);
    return Fail(l.number, ColumnOf(l.text, Offset(l.text, s)),
                "unknown header line: expected 'name:', 'time:', 'idea:', 'code C = NUMBER' or '---'");
  }

  bool ParseGrid(const std::vector<Line>& rows, int separatorLine) {
    if (rows.empty()) return Fail(separatorLine, 1, "no grid rows after '---'");
    std::vector<Char> chars;
    int startLine = 0, startCol = 0, apples = 0, timers = 0;
    size_t width = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      const Line& l = rows[r];
      // The row count is checked as each row is reached, so the error points at the first extra
      // line.
      if (r == static_cast<size_t>(kGridRows)) {
        return Fail(l.number, 1, "more than " + std::to_string(kGridRows) + " rows: the grid holds at most " +
                                     std::to_string(kGridRows));
      }
      // Decoding may stop partway through the row. The characters before the bad byte are still
      // checked below, so an unknown tile earlier in the row is reported first.
      bool valid = DecodeUtf8(l.text, chars);
      // A blank row inside the grid is refused. A row of spaces is not blank here: its first space
      // fails as an unknown tile.
      if (valid && chars.empty()) return Fail(l.number, 1, "empty grid row (blank lines may only end the file)");
      for (size_t c = 0; c < chars.size(); ++c) {
        // Columns count characters, so this agrees with what ColumnOf gives for the row.
        int col = static_cast<int>(c) + 1;
        if (c == static_cast<size_t>(kGridCols)) {
          return Fail(l.number, col, "more than " + std::to_string(kGridCols) +
                                         " columns: the grid holds at most " + std::to_string(kGridCols));
        }
        const CodeChar* code = Find(chars[c].cp);
        if (!code) return Fail(l.number, col, "unknown tile character " + Shown(chars[c].cp));
        // Compared by code, so a code line that maps another character to the start tile's value
        // counts as a start too.
        if (code->code == TILE_START) {
          if (startLine != 0) {
            return Fail(l.number, col, "second start tile (the first is at " + std::to_string(startLine) + ":" +
                                           std::to_string(startCol) + ")");
          }
          startLine = l.number;
          startCol = col;
        }
        // Moving apples are counted across the whole grid, not per row.
        if (IsMovingApple(code->code) && ++apples > kHazardSlots) {
          return Fail(l.number, col, "more than " + std::to_string(kHazardSlots) +
                                         " moving apples: the game moves only the first " +
                                         std::to_string(kHazardSlots));
        }
        if (code->code == TILE_TIMER) ++timers;
        out.cells.push_back(code->code);
      }
      if (!valid) return Fail(l.number, static_cast<int>(chars.size()) + 1, "not valid UTF-8");
      // The first row sets the width, and every later row must match it.
      if (r == 0) width = chars.size();
      if (chars.size() != width) {
        // The column is one past the shorter width. Example: a row of 5 tiles under a first row of
        // 8 is reported at column 6.
        return Fail(l.number, static_cast<int>(std::min(width, chars.size())) + 1,
                    "ragged row: " + std::to_string(chars.size()) + " tiles wide, the first row has " +
                        std::to_string(width));
      }
    }
    // These checks come after every row has been read, so any error inside a row is reported
    // before them.
    if (startLine == 0) return Fail(separatorLine, 1, "no start tile ('S') in the grid");
    if (timeLine == 0) return Fail(separatorLine, 1, "missing 'time:' line before '---'");
    // Both terms are widened to 64 bits before multiplying and adding, so many timer tiles cannot
    // overflow the sum.
    int64_t total = int64_t{out.timeLimit} + int64_t{timers} * kTimerBonus;
    if (total > kClockCeiling) {
      // Reported at the time value's own line and column, not at the grid.
      return Fail(timeLine, timeCol, "time limit " + std::to_string(out.timeLimit) + " frames plus " +
                                         std::to_string(kTimerBonus) + " for each of the " +
                                         std::to_string(timers) + " timer tiles is " + std::to_string(total) +
                                         ", over " + ClockCeiling());
    }
    // Width and height are set only after every row passes, and before PlaceIdeas, which bounds
    // the ideas by them.
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(rows.size());
    return PlaceIdeas();
  }
};

}  // namespace

bool ParseStageSource(std::string_view text, StageSource& out, SourceError& error) {
  // Both are reset first. On a false return, `out` holds whatever had been parsed before the
  // error.
  out = StageSource{};
  error = SourceError{};
  // A leading marker of these three bytes is dropped, so it neither becomes part of the first
  // header line nor shifts its columns.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Line> lines;
  // Splits on '\n'. The loop stops at the end of the text, so a final newline adds no empty line.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, static_cast<int>(lines.size()) + 1});
    start = end + 1;
  }

  Parser p{out, error, {}, {}};
  for (const LegendEntry& e : kLegend) p.codes.push_back({static_cast<char32_t>(e.ch), e.code, 0});
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    // Only a line that is exactly "---" after trimming spaces and tabs ends the header. "--- #
    // note" is not one; it fails as an unknown header line.
    if (Trim(lines[i].text) == "---") break;
    if (!p.ParseHeaderLine(lines[i])) return false;
  }
  if (i == lines.size()) {
    return p.Fail(lines.empty() ? 1 : lines.back().number, 1, "no '---' line: the grid must follow one");
  }
  int separatorLine = lines[i].number;
  std::vector<Line> rows(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.end());
  // Blank lines at the end of the file are not rows.
  while (!rows.empty() && Trim(rows.back().text).empty()) rows.pop_back();
  return p.ParseGrid(rows, separatorLine);
}

std::string StageFileText(const StageSource& s) {
  // Writes a "width,height,timeLimit" header, then one line per row with a comma after every cell,
  // the last one included. Example: a 2 x 1 grid with codes 1 and 0 and a limit of 90 gives
  // "2,1,90\n1,0,\n".
  std::string out = std::to_string(s.width) + "," + std::to_string(s.height) + "," + std::to_string(s.timeLimit) + "\n";
  // About four bytes per cell plus a newline per row. This only avoids regrowth; the text can
  // still grow past it.
  out.reserve(out.size() + s.cells.size() * 4 + static_cast<size_t>(s.height));
  for (int row = 0; row < s.height; ++row) {
    for (int col = 0; col < s.width; ++col) {
      out += std::to_string(s.CellAt(row, col));
      out += ',';
    }
    out += '\n';
  }
  return out;
}

std::string FormatSourceError(const std::string& path, const SourceError& e) {
  // The location is written as path:line:col: message.
  return path + ":" + std::to_string(e.line) + ":" + std::to_string(e.col) + ": " + e.message;
}

// Reads in binary mode so line endings reach the parser unchanged (it strips '\r' itself). `out`
// is only replaced when the read succeeds.
bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  out = buffer.str();
  return true;
}
