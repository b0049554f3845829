/*
 * Turns registry export text into a RegistryDocument and back, and keeps the tables through which
 * the document is searched. ParseRegistryText brings the raw bytes to UTF-8, takes logical lines
 * from LogicalLineReader and stores each readable value through SetValueAt; what it cannot read
 * sets Damaged and is skipped. FormatRegistryText walks the keys in order and writes REGEDIT4
 * text, whatever encoding was read. The tables hold positions in Keys and Values, so entries must
 * be added through CreateKey or SetValueAt, and a removal must be followed by IndexValues.
 */
#include "platform/RegistryDocument.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
// What regedit of Windows 2000 and later writes, in UTF-16LE.
constexpr std::string_view kUnicodeHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kNewline = "\r\n";  // as Windows writes these files
constexpr std::size_t kHexLineWidth = 77;      // hex lines wrap before 80 columns

char LowerAscii(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

// Gives -1 for a character that is no hex digit; callers test for that before they use the result
// in arithmetic.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameRegistryName(s.substr(0, prefix.size()), prefix);
}

// Declared ahead of its body because IsStringValueLine has to step over a quoted name.
std::optional<std::string> ReadQuoted(std::string_view& s);

// A value line whose data is a quoted string: a trailing backslash there is part of the
// text, not a continuation. The name is skipped with its escapes, so a name that holds
// '=' or '"' is no string by mistake.
bool IsStringValueLine(std::string_view line) {
  // The default value is written as a bare @, so there is no quoted name to skip. The view is a
  // copy, so the caller's line is not shortened.
  if (!line.empty() && line.front() == '@') {
    line.remove_prefix(1);
  } else if (!ReadQuoted(line)) {
    return false;
  }
  line = Trim(line);
  if (line.empty() || line.front() != '=') return false;
  line = Trim(line.substr(1));
  return !line.empty() && line.front() == '"';
}

// Each further byte carries six bits under the mark 0x80. U+20AC takes the three-byte branch: 0xE0
// | 2, 0x80 | 2, 0x80 | 0x2C gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// UTF-16LE (after its byte-order mark) as UTF-8. A cut or unpaired unit becomes U+FFFD
// and marks the text damaged.
std::string Utf16LeToUtf8(std::string_view bytes, bool& damaged) {
  std::string out;
  out.reserve(bytes.size() / 2);
  // Reads two bytes, so i + 1 must lie inside the text. The casts to uint8_t keep a byte above
  // 0x7F from being sign-extended where char is signed.
  auto unit = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]) |
                                      (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    std::uint32_t code = unit(i);
    // A high surrogate counts as half of a pair only when a whole low surrogate follows; i + 3 is
    // the last byte of that second unit.
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) <= 0xDFFF) {
      // Ten bits come from each half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      // The extra step of two passes over the low half.
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
      damaged = true;
    }
    AppendUtf8(out, code);
  }
  // One byte is left over when the text has an odd length.
  if (i < bytes.size()) {
    AppendUtf8(out, 0xFFFD);
    damaged = true;
  }
  return out;
}

// The logical lines of a text, one at a time: every line end (CR LF, LF, or a lone CR of
// old Mac editors) ends a physical line, and physical lines are joined where a value line
// ends in a backslash (how long hex values continue). A line that needs no joining is a
// view into the text itself, so a large store is read without copying it line by line.
class LogicalLineReader {
 public:
  // Keeps a view, so the text must outlive the reader and the lines it hands out.
  explicit LogicalLineReader(std::string_view text) : text_(text) {}

  // The next logical line, valid until the next call; false at the end of the text.
  bool Next(std::string_view& out) {
    bool continuing = false;
    // The line given out by the previous call may be a view into this buffer, which is why it is
    // valid only until now.
    joined_.clear();
    std::string_view raw;
    while (NextPhysical(raw)) {
      const std::string_view line = continuing ? Trim(raw) : raw;
      const std::string_view trimmed = Trim(line);
      // Only value lines continue (hex data); a section, a comment or a string value
      // that ends in a backslash stands alone.
      const bool valueLine = !trimmed.empty() && (trimmed.front() == '"' || trimmed.front() == '@');
      if (!trimmed.empty() && trimmed.back() == '\\' &&
          (continuing || (valueLine && !IsStringValueLine(trimmed)))) {
        joined_.append(trimmed.substr(0, trimmed.size() - 1));
        continuing = true;
        continue;
      }
      if (!continuing) {
        out = line;
        return true;
      }
      joined_.append(trimmed);
      out = joined_;
      return true;
    }
    // The text ended right after a backslash. What was joined so far is still handed out as a
    // line, and the next call returns false.
    out = joined_;
    return continuing;
  }

