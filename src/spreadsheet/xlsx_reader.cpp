// SPDX-License-Identifier: MIT

// An Excel workbook's active sheet, read from its parts: the workbook (which sheet, which
// calendar), its relationships (where the parts are), the styles (each cell's number format), the
// shared strings, and the sheet itself as a stream.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/unicode.h"
#include "spreadsheet/number_format.h"
#include "spreadsheet/sheet_rows.h"
#include "spreadsheet/xml_stream.h"

namespace mogurappa::sheet {
namespace {

// Transitional and Strict Open XML name the same things in two namespaces each.
bool IsMain(std::string_view space) {
  return space == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
         space == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}
constexpr std::string_view kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kStrictRelationships =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr std::string_view kPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";

ReadFailure Damaged() { return {u"ファイルが壊れています（ブックの中身が正しくありません）。"}; }

bool IsTrue(const char* value) {
  return value != nullptr && (std::string_view(value) == "1" || std::string_view(value) == "true");
}

template <class T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Text of a cell as Excel stores characters XML cannot hold: "_x000D_" for a CR, "_x005F_" for
// the underscore that would otherwise start one.
void AppendUnescaped(std::string& out, std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return AppendCellText(out, text);
  std::string plain;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned unit = 0;
    if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_' &&
        text.substr(i + 2, 4).find_first_not_of("0123456789abcdefABCDEF") ==
            std::string_view::npos) {
      std::from_chars(text.data() + i + 2, text.data() + i + 6, unit, 16);
      const char16_t c =
          IsSurrogate(static_cast<char16_t>(unit)) ? u'\uFFFD' : static_cast<char16_t>(unit);
      plain += Utf16ToUtf8(std::u16string_view(&c, 1));
      i += 7;
    } else {
      plain.push_back(text[i]);
      ++i;
    }
  }
  AppendCellText(out, plain);
}

class Workbook : public XmlHandler {
 public:
  struct Sheet {
    std::string name;
    std::string id;
  };
  std::vector<Sheet> sheets;
  bool date1904 = false;
  std::size_t active = 0;

  void Start(XmlName name, const XmlAttributes& attributes) override {
    if (!IsMain(name.space)) return;
    if (name.local == "workbookPr") {
      date1904 = IsTrue(Attribute(attributes, {}, "date1904"));
    } else if (name.local == "workbookView" && !view_seen_) {
      view_seen_ = true;
      if (const char* tab = Attribute(attributes, {}, "activeTab")) {
        if (!ParseNumber(std::string_view(tab), active)) active = 0;
      }
    } else if (name.local == "sheet") {
      const char* sheet_name = Attribute(attributes, {}, "name");
      const char* id = Attribute(attributes, kRelationships, "id");
      if (id == nullptr) id = Attribute(attributes, kStrictRelationships, "id");
      sheets.push_back({sheet_name ? sheet_name : "", id ? id : ""});
    }
  }
  void End(XmlName) override {}
  void Text(std::string_view) override {}

 private:
  bool view_seen_ = false;
};

class Relationships : public XmlHandler {
 public:
  std::unordered_map<std::string, std::string> targets;  // by id, as members of the archive
  std::string shared_strings;
  std::string styles;

  void Start(XmlName name, const XmlAttributes& attributes) override {
    if (!name.Is(kPackageRelationships, "Relationship")) return;
    const char* id = Attribute(attributes, {}, "Id");
    const char* type = Attribute(attributes, {}, "Type");
    const char* target = Attribute(attributes, {}, "Target");
    if (id == nullptr || type == nullptr || target == nullptr) return;
    std::string member = target[0] == '/' ? std::string(target + 1) : "xl/" + std::string(target);
    const std::string_view kind(type);
    if (kind.ends_with("/sharedStrings")) shared_strings = member;
    if (kind.ends_with("/styles")) styles = member;
    targets[id] = std::move(member);
  }
  void End(XmlName) override {}
  void Text(std::string_view) override {}
};

class Styles : public XmlHandler {
 public:
  std::vector<NumberFormat> formats;  // by the cell's style index

  void Start(XmlName name, const XmlAttributes& attributes) override {
    if (!IsMain(name.space)) return;
    if (name.local == "numFmt") {
      int id = 0;
      const char* id_text = Attribute(attributes, {}, "numFmtId");
      const char* code = Attribute(attributes, {}, "formatCode");
      if (id_text != nullptr && code != nullptr && ParseNumber(std::string_view(id_text), id)) {
        codes_[id] = FormatOfCode(code);
      }
    } else if (name.local == "cellXfs") {
      in_cell_xfs_ = true;
    } else if (name.local == "xf" && in_cell_xfs_) {
      int id = 0;
      const char* id_text = Attribute(attributes, {}, "numFmtId");
      if (id_text != nullptr) ParseNumber(std::string_view(id_text), id);
      const auto code = codes_.find(id);
      formats.push_back(code != codes_.end() ? code->second : BuiltInFormat(id));
    }
  }
  void End(XmlName name) override {
    if (IsMain(name.space) && name.local == "cellXfs") in_cell_xfs_ = false;
  }
  void Text(std::string_view) override {}

