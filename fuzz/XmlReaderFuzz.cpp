// The XML object reader on any bytes: a record of the test hierarchy (every
// kind of member: lists, dictionaries, derived classes, enumerations,
// numbers, dates) or a clean error, never a crash or a leak. What was read
// must write and read back. And what the strict parse accepts, pugixml
// parses to the same tree: a text where the two differ is a rule the strict
// parse misses, or a tree that is not the one the reader expects.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "platform/core/XmlObjectSerializer.h"
#include "platform/core/XmlWellFormed.h"
#include "platform/core/tests/TestRecords.h"

namespace {

// The options under which pugixml builds the tree the reader expects.
constexpr unsigned kReaderParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

bool SameText(std::string_view ours, const char* theirs) { return ours == std::string_view(theirs); }

bool SameTree(const platform::XmlNode& ours, const pugi::xml_node& theirs) {
  if (ours.IsText()) return (theirs.type() == pugi::node_pcdata || theirs.type() == pugi::node_cdata) &&
                            SameText(ours.value, theirs.value());
  if (theirs.type() != pugi::node_element || !SameText(ours.name, theirs.name()) ||
      !SameText(ours.value, theirs.value()))
    return false;
  pugi::xml_attribute b = theirs.first_attribute();
  for (const platform::XmlAttribute* a = ours.firstAttribute; a; a = a->next, b = b.next_attribute())
    if (!b || !SameText(a->name, b.name()) || !SameText(a->value, b.value())) return false;
  if (b) return false;
  pugi::xml_node d = theirs.first_child();
  for (const platform::XmlNode* c = ours.firstChild; c; c = c->nextSibling, d = d.next_sibling())
    if (!d || !SameTree(*c, d)) return false;
  return !d;
}

void CompareWithPugixml(std::string_view bytes) {
  std::string storage;
  std::string_view text;
  try {
    text = platform::XmlBytesToUtf8(bytes, true, storage);
  } catch (const platform::XmlDocumentException&) {
    return;
  }
  platform::XmlTree tree;
  platform::XmlFault fault;
  if (!platform::ParseXmlTree(text, false, tree, fault)) return;
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), kReaderParseFlags, pugi::encoding_utf8)) std::abort();
  if (!SameTree(*tree.Root(), doc.document_element())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::TypeRegistry& reg = testrec::Registry();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CompareWithPugixml(bytes);
  testrec::Ptr<testrec::Item> item;
  try {
    item = platform::XmlObjectSerializer::ReadBytes<testrec::Ptr<testrec::Item>>(reg, bytes);
  } catch (const platform::XmlDocumentException&) {
    return 0;
  }
  std::string again = platform::XmlObjectSerializer::Write(reg, item);
  platform::XmlObjectSerializer::ReadText<testrec::Ptr<testrec::Item>>(reg, again);
  return 0;
}
