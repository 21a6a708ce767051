// SPDX-License-Identifier: MIT
#include "spreadsheet/xml_stream.h"

#include <expat.h>

#include <climits>
#include <cstring>
#include <new>

namespace mogurappa::sheet {
namespace {

ReadFailure NotXml() { return {u"ファイルが壊れています（中の XML が正しくありません）。"}; }

}  // namespace

XmlName XmlStream::Resolve(std::string_view name) const {
  const std::size_t colon = name.find(':');
  const std::string_view prefix =
      colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b) {
    if (b->prefix == prefix) return {b->space, local};
  }
  return {{}, local};
}

const char* Attribute(const XmlAttributes& attributes, std::string_view space,
                      std::string_view local) {
  for (const char** a = attributes.raw; *a != nullptr; a += 2) {
    const std::string_view name(*a);
    if (!name.ends_with(local)) continue;
    if (name.size() == local.size()) {
      if (space.empty()) return a[1];
      continue;
    }
    if (name[name.size() - local.size() - 1] != ':') continue;
    if (attributes.stream.Resolve(name).space == space) return a[1];
  }
  return nullptr;
}

void XmlStream::OnStart(void* self, const char* name, const char** attributes) {
  auto* stream = static_cast<XmlStream*>(self);
  if (stream->stopped_) return;
  const int depth = ++stream->depth_;
  for (const char** a = attributes; *a != nullptr; a += 2) {
    const std::string_view attribute(*a);
    if (!attribute.starts_with("xmlns")) continue;
    if (attribute.size() == 5) {
      stream->bindings_.push_back({std::string(), a[1], depth});
    } else if (attribute[5] == ':') {
      stream->bindings_.push_back({std::string(attribute.substr(6)), a[1], depth});
    }
  }
  stream->handler_.Start(stream->Resolve(name), XmlAttributes{attributes, *stream});
}

void XmlStream::OnEnd(void* self, const char* name) {
  auto* stream = static_cast<XmlStream*>(self);
  if (stream->stopped_) return;
  stream->handler_.End(stream->Resolve(name));
  while (!stream->bindings_.empty() && stream->bindings_.back().depth == stream->depth_) {
    stream->bindings_.pop_back();
  }
  --stream->depth_;
}

void XmlStream::OnText(void* self, const char* text, int size) {
  auto* stream = static_cast<XmlStream*>(self);
  if (!stream->stopped_)
    stream->handler_.Text(std::string_view(text, static_cast<std::size_t>(size)));
}

void XmlStream::OnDoctype(void* self, const char*, const char*, const char*, int) {
  static_cast<XmlStream*>(self)->Stop(
      ReadFailure{u"中の XML に文書型定義（DOCTYPE）があるので、安全のため読みません。"});
}

void XmlStream::OnEntity(void* self, const char*, int, const char*, int, const char*, const char*,
                         const char*, const char*) {
  static_cast<XmlStream*>(self)->Stop(
      ReadFailure{u"中の XML に実体宣言があるので、安全のため読みません。"});
}

void XmlStream::Stop(std::optional<ReadFailure> failure) {
  if (stopped_) return;
  stopped_ = true;
  failure_ = std::move(failure);
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

std::optional<ReadFailure> XmlStream::Parse(ZipArchive& archive, const std::string& member) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) throw std::bad_alloc();
  // A handler may throw (out of memory) through expat's frames; the parser goes all the same.
  struct Free {
    XML_Parser parser;
    ~Free() { XML_ParserFree(parser); }
  } free_parser{parser};
  parser_ = parser;
  stopped_ = false;
  bindings_.clear();
  depth_ = 0;
  failure_.reset();
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
  XML_SetEntityDeclHandler(parser, OnEntity);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  bool broken = false;
  std::optional<ReadFailure> read = archive.Read(member, [&](std::string_view bytes) {
    if (!handler_.Piece(archive.unpacked())) {
      stopped_ = true;
      return false;
    }
    while (!bytes.empty()) {
      const std::size_t size = bytes.size() > INT_MAX ? INT_MAX : bytes.size();
      if (XML_Parse(parser, bytes.data(), static_cast<int>(size), XML_FALSE) != XML_STATUS_OK) {
        if (!stopped_) broken = true;
        return false;
      }
      bytes.remove_prefix(size);
    }
    return true;
  });
  if (!read && !broken && !stopped_ && XML_Parse(parser, "", 0, XML_TRUE) != XML_STATUS_OK &&
      !stopped_) {
    broken = true;
  }
  parser_ = nullptr;
  if (read) return read;
  if (failure_) return failure_;
  if (broken) return NotXml();
  return std::nullopt;
}

}  // namespace mogurappa::sheet