 private:
  bool NextPhysical(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    std::size_t end = at_;
    while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
    if (end == text_.size()) {
      line = text_.substr(at_);
      at_ = text_.size();
      return true;
    }
    line = text_.substr(at_, end - at_);
    // CR LF is passed over as one line end; taken as two, it would add an empty line, which would
    // cut a continued hex value short.
    at_ = end + ((text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string joined_;
};

// Reads a quoted string with \\ and \" escapes from the front of `s`.
std::optional<std::string> ReadQuoted(std::string_view& s) {
  // On success `s` is left just behind the closing quote, so the caller can go on with the rest of
  // the line; on failure it is unchanged. A missing closing quote is a failure.
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '\\') {
      // Any other escape is refused, as is a backslash with nothing after it, rather than guessed
      // at.
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return std::nullopt;
      out.push_back(s[++i]);
    } else if (ch == '"') {
      s.remove_prefix(i + 1);
      return out;
    } else {
      out.push_back(ch);
    }
  }
  return std::nullopt;
}

// An empty list is a good value of zero bytes, as AppendValue writes for empty data. Each item
// must be exactly two digits, so "1,2" fails, and so does "01," because the item after the comma
// is empty.
std::optional<std::vector<std::uint8_t>> ReadHexBytes(std::string_view s) {
  std::vector<std::uint8_t> bytes;
  s = Trim(s);
  if (s.empty()) return bytes;
  while (true) {
    std::string_view item = Trim(s.substr(0, s.find(',')));
    if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(HexDigit(item[0]) * 16 + HexDigit(item[1])));
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos) return bytes;
    s.remove_prefix(comma + 1);
  }
}

// The line must not be empty; ParseRegistryText has trimmed it and looked at its first character.
// Data that is neither a quoted string, dword: nor hex fails, so a line such as "Name"=- is
// counted as damage.
std::optional<RegistryValue> ParseValueLine(std::string_view line) {
  RegistryValue value;
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else {
    auto name = ReadQuoted(line);
    if (!name) return std::nullopt;
    value.Name = std::move(*name);
  }
  line = Trim(line);
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = Trim(line.substr(1));

  if (!line.empty() && line.front() == '"') {
    auto text = ReadQuoted(line);
    // Text after the closing quote makes the whole line unreadable.
    if (!text || !Trim(line).empty()) return std::nullopt;
    value.Type = REG_SZ;
    value.Data.assign(text->begin(), text->end());
    // The quoted form leaves out the terminating zero. It is put back here, and PrintableString
    // asks for it before it lets the value be written as a quoted string again.
    value.Data.push_back(0);
    return value;
  }
  if (StartsWithNoCase(line, "dword:")) {
    const std::string_view digits = line.substr(6);
    // Exactly eight digits are taken, so the number below cannot overflow 32 bits.
    if (digits.size() != 8) return std::nullopt;
    std::uint32_t number = 0;
    for (char ch : digits) {
      if (HexDigit(ch) < 0) return std::nullopt;
      number = number * 16 + static_cast<std::uint32_t>(HexDigit(ch));
    }
    value.Type = REG_DWORD;
    // The data are kept lowest byte first: dword:00000102 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i) value.Data.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
    return value;
  }
  if (StartsWithNoCase(line, "hex")) {
    line.remove_prefix(3);
    value.Type = REG_BINARY;
    if (!line.empty() && line.front() == '(') {
      const std::size_t close = line.find(')');
      // The bracket is at place 0, so a close at 1 means no digits and a close beyond 9 means more
      // than eight, too many for a 32-bit type.
      if (close == std::string_view::npos || close == 1 || close > 9) return std::nullopt;
      std::uint32_t type = 0;
      for (char ch : line.substr(1, close - 1)) {
        if (HexDigit(ch) < 0) return std::nullopt;
        type = type * 16 + static_cast<std::uint32_t>(HexDigit(ch));
      }
      value.Type = type;
      line.remove_prefix(close + 1);
    }
    if (line.empty() || line.front() != ':') return std::nullopt;
    auto bytes = ReadHexBytes(line.substr(1));
    if (!bytes) return std::nullopt;
    value.Data = std::move(*bytes);
    return value;
  }
  return std::nullopt;
}

