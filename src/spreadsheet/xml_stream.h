// SPDX-License-Identifier: MIT

// A member of the archive read as XML by expat, as a stream of elements and text: nothing is kept
// but what the handler keeps, so a sheet of tens of megabytes costs no more than its rows. A
// document type declaration is refused outright, so no entity is ever declared or expanded.
#pragma once

#include <cstdint>
#include <optional>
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

 protected:
  ~XmlHandler() = default;
};

class XmlStream {
 public:
  explicit XmlStream(XmlHandler& handler) : handler_(handler) {}
  // Reads the member to its end or until Stop.
  std::optional<ReadFailure> Parse(ZipArchive& archive, const std::string& member);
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

  static void OnStart(void* self, const char* name, const char** attributes);
  static void OnEnd(void* self, const char* name);
  static void OnText(void* self, const char* text, int size);
  static void OnDoctype(void* self, const char*, const char*, const char*, int);
  static void OnEntity(void* self, const char*, int, const char*, int, const char*, const char*,
                       const char*, const char*);

  XmlHandler& handler_;
  std::vector<Binding> bindings_;
  int depth_ = 0;
  void* parser_ = nullptr;
  bool stopped_ = false;
  std::optional<ReadFailure> failure_;
};

}  // namespace mogurappa::sheet