 private:
  std::unordered_map<int, NumberFormat> codes_;
  bool in_cell_xfs_ = false;
};

// The text of an <si> or <is>: its <t>, or the <t> of each of its runs, without the phonetic
// readings (<rPh>) Japanese Excel keeps beside them.
class RichText {
 public:
  void Start(std::string_view local) {
    if (local == "rPh") ++phonetic_;
    if (local == "t" && phonetic_ == 0) {
      in_t_ = true;
      t_.clear();
    }
  }
  void End(std::string_view local, std::string& out) {
    if (local == "rPh") --phonetic_;
    if (local == "t" && in_t_) {
      in_t_ = false;
      AppendUnescaped(out, t_);
    }
  }
  void Text(std::string_view text) {
    if (in_t_) t_.append(text);
  }

 private:
  int phonetic_ = 0;
  bool in_t_ = false;
  std::string t_;
};

class SharedStrings : public XmlHandler {
 public:
  std::string text;
  // Where each string starts in `text`; the archive's limit keeps it below 4 GiB, and a workbook of
  // a million strings keeps 4 MB less.
  std::vector<std::uint32_t> starts;

  void Start(XmlName name, const XmlAttributes&) override {
    if (!IsMain(name.space)) return;
    if (name.local == "si") {
      in_si_ = true;
      starts.push_back(static_cast<std::uint32_t>(text.size()));
    } else if (in_si_) {
      rich_.Start(name.local);
    }
  }
  void End(XmlName name) override {
    if (!IsMain(name.space)) return;
    if (name.local == "si") {
      in_si_ = false;
    } else if (in_si_) {
      rich_.End(name.local, text);
    }
  }
  void Text(std::string_view t) override {
    if (in_si_) rich_.Text(t);
  }
  std::optional<std::string_view> At(std::size_t index) const {
    if (index >= starts.size()) return std::nullopt;
    const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : text.size();
    return std::string_view(text).substr(starts[index], end - starts[index]);
  }

 private:
  bool in_si_ = false;
  RichText rich_;
};