// The counterpart of ReadQuoted: it escapes just the two characters that ReadQuoted accepts after
// a backslash.
void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char ch : text) {
    if (ch == '\\' || ch == '"') out.push_back('\\');
    out.push_back(ch);
  }
  out.push_back('"');
}

// A REG_SZ can be written as a quoted string when it is one NUL-terminated line.
bool PrintableString(const RegistryValue& value) {
  // Testing for empty data first keeps back() and end() - 1 valid. A zero inside the text, as in a
  // 0 b 0, sends the value to the hex(1) form, which keeps every byte.
  if (value.Data.empty() || value.Data.back() != 0) return false;
  return std::none_of(value.Data.begin(), value.Data.end() - 1,
                      [](std::uint8_t b) { return b == 0 || b == '\r' || b == '\n'; });
}

void AppendValue(std::string& out, const RegistryValue& value) {
  std::string line;
  if (value.Name.empty()) {
    line = "@";
  } else {
    AppendQuoted(line, value.Name);
  }
  line.push_back('=');
  // The longest texts put here, "dword:ffffffff" and "hex(ffffffff):", take 14 characters and the
  // terminating zero.
  char buffer[16];
  // A REG_DWORD of another length is written as hex(4) below, since the dword form would lose its
  // real size.
  if (value.Type == REG_DWORD && value.Data.size() == 4) {
    // The top byte is widened to unsigned before its shift, because a byte of 0x80 or more moved
    // up 24 places does not fit a signed int.
    const std::uint32_t number = value.Data[0] | (value.Data[1] << 8) | (value.Data[2] << 16) |
                                 (static_cast<std::uint32_t>(value.Data[3]) << 24);
    std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
    out.append(line).append(buffer).append(kNewline);
    return;
  }
  if (value.Type == REG_SZ && PrintableString(value)) {
    AppendQuoted(line, std::string_view(reinterpret_cast<const char*>(value.Data.data()),
                                        value.Data.size() - 1));
    out.append(line).append(kNewline);
    return;
  }
  if (value.Type == REG_BINARY) {
    line.append("hex:");
  } else {
    std::snprintf(buffer, sizeof buffer, "hex(%x):", value.Type);
    line.append(buffer);
  }
  for (std::size_t i = 0; i < value.Data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", value.Data[i]);
    line.append(buffer);
    // The last byte gets no comma and no continuation, as ReadHexBytes would refuse an empty item
    // at the end.
    if (i + 1 == value.Data.size()) break;
    line.push_back(',');
    // Breaks when the next byte and its comma would pass the width. A continuation line starts
    // with two blanks and takes 25 bytes, 2 + 25 * 3 = 77 characters, before its backslash. A long
    // name can make the first line wider; it then breaks after its first byte.
    if (line.size() + 3 > kHexLineWidth) {
      out.append(line).append("\\").append(kNewline);
      line = "  ";
    }
  }
  out.append(line).append(kNewline);
}

}  // namespace

// Only A to Z are folded; other bytes, including those of UTF-8 letters, must match exactly.
// NameHash folds in the same way and has to go on doing so, or names equal here would be looked
// for in different slots.
bool SameRegistryName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

