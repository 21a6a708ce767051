// SPDX-License-Identifier: MIT
#include "spreadsheet/xml_stream.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace mogurappa::sheet {
namespace {

// Feeds XML to expat and passes elements and text to the handler, resolving namespace prefixes
// from a stack of bindings. Bytes come from an archive member through Parse, or from memory
// through Begin, Feed and Finish; both ways end in FeedBytes. The expat callbacks receive the
// stream as user data and share its depth, bindings and flags. stopped_ marks a reading ended on
// purpose and broken_ one that expat rejected, and Finish turns them into the result.
constexpr std::size_t kSlice = 64 * 1024;

ReadFailure NotXml() { return {u"ファイルが壊れています（中の XML が正しくありません）。"}; }

// An attribute's value written so that expat reads back exactly the value it gave.
void AppendEscaped(std::string& out, std::string_view value) {
  // Tab, line feed and carriage return become character references because a parser normalises
  // literal ones in an attribute value to spaces.
  for (const char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out.push_back(c);
    }
  }
}

}  // namespace

struct XmlStream::Parser {
  XML_Parser parser = nullptr;
  ~Parser() { XML_ParserFree(parser); }
};

XmlStream::XmlStream(XmlHandler& handler) : handler_(handler) {}
XmlStream::~XmlStream() = default;

// Searches from the innermost binding outwards, so a redeclared prefix hides the outer one.
// "table:name" splits into "table" and "name"; a name without a colon looks for the default
// namespace, stored under an empty prefix. An unbound prefix gives an empty namespace. The views
// returned point into the bindings and the name given, so copy them to keep them past the
// callback.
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
    // The cheap comparison of endings comes first, so that only likely names are resolved. For
    // "name", "table:name" passes, as the character before the ending is a colon, while "rename"
    // does not.
    if (!name.ends_with(local)) continue;
    if (name.size() == local.size()) {
      // The default namespace does not apply to attributes, so a name without a prefix matches
      // only an empty `space`.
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
  // expat may still make a few callbacks after it is told to stop; they must not reach the
  // handler.
  if (stream->stopped_) return;
  const int depth = ++stream->depth_;
  OpenElement* open = nullptr;
  if (stream->open_ != nullptr) {
    stream->open_->push_back({name, {}});
    open = &stream->open_->back();
  }
  // Declarations are bound before the element's name is resolved, because they apply to the
  // element that carries them.
  for (const char** a = attributes; *a != nullptr; a += 2) {
    const std::string_view attribute(*a);
    if (!attribute.starts_with("xmlns")) continue;
    // Five is the length of "xmlns", the default namespace; "xmlns:table" binds "table", from
    // index 6.
    if (attribute.size() == 5) {
      stream->bindings_.push_back({std::string(), a[1], depth});
    } else if (attribute[5] == ':') {
      stream->bindings_.push_back({std::string(attribute.substr(6)), a[1], depth});
    } else {
      continue;
    }
    if (open != nullptr) {
      open->declarations += ' ';
      open->declarations += attribute;
      open->declarations += "=\"";
      AppendEscaped(open->declarations, a[1]);
      open->declarations += '"';
    }
  }
  if (!stream->hidden_) {
    stream->handler_.Start(stream->Resolve(name), XmlAttributes{attributes, *stream});
  }
}

void XmlStream::OnEnd(void* self, const char* name) {
  auto* stream = static_cast<XmlStream*>(self);
  if (stream->stopped_) return;
  // Resolved before the bindings are popped, as the element may have declared its own prefix.
  if (!stream->hidden_) stream->handler_.End(stream->Resolve(name));
  // Only bindings made at this depth go, so depth_ must not be decremented until afterwards.
  while (!stream->bindings_.empty() && stream->bindings_.back().depth == stream->depth_) {
    stream->bindings_.pop_back();
  }
  if (stream->open_ != nullptr && !stream->open_->empty()) stream->open_->pop_back();
  --stream->depth_;
}

// expat may split one run of text over several calls, and the view is valid only during the call.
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

void XmlStream::OnDeclaration(void* self, const char*, const char* encoding, int) {
  if (encoding != nullptr) static_cast<XmlStream*>(self)->encoding_ = encoding;
}

void XmlStream::Stop(std::optional<ReadFailure> failure) {
  // The first call wins: a later one cannot replace the reason already given.
  if (stopped_) return;
  stopped_ = true;
  failure_ = std::move(failure);
  if (parser_) XML_StopParser(parser_->parser, XML_FALSE);
}