// "C5" from column 3 and row 5.
std::string CellName(std::size_t column, std::int64_t row) {
  std::string letters;
  for (; column > 0; column = (column - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return letters + std::to_string(row);
}

// The column of a reference such as "C5", or 0 where it is none.
std::size_t ColumnOf(std::string_view reference) {
  std::size_t column = 0;
  std::size_t i = 0;
  for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
    column = column * 26 + static_cast<std::size_t>(reference[i] - 'A' + 1);
    if (column > kMostSheetColumns) return 0;
  }
  return i > 0 && i < reference.size() ? column : 0;
}

class Sheet : public XmlHandler {
 public:
  Sheet(SheetRows& rows, ReaderEnd& end, const std::string& name,
        const std::vector<NumberFormat>& formats, const SharedStrings& strings, bool date1904)
      : rows_(rows),
        end_(end),
        name_(name),
        formats_(formats),
        strings_(strings),
        date1904_(date1904) {}
  void set_stream(XmlStream& stream) { stream_ = &stream; }

  void Start(XmlName name, const XmlAttributes& attributes) override {
    if (!IsMain(name.space)) return;
    const std::string_view local = name.local;
    if (local == "c" && in_row_) {
      in_cell_ = true;
      type_ = Type::kNumber;
      style_ = 0;
      value_.clear();
      inline_.clear();
      std::size_t column = column_ + 1;
      for (const char** a = attributes.raw; *a != nullptr; a += 2) {
        const std::string_view attribute(*a);
        if (attribute == "r") {
          column = ColumnOf(a[1]);
        } else if (attribute == "s") {
          if (!ParseNumber(std::string_view(a[1]), style_)) style_ = 0;
        } else if (attribute == "t") {
          type_ = TypeOf(a[1]);
        }
      }
      if (column <= column_ || column > kMostSheetColumns) return Fail(Damaged());
      column_ = column;
    } else if (local == "v" && in_cell_) {
      in_v_ = true;
    } else if (local == "is" && in_cell_) {
      in_is_ = true;
    } else if (in_is_) {
      rich_.Start(local);
    } else if (local == "row") {
      std::int64_t number = row_ + 1;
      if (const char* r = Attribute(attributes, {}, "r")) {
        if (!ParseNumber(std::string_view(r), number)) return Fail(Damaged());
      }
      if (number <= row_) return Fail(Damaged());
      row_ = number;
      in_row_ = true;
      column_ = 0;
      rows_.BeginRow();
    }
  }

  void End(XmlName name) override {
    if (!IsMain(name.space)) return;
    const std::string_view local = name.local;
    if (local == "v") {
      in_v_ = false;
    } else if (local == "is") {
      in_is_ = false;
    } else if (in_is_) {
      rich_.End(local, inline_);
    } else if (local == "c" && in_cell_) {
      in_cell_ = false;
      EndCell();
    } else if (local == "row" && in_row_) {
      in_row_ = false;
      if (!rows_.EndRow(row_, 1, end_)) stream_->Stop();
    }
  }

  void Text(std::string_view text) override {
    if (in_v_) {
      value_.append(text);
    } else if (in_is_) {
      rich_.Text(text);
    }
  }

 private:
  enum class Type { kNumber, kShared, kString, kInline, kBoolean, kError, kDate };

  static Type TypeOf(std::string_view t) {
    if (t == "s") return Type::kShared;
    if (t == "str") return Type::kString;
    if (t == "inlineStr") return Type::kInline;
    if (t == "b") return Type::kBoolean;
    if (t == "e") return Type::kError;
    if (t == "d") return Type::kDate;
    return Type::kNumber;
  }

  void Fail(ReadFailure failure) {
    end_.failure = std::move(failure);
    stream_->Stop();
  }

  void Unlisted() {
    end_.unlisted = UnlistedFormat{Utf8ToUtf16(name_), CellName(column_, row_)};
    stream_->Stop();
  }

  void EndCell() {
    std::string& cell = rows_.Cell(column_);
    cell.clear();
    switch (type_) {
      case Type::kShared: {
        std::size_t index = 0;
        if (value_.empty()) return;
        const std::optional<std::string_view> text =
            ParseNumber(std::string_view(value_), index) ? strings_.At(index) : std::nullopt;
        if (!text) return Fail(Damaged());
        cell.assign(*text);
        break;
      }
      case Type::kString:
        AppendUnescaped(cell, value_);
        break;
      case Type::kInline:
        cell.swap(inline_);
        break;
      case Type::kBoolean:
        if (value_.empty()) return;
        cell = value_ == "0" ? "FALSE" : "TRUE";
        break;
      case Type::kError:
        cell = value_;
        break;
      case Type::kDate:
        // A date written as text (ISO 8601) rather than a serial: no program of the users' writes
        // it, so its shown text is left to a CSV export.
        if (value_.empty()) return;
        return Unlisted();
      case Type::kNumber: {
        if (value_.empty()) return;  // a cell with a style and nothing in it
        double number = 0;
        if (!ParseNumber(std::string_view(value_), number)) return Fail(Damaged());
        const NumberFormat format = style_ < formats_.size() ? formats_[style_] : NumberFormat{};
        std::optional<std::string> text = FormatNumber(number, format, date1904_);
        if (!text) return Unlisted();
        cell = std::move(*text);
        break;
      }
    }
    if (!cell.empty()) rows_.Keep(column_);
  }

  XmlStream* stream_ = nullptr;
  SheetRows& rows_;
  ReaderEnd& end_;
  const std::string& name_;
  const std::vector<NumberFormat>& formats_;
  const SharedStrings& strings_;
  bool date1904_;
  std::int64_t row_ = 0;
  std::size_t column_ = 0;
  bool in_row_ = false;
  bool in_cell_ = false;
  bool in_v_ = false;
  bool in_is_ = false;
  Type type_ = Type::kNumber;
  std::size_t style_ = 0;
  std::string value_;
  std::string inline_;
  RichText rich_;
};

// Reads a whole part into the handler.
std::optional<ReadFailure> ParsePart(ZipArchive& archive, const std::string& member,
                                     XmlHandler& handler) {
  XmlStream stream(handler);
  return stream.Parse(archive, member);
}

}  // namespace

ReaderEnd ReadXlsx(ZipArchive& archive, SheetRowSink& sink, std::size_t& columns) {
  ReaderEnd end;
  Workbook workbook;
  if ((end.failure = ParsePart(archive, "xl/workbook.xml", workbook))) return end;
  if (workbook.sheets.empty()) {
    end.failure = ReadFailure{u"ブックにシートがありません。"};
    return end;
  }
  Relationships relationships;
  if ((end.failure = ParsePart(archive, "xl/_rels/workbook.xml.rels", relationships))) return end;
  const Workbook::Sheet& sheet =
      workbook.sheets[workbook.active < workbook.sheets.size() ? workbook.active : 0];
  const auto target = relationships.targets.find(sheet.id);
  if (target == relationships.targets.end() || !archive.Has(target->second)) {
    end.failure = Damaged();
    return end;
  }
  Styles styles;
  if (!relationships.styles.empty() && archive.Has(relationships.styles)) {
    if ((end.failure = ParsePart(archive, relationships.styles, styles))) return end;
  }
  SharedStrings strings;
  if (!relationships.shared_strings.empty() && archive.Has(relationships.shared_strings)) {
    if ((end.failure = ParsePart(archive, relationships.shared_strings, strings))) return end;
  }
  SheetRows rows(sink);
  Sheet handler(rows, end, sheet.name, styles.formats, strings, workbook.date1904);
  XmlStream stream(handler);
  handler.set_stream(stream);
  if (std::optional<ReadFailure> failure = stream.Parse(archive, target->second)) {
    end.failure = std::move(failure);
  }
  columns = rows.columns();
  return end;
}

}  // namespace mogurappa::sheet
