#include "baselib/SaveGameTool.h"

#include <fstream>
#include <iterator>

#include "baselib/SaveGame.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/Text.h"
#include "platform/core/XmlObjectSerializer.h"

namespace baselib {

namespace {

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

std::string ReadFile(const std::string& path) {
  std::string text;
  if (platform::ReadWholeFile(path, text)) throw FileError{path + ": cannot be read"};
  return text;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw FileError{path + ": cannot be written"};
}

// The XML text of a save file, decoded as the game decodes it.
std::string XmlTextOf(const std::string& path) {
  std::string text = ReadFile(path);
  if (!path.ends_with(".kxg")) return text;
  try {
    return UniqueIDManager::DecompressString(text);
  } catch (const platform::Exception& e) {
    throw FileError{path + ": " + e.MessageText()};
  }
}

// The first error of the text read as a save game, with its position.
void CheckText(const std::string& path, const std::string& text) {
  try {
    UniqueIDManager::ReadDataFromString<UniqueIDManager::GSMData>(text);
  } catch (const platform::XmlDocumentException& e) {
    std::string cause = e.InnerException() ? e.InnerException()->MessageText() : e.MessageText();
    throw FileError{platform::Concat(path, ":", std::to_string(e.Line()), ":", std::to_string(e.Column()), ": ",
                                     cause)};
  } catch (const platform::Exception& e) {
    throw FileError{path + ": " + e.MessageText()};
  }
}

}  // namespace

int RunSaveGameTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err);
  const std::string& command = args[0];
  const bool single = command == "show" || command == "check";
  const bool convert = command == "pack" || command == "unpack";
  if (!(single && args.size() == 2) && !(convert && args.size() == 3)) return Usage(err);
  if (command == "pack" && !(args[1].ends_with(".ksg") && args[2].ends_with(".kxg"))) return Usage(err);
  if (command == "unpack" && !(args[1].ends_with(".kxg") && args[2].ends_with(".ksg"))) return Usage(err);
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
