#include "baselib/SaveGameTool.h"

#include <optional>
#include <string_view>

#include "baselib/SaveGame.h"
#include "platform/core/AuthorError.h"
#include "platform/core/Base64.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/FileReplace.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/XmlObjectSerializer.h"

namespace baselib {

namespace {

constexpr std::string_view kXmlSave = ".ksg";
constexpr std::string_view kPackedSave = ".kxg";

int Usage(std::ostream& err) {
  err << "usage: kovant-save show FILE\n"
         "       kovant-save check FILE\n"
         "       kovant-save pack FILE.ksg OUT.kxg\n"
         "       kovant-save unpack FILE.kxg OUT.ksg\n";
  return 2;
}

// A failure of one file, reported as one line.
struct FileError {
  std::string text;
};

// The one line of a file's fault, in the authors' form: the file named from
// the content folder when it lies inside it, the position where there is one.
FileError FaultOf(std::string_view path, std::string_view cause, int line = 0, int column = 0) {
  return FileError{platform::FormatAuthorError(platform::Paths::ContentRelative(path), line, column, cause)};
}

// What the bytes of a file look like, before they are read as a save.
enum class Form {
  Xml,     // XML text (after an optional byte-order mark and blanks)
  Packed,  // one strict Base64 text, the packed form
  Zip,     // a zip archive, such as a case archive
  Other,
};

Form FormOf(std::string_view bytes) {
  if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06")) return Form::Zip;
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '<') return Form::Xml;
  if (!bytes.empty() && platform::Base64DecodeStrict(bytes)) return Form::Packed;
  return Form::Other;
}

// Refuses a file that is no save game of the form its name gives (".ksg"
// XML text, ".kxg" the packed form), before it is read as one: the XML
// reader's complaint about a zip archive or a packed text would not say
// what is wrong. A ".kxg" that is neither XML nor a zip archive is left to
// the unpacking, whose message says how its text is broken.
void RequireSaveGame(const std::string& path, std::string_view bytes) {
  const Form form = FormOf(bytes);
  if (form == Form::Zip)
    throw FaultOf(path, "not a save game (a zip archive; kovant-data check reads case archives)");
  if (path.ends_with(kXmlSave)) {
    if (form == Form::Packed)
      throw FaultOf(path, "not an XML save game (the packed form; a packed save game ends in .kxg)");
    if (form == Form::Other) throw FaultOf(path, "not a save game (no XML text)");
  } else if (path.ends_with(kPackedSave)) {
    if (form == Form::Xml)
      throw FaultOf(path, "not a packed save game (XML text; an XML save game ends in .ksg)");
  } else {
    throw FaultOf(path, "not a save game (a save game ends in .ksg or .kxg)");
  }
}

std::string ReadFile(const std::string& path) {
  std::string text;
  if (platform::ReadWholeFile(path, text)) throw FaultOf(path, "cannot be read");
  return text;
}

// The new text goes beside the file under a temporary name and is renamed
// into place, so a write that fails midway leaves a previous file as it was.
void WriteFile(const std::string& path, const std::string& text) {
  if (const auto failure = platform::ReplaceFile(path, text, platform::MissingFolders::Fail))
    throw FaultOf(path, "cannot be written (" + failure->reason + ")");
}

// The XML text of a save file, decoded as the game decodes it.
std::string XmlTextOf(const std::string& path) {
  std::string text = ReadFile(path);
  RequireSaveGame(path, text);
  if (!path.ends_with(kPackedSave)) return text;
  try {
    return UniqueIDManager::DecompressString(text);
  } catch (const platform::Exception& e) {
    throw FaultOf(path, e.MessageText());
  }
}

// The first error of the text read as a save game, with its position.
void CheckText(const std::string& path, const std::string& text) {
  try {
    UniqueIDManager::ReadDataFromString<UniqueIDManager::GSMData>(text);
  } catch (const platform::XmlDocumentException& e) {
    std::string cause = e.InnerException() ? e.InnerException()->MessageText() : e.MessageText();
    throw FaultOf(path, cause, e.Line(), e.Column());
  } catch (const platform::Exception& e) {
    throw FaultOf(path, e.MessageText());
  }
}

// The argument of a conversion that does not end as the command needs:
// named in one line (the call has the right shape, so no usage).
std::optional<std::string> WrongEnd(const std::string& command, const std::string& in, const std::string& out) {
  const bool pack = command == "pack";
  const std::string_view from = pack ? kXmlSave : kPackedSave;
  const std::string_view to = pack ? kPackedSave : kXmlSave;
  if (!in.ends_with(from)) return FaultOf(in, platform::Concat("the input of ", command, " must end in ", from)).text;
  if (!out.ends_with(to)) return FaultOf(out, platform::Concat("the output of ", command, " must end in ", to)).text;
  return std::nullopt;
}

}  // namespace

int RunSaveGameTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err);
  const std::string& command = args[0];
  const bool single = command == "show" || command == "check";
  const bool convert = command == "pack" || command == "unpack";
  if (!(single && args.size() == 2) && !(convert && args.size() == 3)) return Usage(err);
  if (convert) {
    if (const auto wrong = WrongEnd(command, args[1], args[2])) {
      err << *wrong << '\n';
      return 2;
    }
  }
  try {
    const std::string text = XmlTextOf(args[1]);
    if (command == "show") {
      out << text;
    } else if (command == "check") {
      CheckText(args[1], text);
    } else {
      // A converted file must still read as a save game.
      CheckText(args[1], text);
      WriteFile(args[2], command == "pack" ? UniqueIDManager::CompressString(text) : text);
    }
    return 0;
  } catch (const FileError& e) {
    err << e.text << '\n';
    return 1;
  }
}

}  // namespace baselib