namespace {

// A hash of the name as it compares (ASCII letters in any case alike), mixed with its owner.
std::uint32_t NameHash(std::string_view name, std::uint32_t owner) {
  std::uint64_t hash = 14695981039346656037ULL ^ (owner * 0x9E3779B97F4A7C15ULL);
  for (const char ch : name) hash = (hash ^ static_cast<std::uint8_t>(LowerAscii(ch))) * 1099511628211ULL;
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

// Does not look for an entry that is already there; callers search with Find first.
void RegistryDocument::PositionTable::Insert(std::uint32_t hash, std::uint32_t owner, std::uint32_t position) {
  // Grows before the table would be more than half full: with 64 slots, the 33rd entry doubles it
  // to 128. The free slots are what ends the probing here and in Find.
  if ((used_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
    // Until the swap `old` is the new, larger table; afterwards it holds the former slots. They
    // are inserted afresh because a slot's place depends on the table's size.
    old.swap(slots_);
    used_ = 0;
    for (const Slot& slot : old)
      if (slot.Owner != kFree) Insert(slot.Hash, slot.Owner, slot.Position);
  }
  std::size_t at = hash & (slots_.size() - 1);
  while (slots_[at].Owner != kFree) at = (at + 1) & (slots_.size() - 1);
  slots_[at] = {hash, owner, position};
  ++used_;
}

// The table knows only keys with a section of their own, so a parent is found by going through all
// paths. The backslash test keeps A\B from being taken as the parent of A\BC.
bool RegistryDocument::HasKey(std::string_view path) const {
  if (FindKey(path) != nullptr) return true;
  return std::any_of(Keys.begin(), Keys.end(), [&](const RegistryKey& key) {
    return key.Path.size() > path.size() && key.Path[path.size()] == '\\' &&
           StartsWithNoCase(key.Path, path);
  });
}

RegistryKey* RegistryDocument::FindKey(std::string_view path) {
  const std::uint32_t* at = keyIndex_.Find(NameHash(path, 0), 0, [&](std::uint32_t position) {
    return SameRegistryName(Keys[position].Path, path);
  });
  // Points into Keys, so it must not be used after a new key is added, which may move them all.
  return at == nullptr ? nullptr : &Keys[*at];
}

const RegistryKey* RegistryDocument::FindKey(std::string_view path) const {
  // The cast is sound because the other overload only looks things up and changes nothing.
  return const_cast<RegistryDocument*>(this)->FindKey(path);
}

RegistryKey& RegistryDocument::CreateKey(std::string_view path) {
  if (RegistryKey* key = FindKey(path)) return *key;
  // Entered before the push_back, while Keys.size() is still the position the new key will get.
  keyIndex_.Insert(NameHash(path, 0), 0, static_cast<std::uint32_t>(Keys.size()));
  Keys.push_back(RegistryKey{std::string(path), {}, {}});
  return Keys.back();
}

const RegistryValue* RegistryDocument::FindValue(std::string_view path, std::string_view name) const {
  const RegistryKey* key = FindKey(path);
  if (!key) return nullptr;
  // The key's place in Keys is the owner its values were entered under, so equal names in
  // different keys stay apart.
  const auto owner = static_cast<std::uint32_t>(key - Keys.data());
  const std::uint32_t* at = valueIndex_.Find(NameHash(name, owner), owner, [&](std::uint32_t position) {
    return SameRegistryName(key->Values[position].Name, name);
  });
  return at == nullptr ? nullptr : &key->Values[*at];
}

void RegistryDocument::SetValue(std::string_view path, RegistryValue value) {
  RegistryKey& key = CreateKey(path);
  SetValueAt(static_cast<std::size_t>(&key - Keys.data()), std::move(value));
}

// Takes the key's place instead of its path, so the parser need not look the path up again for
// each value line. The index must be that of an existing key.
void RegistryDocument::SetValueAt(std::size_t keyIndex, RegistryValue value) {
  RegistryKey& key = Keys[keyIndex];
  const auto owner = static_cast<std::uint32_t>(keyIndex);
  const std::uint32_t hash = NameHash(value.Name, owner);
  const std::uint32_t* at = valueIndex_.Find(hash, owner, [&](std::uint32_t position) {
    return SameRegistryName(key.Values[position].Name, value.Name);
  });
  if (at == nullptr) {
    valueIndex_.Insert(hash, owner, static_cast<std::uint32_t>(key.Values.size()));
    key.Values.push_back(std::move(value));
    return;
  }
  // A repeated name keeps its place and first spelling; the later type and data win, and the
  // comments of both are kept.
  RegistryValue& existing = key.Values[*at];
  existing.Type = value.Type;
  existing.Data = std::move(value.Data);
  existing.Comments.insert(existing.Comments.end(), value.Comments.begin(), value.Comments.end());
}

// After a value left its key the positions behind it moved: the table is made again.
void RegistryDocument::IndexValues() {
  valueIndex_.Clear();
  for (std::size_t k = 0; k < Keys.size(); ++k) {
    const auto owner = static_cast<std::uint32_t>(k);
    for (std::size_t v = 0; v < Keys[k].Values.size(); ++v)
      valueIndex_.Insert(NameHash(Keys[k].Values[v].Name, owner), owner, static_cast<std::uint32_t>(v));
  }
}

// The key stays even when its last value goes, so HasKey still finds it. The cost grows with the
// whole store, as IndexValues goes through every key.
bool RegistryDocument::DeleteValue(std::string_view path, std::string_view name) {
  RegistryKey* key = FindKey(path);
  if (!key) return false;
  const RegistryValue* value = FindValue(path, name);
  if (!value) return false;
  // The pointer is turned into a position because erase needs an iterator of the non-const vector.
  key->Values.erase(key->Values.begin() + (value - key->Values.data()));
  IndexValues();
  return true;
}

RegistryDocument ParseRegistryText(std::string_view raw) {
  RegistryDocument document;
  std::string decoded;  // the text as UTF-8 when it came as UTF-16
  // `decoded` is declared outside this block because the line reader works on views into it until
  // the end.
  if (raw.substr(0, 2) == "\xFF\xFE") {
    decoded = Utf16LeToUtf8(raw.substr(2), document.Damaged);
    raw = decoded;
  } else if (raw.substr(0, 3) == "\xEF\xBB\xBF") {
    raw.remove_prefix(3);
  }
  LogicalLineReader lines(raw);
  bool headerSeen = false;
  bool inSection = false;             // false: no usable section yet
  std::size_t sectionKey = 0;         // the section's place in Keys
  std::vector<std::string> comments;  // waiting for the line they belong to
  for (std::string_view text; lines.Next(text);) {
    const std::string_view line = Trim(text);
    if (line.empty()) continue;
    if (line.front() == ';') {
      comments.emplace_back(line);
      continue;
    }
    if (!headerSeen) {
      headerSeen = true;
      // The header must match exactly, case included. Comments above it keep waiting and go to the
      // first readable entry below. An empty text never gets here and gives an empty, undamaged
      // document.
      if (line == kHeader || line == kUnicodeHeader) continue;
      document.Damaged = true;  // read on: the entries below may still be good
    }
    if (line.front() == '[') {
      // Cleared before the checks, so the values under an unreadable section do not land in the
      // key before it.
      inSection = false;
      if (line.back() != ']' || line.size() < 3 || line[1] == '-') {
        document.Damaged = true;  // unreadable section: its values are skipped too
        continue;
      }
      std::string_view section = Trim(line.substr(1, line.size() - 2));
      // Trailing backslashes and the blanks before them name the same key.
      while (!section.empty() && (section.back() == '\\' || section.back() == ' ' ||
                                  section.back() == '\t' || section.back() == '\r'))
        section.remove_suffix(1);
      if (section.empty() || section.front() == '-') {  // "[ -...]" deletes, as "[-...]" does
        document.Damaged = true;
        continue;
      }
      // A section that appears twice, in any ASCII case, yields the same key, and its values are
      // merged.
      RegistryKey& key = document.CreateKey(section);
      inSection = true;
      sectionKey = static_cast<std::size_t>(&key - document.Keys.data());
      key.Comments.insert(key.Comments.end(), comments.begin(), comments.end());
      comments.clear();
      continue;
    }
    std::optional<RegistryValue> value;
    if (inSection && (line.front() == '"' || line.front() == '@')) value = ParseValueLine(line);
    // The waiting comments are not dropped with a bad line; they go to the next entry that can be
    // read.
    if (!value) {
      document.Damaged = true;
      continue;
    }
    value->Comments = std::move(comments);
    comments.clear();
    document.SetValueAt(sectionKey, std::move(*value));
  }
  document.TrailingComments = std::move(comments);
  return document;
}

// Damaged is not written, so the caller must look at it before it replaces the text a document
// came from.
std::string FormatRegistryText(const RegistryDocument& document) {
  std::string out;
  out.append(kHeader).append(kNewline);
  auto appendComments = [&](const std::vector<std::string>& comments) {
    for (const std::string& comment : comments) out.append(comment).append(kNewline);
  };
  for (const RegistryKey& key : document.Keys) {
    out.append(kNewline);
    appendComments(key.Comments);
    out.append("[").append(key.Path).append("]").append(kNewline);
    for (const RegistryValue& value : key.Values) {
      appendComments(value.Comments);
      AppendValue(out, value);
    }
  }
  // The blank line sets the last comments apart for a human reader; the parser skips blank lines
  // and finds these comments again as trailing ones.
  if (!document.TrailingComments.empty()) out.append(kNewline);
  appendComments(document.TrailingComments);
  out.append(kNewline);
  return out;
}