// Resets all state of an earlier reading, so one stream can read several documents in turn.
void XmlStream::Begin(std::vector<OpenElement>* open) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) throw std::bad_alloc();
  // A handler may throw (out of memory) through expat's frames; the parser goes all the same.
  parser_ = std::make_unique<Parser>();
  parser_->parser = parser;
  stopped_ = false;
  broken_ = false;
  hidden_ = false;
  bindings_.clear();
  depth_ = 0;
  failure_.reset();
  encoding_.clear();
  open_ = open;
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
  XML_SetEntityDeclHandler(parser, OnEntity);
  if (open != nullptr) XML_SetXmlDeclHandler(parser, OnDeclaration);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

bool XmlStream::FeedBytes(std::string_view bytes, bool last) {
  // Runs at least once, so that an empty last chunk still tells expat that the document has ended.
  do {
    if (stopped_ || broken_) return false;
    // Expat copies what it is given into a buffer of its own: in slices, that buffer stays small
    // however large the chunk in memory is.
    const std::size_t size = std::min<std::size_t>(bytes.size(), kSlice);
    // With `last`, 150 KiB goes in as slices of 64, 64 and 22 KiB, and only the third is final.
    const bool final = last && size == bytes.size();
    if (XML_Parse(parser_->parser, bytes.data(), static_cast<int>(size), final) != XML_STATUS_OK) {
      // XML_Parse also reports an error after Stop, which does not mean the XML is bad.
      if (!stopped_) broken_ = true;
      return false;
    }
    bytes.remove_prefix(size);
  } while (!bytes.empty());
  return !stopped_;
}

bool XmlStream::Feed(std::string_view bytes, std::span<const PieceMark> marks, bool last,
                     bool hidden) {
  hidden_ = hidden;
  std::size_t at = 0;
  // Marks must be in ascending order. With marks at 0 and 100 in 250 bytes, the calls are Piece,
  // bytes 0 to 99, Piece, bytes 100 to 249.
  for (const PieceMark& mark : marks) {
    if (mark.offset > at && !FeedBytes(bytes.substr(at, mark.offset - at), false)) return false;
    at = mark.offset;
    if (stopped_ || broken_) return false;
    if (!handler_.Piece(mark.unpacked)) {
      // expat is not running here, so the flag alone ends the reading; with no failure set, Finish
      // returns none.
      stopped_ = true;
      return false;
    }
  }
  const bool fed = FeedBytes(bytes.substr(at), last);
  hidden_ = false;
  return fed;
}

std::optional<ReadFailure> XmlStream::Finish() {
  parser_.reset();
  open_ = nullptr;
  if (failure_) return failure_;
  if (broken_) return NotXml();
  return std::nullopt;
}

std::optional<ReadFailure> XmlStream::Parse(ZipArchive& archive, const std::string& member,
                                            std::optional<std::uint64_t> mark) {
  Begin();
  // The member's bytes handed over before the current piece.
  std::uint64_t offset = 0;
  if (mark && *mark == 0) {
    handler_.Mark();
    mark.reset();
  }
  std::optional<ReadFailure> read = archive.Read(member, [&](std::string_view bytes) {
    // A mark where a piece starts comes before that piece, as a cut there does.
    if (mark && *mark == offset) {
      handler_.Mark();
      mark.reset();
    }
    if (!handler_.Piece(archive.unpacked())) {
      stopped_ = true;
      return false;
    }
    // A mark strictly inside the piece splits it: with offset 262144 and mark 300000, 37856 bytes
    // are fed before Mark and the rest after it. A mark at the piece's end waits for the next
    // piece.
    if (mark && *mark < offset + bytes.size()) {
      const auto before = static_cast<std::size_t>(*mark - offset);
      if (!FeedBytes(bytes.substr(0, before), false)) return false;
      handler_.Mark();
      mark.reset();
      offset += before;
      bytes.remove_prefix(before);
    }
    offset += bytes.size();
    return FeedBytes(bytes, false);
  });
  // A mark at the member's very end has no following piece to trigger it.
  if (!read && !stopped_ && !broken_ && mark && *mark == offset) handler_.Mark();
  // Read does not say which piece is the last, so an empty final call lets expat report elements
  // left open.
  if (!read && !stopped_ && !broken_) FeedBytes({}, true);
  if (read) {
    parser_.reset();
    return read;
  }
  return Finish();
}

}  // namespace mogurappa::sheet
