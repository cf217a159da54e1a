#pragma once

// Records to XML text and files and back, image entries of case archives and
// whole-stream reading.

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "casedata/base/IArchiveReader.h"
#include "casedata/base/Record.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/XmlObjectSerializer.h"

// The value a document of declared type T holds: Ptr<T> for a record class
// (null when the root carries xsi:nil), T itself for a list or other value.
template <class T>
using DocValue = std::conditional_t<std::is_base_of_v<platform::Reflectable, T>, Ptr<T>, T>;

// A reader of characters (UTF-8) that the caller hands over; closed after a
// read, also a failed one.
class TextReader {
public:
  explicit TextReader(std::unique_ptr<std::istream> stream) : m_stream(std::move(stream)) {}
  // The remaining characters; empty once closed.
  std::string ReadToEnd();
  void Close() { m_stream.reset(); }
  bool IsClosed() const { return !m_stream; }

private:
  std::unique_ptr<std::istream> m_stream;
};

// Records to XML text and files and back, image entries of case archives,
// whole-stream reading. T is the document's declared type (it names the root
// element). The reads use the program's type registry, to which the library
// that defines T must have added its types. Reads fail with
// platform::XmlDocumentException (position and cause); writes with
// platform::InvalidOperationException whose inner error is the cause.
class SerializationHelper {
public:
  // The path separators GetCleanImageName looks for, in this order.
  static constexpr char kPathSeparators[2] = {'\\', '/'};

  // One document from a byte stream; the encoding comes from the byte-order
  // mark or the declaration (UTF-8 when neither names one). The stream is
  // left open.
  template <class T>
  static DocValue<T> ReadDataFromStream(std::istream& stream) {
    DocValue<T> out{};
    ReadBytes(Types().TypeOf<DocValue<T>>(), ReadFully(stream), &out);
    return out;
  }
  // One document from a text reader, which is closed afterwards, also when
  // the read fails.
  template <class T>
  static DocValue<T> ReadDataFromStream(TextReader& reader) {
    std::string text;
    try {
      text = reader.ReadToEnd();
    } catch (...) {
      reader.Close();
      throw;
    }
    reader.Close();
    return ReadDataFromString<T>(text);
  }
  // One document from the characters of a text; an encoding named in its
  // declaration plays no part. A null text fails with ArgumentNullException.
  template <class T>
  static DocValue<T> ReadDataFromString(const Str& text) {
    DocValue<T> out{};
    ReadText(Types().TypeOf<DocValue<T>>(), text, &out);
    return out;
  }
  // One document from a file, read as text (UTF-8 unless a byte-order mark
  // says otherwise). A missing or unreadable file fails with IOException.
  template <class T>
  static DocValue<T> ReadDataFromXML(const std::string& path) {
    DocValue<T> out{};
    ReadFile(Types().TypeOf<DocValue<T>>(), path, &out);
    return out;
  }
  // The text (null counts as empty) as UTF-8 bytes without mark, read as a
  // byte stream.
  template <class T>
  static DocValue<T> ReadUTF8DataFromXMLString(const Str& text) {
    DocValue<T> out{};
    ReadBytes(Types().TypeOf<DocValue<T>>(), platform::TextOf(text), &out);
    return out;
  }
  // One document as text: the declaration names UTF-16 (the target is
  // text); indent puts each element on its own line, two blanks per level.
  template <class T>
  static std::string WriteDataToString(const DocValue<T>& record, bool indent) {
    return platform::XmlObjectSerializer::Write(Types(), Types().TypeOf<DocValue<T>>(), &record,
                                                {indent, "utf-16"});
  }
  // Writes one document as UTF-8 without mark (declaration naming UTF-8,
  // indented) to the file. The document is made in memory first and the
  // file is replaced only when it is complete: a failed write leaves the
  // file as it was.
  template <class T>
  static void WriteDataToXML(const DocValue<T>& record, const std::string& path) {
    std::string text =
        platform::XmlObjectSerializer::Write(Types(), Types().TypeOf<DocValue<T>>(), &record, {true, "utf-8"});
    ReplaceFile(path, text);
  }

  // The text as UTF-8 and decoded again: the same text, with invalid UTF-8
  // sequences replaced by U+FFFD. Null fails with ArgumentNullException.
  static Str Utf16ToUtf8(const Str& text);
  // The part after the last '\' or '/'; the whole path when it has neither.
  static std::string GetCleanImageName(std::string_view path);
  // The bytes of the image entry "Images/" + id, else "Images/" + id +
  // ".raw" (names cleaned by the archive's rules); neither fails with
  // KovantException "Could not find image <name> in the zip<archive name>".
  static platform::ByteArray LoadTexture(IArchiveReader& zip, std::string_view id);
  // Every byte to the end of the stream, read in blocks of 16384 bytes.
  static platform::ByteArray ReadFully(std::istream& stream);

  // The registry the reads and writes use (the program's, with the record
  // base's types added).
  static const platform::TypeRegistry& Types();

private:
  static void ReadBytes(const platform::TypeInfo& t, const platform::ByteArray& bytes, void* out);
  static void ReadBytes(const platform::TypeInfo& t, std::string_view bytes, void* out);
  static void ReadText(const platform::TypeInfo& t, const Str& text, void* out);
  static void ReadFile(const platform::TypeInfo& t, const std::string& path, void* out);
  static void ReplaceFile(const std::string& path, const std::string& text);
};
