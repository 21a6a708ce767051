// SPDX-License-Identifier: MIT
#include "workload.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "generation/placeholders.h"
#include "platform/unicode.h"
#include "text/cp932.h"

namespace mogurappa::bench {
namespace {

// Its own arithmetic, so the workload is the same with every standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // Gives 0 to n - 1, so n must not be 0. Each call moves the state on, so one call more or less
  // changes everything drawn after it.
  std::uint32_t Below(std::uint32_t n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The multiplication wraps at 64 bits, and the low bits of such a generator repeat after short
    // periods, so the result comes from the top 31.
    return static_cast<std::uint32_t>(state_ >> 33) % n;
  }
  // Both ends can come up: Between(3, 7) adds Below(5), which is 0 to 4, to 3.
  int Between(int low, int high) {
    return low + static_cast<int>(Below(static_cast<std::uint32_t>(high - low + 1)));
  }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  std::uint64_t state_;
};

// Pick draws by the length of the array, so adding or removing a word changes the templates made
// from the same seed.
const char16_t* const kWords[] = {
    u"条件",   u"キャラ",   u"所持金", u"以上", u"の場合", u"メッセージ", u"変数", u"フラグ",
    u"オン",   u"イベント", u"開始",   u"待機", u"移動",   u"アイテム",   u"個",   u"場所",
    u"マップ", u"番号",     u"時間",   u"経過", u"表示",   u"「",         u"」",   u"IF",
    u"THEN",   u"END",      u"SET",    u"VAR",  u"FLAG",   u"WAIT",       u"MSG",  u"x",
    u"y",      u"hp",       u"lv",     u"ｶﾅ"};
const char16_t* const kSeparators[] = {u"=", u" ",    u"：",   u"、", u"(",  u")",  u"[", u"]",
                                       u";", u" == ", u" >= ", u"+",  u"の", u"を", u"が"};

// Lists each placeholder number as often as it is used, shuffles the list and deals it out over
// lines, so the counts are exact and only the places are random. Text lines then fill up the size.
std::u16string MakeTemplate(const WorkloadShape& shape, Random& random) {
  std::vector<int> uses;
  for (int k = 1; k <= shape.placeholders; ++k) {
    for (int i = 0; i < shape.uses_per_placeholder; ++i) uses.push_back(k);
  }
  // A Fisher-Yates shuffle from the back: each place swaps with one at or before it, itself
  // included.
  for (std::size_t i = uses.size(); i > 1; --i) {
    std::swap(uses[i - 1], uses[random.Below(static_cast<std::uint32_t>(i))]);
  }
  // Lines of a few placeholders each between short words; some placeholders stand side by side
  // (#5##6#). Lines of text alone make up the rest of the size.
  std::vector<std::u16string> lines;
  std::size_t next = 0;
  while (next < uses.size()) {
    std::u16string line = random.Below(3) == 0 ? u"\t\t" : u"\t";
    line += random.Pick(kWords);
    const int in_line = random.Between(3, 7);
    for (int i = 0; i < in_line && next < uses.size(); ++i) {
      line += random.Pick(kSeparators);
      line += Placeholder(uses[next++]);
      // The neighbour comes on top of in_line, so a line can hold more than seven placeholders.
      if (random.Below(8) == 0 && next < uses.size()) line += Placeholder(uses[next++]);
      if (shape.dense_template) continue;
      line += random.Pick(kSeparators);
      if (random.Below(2) == 0) line += random.Pick(kWords);
    }
    lines.push_back(std::move(line));
  }
  auto size = [&] {
    std::size_t bytes = 0;
    for (const std::u16string& line : lines) bytes += EncodeCp932(line).size() + 2;
    return bytes;
  };
  // The lines are encoded in full once, and after that each new line adds its own bytes. A
  // template whose placeholder lines already reach the size gets no filler, and otherwise the last
  // filler line may carry it past the size.
  for (std::size_t bytes = size(); bytes < shape.template_bytes;) {
    std::u16string line = u"\t";
    const int words = random.Between(3, 8);
    for (int i = 0; i < words; ++i) {
      line += random.Pick(kWords);
      line += random.Pick(kSeparators);
    }
    bytes += EncodeCp932(line).size() + 2;
    // The + 1 lets a line land after the last one as well.
    lines.insert(lines.begin() + random.Below(static_cast<std::uint32_t>(lines.size() + 1)),
                 std::move(line));
  }
  std::u16string text;
  for (const std::u16string& line : lines) text += line + u"\r\n";
  return text;
}

const char16_t kJapanese[] =
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    u"山川田中村木本林森石井上下大小東西南北金銀剣盾魔法城町村宿屋竜王姫勇者戦士僧侶"
    u"ｱｲｳｴｵｶｷｸｹｺ";
const char16_t kAscii[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-.";

std::u16string MakeField(Random& random) {
  // Out of 1000: 0 to 2 gives an empty field, 3 to 99 digits, 100 to 549 mostly Japanese and 550
  // to 999 mostly ASCII text.
  const std::uint32_t kind = random.Below(1000);
  std::u16string field;
  if (kind < 3) return field;  // a few empty
  const int length = random.Between(3, 12);
  if (kind < 100) {
    for (int i = 0; i < length; ++i)
      field.push_back(static_cast<char16_t>(u'0' + random.Below(10)));
    return field;
  }
  const bool japanese = kind < 550;
  for (int i = 0; i < length; ++i) {
    const bool pick_japanese = japanese ? random.Below(5) != 0 : random.Below(5) == 0;
    // The size in bytes halved is the number of UTF-16 units, and the - 1 leaves out the closing
    // null. Neither alphabet has a comma, which would split the field in two.
    field.push_back(pick_japanese ? kJapanese[random.Below(sizeof kJapanese / 2 - 1)]
                                  : kAscii[random.Below(sizeof kAscii / 2 - 1)]);
  }
  return field;
}

// What a field that takes part in the passes looks like: a "#" of its own, or a placeholder.
std::u16string MakeTroubleField(Random& random) {
  switch (random.Below(3)) {
    case 0:
      return u"No#" + std::u16string(1, static_cast<char16_t>(u'0' + random.Below(10)));
    case 1:
      return Placeholder(random.Between(1, 99));
    default: {
      // Appended rather than inserted before: GCC 12 warns about the insert at -O3.
      std::u16string field = u"値";
      field += Placeholder(random.Between(1, 99));
      field += u"円";
      return field;
    }
  }
}

}  // namespace

Workload MakeWorkload(const WorkloadShape& shape, const std::filesystem::path& folder) {
  Random random(0x6d6f67757261ULL);  // the same seed for both: only the template differs
  // A generator of its own keeps the template's draws from shifting the CSV fields. Shapes that
  // differ only in their encodings get the same template, so their events can be compared.
  Random template_random(shape.template_bytes);
  Workload workload;
  workload.name = shape.name;
  workload.folder = folder;
  workload.csv = folder / "data.csv";
  workload.utf8_output = shape.utf8_output;
  workload.event_template = MakeTemplate(shape, template_random);
  // Each CSV line below gets shape.placeholders fields, and LiteralPassesRun gives up on a line
  // whose field count differs from the template's.
  if (CountPlaceholders(workload.event_template) != shape.placeholders) {
    throw std::logic_error("the workload template lacks a placeholder");
  }

  std::ofstream csv(workload.csv, std::ios::binary);
  std::string line;
  for (int l = 0; l < shape.lines; ++l) {
    line.clear();
    // About one field in a hundred takes part in the passes: most lines have one.
    for (int k = 0; k < shape.placeholders; ++k) {
      if (k > 0) line.push_back(',');
      const std::u16string field =
          random.Below(100) == 0 ? MakeTroubleField(random) : MakeField(random);
      // The encoding is chosen after the field is drawn, so both kinds of CSV file hold the same
      // characters.
      if (shape.utf8_csv) {
        line += Utf16ToUtf8(field);
      } else {
        AppendEncodedCp932(field, line);
      }
    }
    line += "\r\n";
    csv.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
  // Closing flushes what is still buffered, so the check below also sees a late write error and
  // file_size counts all the bytes.
  csv.close();
  if (!csv) throw std::runtime_error("cannot write the workload's CSV file");
  workload.csv_bytes = std::filesystem::file_size(workload.csv);
  return workload;
}

}  // namespace mogurappa::bench
