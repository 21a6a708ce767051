// SPDX-License-Identifier: MIT

// A member of the archive read as XML by expat, as a stream of elements and text: nothing is kept
// but what the handler keeps, so a sheet of tens of megabytes costs no more than its rows. A
// document type declaration is refused outright, so no entity is ever declared or expanded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/zip_archive.h"

namespace mogurappa::sheet {

// An element's or attribute's name: its namespace (empty for none) and its local name.
struct XmlName {
  std::string_view space;
  std::string_view local;
  bool Is(std::string_view s, std::string_view l) const { return local == l && space == s; }
};

class XmlStream;

// An element's attributes as expat gives them: name, value, name, value, ..., nullptr. A name
// without a prefix is in no namespace.
struct XmlAttributes {
  const char** raw;
  const XmlStream& stream;
};

// The value of the attribute of that name, or nullptr.
const char* Attribute(const XmlAttributes& attributes, std::string_view space,
                      std::string_view local);

class XmlHandler {
 public:
  virtual void Start(XmlName name, const XmlAttributes& attributes) = 0;
  virtual void End(XmlName name) = 0;
  virtual void Text(std::string_view text) = 0;
  // Before each piece of the member is parsed, with the bytes the archive has unpacked so far,
  // that piece's included. False ends the reading there, without a failure.
  virtual bool Piece(std::uint64_t /*unpacked*/) { return true; }
  // Where the parse reaches the offset of the member that Parse was given as its mark.
  virtual void Mark() {}

 protected:
  ~XmlHandler() = default;
};

// Where a piece of the member starts in bytes given to Feed, and the archive's count with it.
struct PieceMark {
  std::size_t offset;
  std::uint64_t unpacked;
};

// An element open where a part is cut: its name as written and its namespace declarations, as
// attributes to write again.
struct OpenElement {
  std::string name;
  std::string declarations;
};

class XmlStream {
 public:
  explicit XmlStream(XmlHandler& handler);
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Reads the member to its end or until Stop; the handler's Mark is called where the member's
  // bytes reach `mark`.
  std::optional<ReadFailure> Parse(ZipArchive& archive, const std::string& member,
                                   std::optional<std::uint64_t> mark = std::nullopt);

  // Bytes in memory instead: Begin, Feed any number of times (the last one `last`), Finish.
  // `open`, where given, keeps the elements open after each Feed, and the encoding the XML
  // declaration names.
  void Begin(std::vector<OpenElement>* open = nullptr);
  // The handler's Piece is called at each mark. Elements fed while `hidden` reach the handler's
  // namespaces but not the handler: they stand for elements read elsewhere. False once broken or
  // stopped.
  bool Feed(std::string_view bytes, std::span<const PieceMark> marks, bool last,
            bool hidden = false);
  std::optional<ReadFailure> Finish();
  // Whether the bytes fed were whole XML (as far as fed) that the handler let through to the end.
  bool clean() const { return !broken_ && !stopped_; }
  // What the XML declaration said of the encoding, with Begin(open): empty where it said nothing.
  const std::string& declared_encoding() const { return encoding_; }

  // From within the handler: the reading ends, with the failure given or without one.
  void Stop(std::optional<ReadFailure> failure = std::nullopt);
  // The namespace of a prefixed name ("table:name") where it stands, and its local name.
  XmlName Resolve(std::string_view name) const;

 private:
  // Namespaces are resolved here rather than by expat, whose own resolution writes every name
  // out again with its whole namespace: the sheets of a large workbook took a third longer.
  struct Binding {
    std::string prefix;
    std::string space;
    int depth;
  };
  struct Parser;

  static void OnStart(void* self, const char* name, const char** attributes);
  static void OnEnd(void* self, const char* name);
  static void OnText(void* self, const char* text, int size);
  static void OnDoctype(void* self, const char*, const char*, const char*, int);
  static void OnEntity(void* self, const char*, int, const char*, int, const char*, const char*,
                       const char*, const char*);
  static void OnDeclaration(void* self, const char*, const char* encoding, int);
  bool FeedBytes(std::string_view bytes, bool last);

  XmlHandler& handler_;
  std::vector<Binding> bindings_;
  int depth_ = 0;
  std::unique_ptr<Parser> parser_;
  std::vector<OpenElement>* open_ = nullptr;
  std::string encoding_;
  bool hidden_ = false;
  bool stopped_ = false;
  bool broken_ = false;
  std::optional<ReadFailure> failure_;
};

}  // namespace mogurappa::sheet
