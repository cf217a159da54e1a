// The save game: the save request and routine, the save file in its two
// forms, the list of stored saves, and the load routine with its passes.
#include "baselib/SaveGame.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <typeindex>
#include <unordered_set>

#include "baselib/AutoSaver.h"
#include "baselib/BaseLibTypes.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "platform/core/Base64.h"
#include "platform/core/FileRead.h"
#include "platform/core/FileReplace.h"
#include "platform/core/Gzip.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"
#include "platform/core/WallClock.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Transform.h"
#include "platform/engine/YieldInstruction.h"
#include "platform/nav/NavMeshAgent.h"

namespace engine = platform::engine;
namespace fs = std::filesystem;
using platform::Concat;
using platform::num::FormatInt;

namespace {

// Marks the ids of objects made at run time. SaveHierarchy treats them more strictly: such an
// object is either a root or sits directly under an object with a UniqueID.
constexpr std::string_view kRuntimePrefix = "RuntimeID_";

// typeid on the reference gives the class of the object itself, so a derived component is logged
// under its own class and not as UniqueID.
std::string ClassOf(const UniqueID& u) { return baselib::ShortClassName(typeid(u)); }

// Only classes the type registry describes can have members marked Save.
bool Registered(const UniqueID& u) {
  return platform::TypeRegistry::Global().FindClass(std::type_index(typeid(u))) != nullptr;
}

void RegisterSaveGameTypes(platform::TypeModule& m) {
  using Entry = UniqueIDManager::RuntimeObjectEntry;
  using Info = UniqueIDManager::ObjectInfo;
  using Root = UniqueIDManager::GSMData;
  m.Class<Entry>("RuntimeObjectEntry")
      .Namespace(baselib::kBaseNamespace)
      .Field("Path", &Entry::Path)
      .Field("ID", &Entry::ID);
  m.Class<Info>("ObjectInfo")
      .Namespace(baselib::kBaseNamespace)
      .Field("counter", &Info::counter)
      .Field("ID", &Info::ID)
      .Field("data", &Info::data);
  m.Class<Root>("GSMData")
      .Namespace(baselib::kBaseNamespace)
      .Field("ID_Counter", &Root::ID_Counter)
      .Field("Path", &Root::Path)
      .Field("Slot", &Root::Slot)
      .Field("runtimeObjects", &Root::runtimeObjects)
      .Field("saveGameData", &Root::saveGameData)
      .Field("AvailableCases", &Root::AvailableCases)
      .Field("ActiveCases", &Root::ActiveCases)
      .Field("ObjectsToSave", &Root::ObjectsToSave);
}

// A text an XML document can hold: UTF-8 without control characters other
// than tab, line feed and carriage return, and without U+FFFE and U+FFFF.
bool XmlCanHold(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Most saved text is ASCII, which needs no decoding.
    if (const auto byte = static_cast<unsigned char>(s[pos]); byte < 0x80) {
      // Bytes below 0x80 stand for themselves in UTF-8 and never occur inside a longer sequence,
      // so they can be judged without the decoder.
      if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
      ++pos;
      continue;
    }
    const std::size_t at = pos;
    const char32_t c = platform::DecodeUtf8(s, pos);
    // A decoder that did not move on would loop here forever, so a standstill counts as bad text.
    if (pos == at) return false;
    // The decoder's replacement character can mean malformed input or a real U+FFFD in the text.
    // Only the real one is spelled EF BF BD, so comparing the bytes accepts it and rejects, for
    // example, a lone FF that decodes to the same value.
    if (c == 0xFFFD && !(s.substr(at, 3) == "\xEF\xBF\xBD")) return false;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
  }
  return true;
}

void RequireXmlText(std::string_view s, std::string_view where) {
  if (!XmlCanHold(s))
    throw platform::InvalidOperationException(
        Concat("The save game cannot hold the text of ", where, ": it has a character that XML cannot hold"));
}

// An exact match for std::string, so that such a call need not choose between the view and the Str
// overload.
void RequireXmlText(const std::string& s, std::string_view where) { RequireXmlText(std::string_view(s), where); }

// An absent text passes, since there is nothing to write that could be invalid.
void RequireXmlText(const Str& s, std::string_view where) {
  if (s) RequireXmlText(std::string_view(*s), where);
}

// The place of a node in the saved state: the record's id, then the keys
// down to the node. Its text ("<id>/<key>/<key>") is made only for an error.
struct NodePlace {
  // Held by reference, and the keys are views into the nodes being walked, so a NodePlace must not
  // outlive the id text or the tree.
  const std::string& where;
  std::vector<std::string_view> keys;
  std::string Text() const {
    std::string text = where;
    for (const std::string_view key : keys) text = Concat(text, "/", key);
    return text;
  }
};

void CheckNode(const Ptr<XmlData>& node, NodePlace& place, int depth) {
  if (!node) return;
  // Tested before the children are visited, so a tree that is too deep ends in an exception naming
  // the place and not in unbounded recursion. The root has depth 0, its children depth 1.
  if (depth > platform::XmlObjectSerializer::kMaxDepth)
    throw platform::InvalidOperationException(Concat("The saved state of ", place.Text(), " is nested too deeply"));
  // The text is tested here first, although RequireXmlText tests it again, because place.Text()
  // builds a string that would be wasted on each valid node.
  if (node->Data && !XmlCanHold(*node->Data)) RequireXmlText(node->Data, place.Text());
  for (const auto& [key, child] : node->Sub) {
    // Pushed before the key itself is tested, so an error about the key already names it: key "b"
    // under "a" of record "X" is reported as "X/a/b". The pop after the recursion restores the
    // path for the next sibling.
    place.keys.push_back(key);
    if (!XmlCanHold(key)) RequireXmlText(key, place.Text());
    CheckNode(child, place, depth + 1);
    place.keys.pop_back();
  }
}

void CheckNode(const Ptr<XmlData>& node, const std::string& where) {
  NodePlace place{where, {}};
  CheckNode(node, place, 0);
}

void CheckRecord(const Ptr<SaveGameData>& record, const std::string& where) {
  // A record can carry a further record in BaseData; the whole chain is checked, and errors from
  // any link are reported under the same component id.
  for (const SaveGameData* r = record.get(); r != nullptr; r = r->BaseData.get()) {
    for (const std::string& id : r->RequiredObjects) RequireXmlText(id, where);
    RequireXmlText(r->Parent, where);
    RequireXmlText(r->Name, where);
    RequireXmlText(r->Tag, where);
    CheckNode(r->XmlData, where);
  }
}

// Sets Saving back to false however the save routine ends (also when the
// registry goes first).
struct SavingGuard {
  // A handle and not a plain pointer, because the routine's frame can be destroyed after its
  // owner; Get then answers null and nothing is written.
  engine::Handle<UniqueIDManager> owner;
  ~SavingGuard() {
    if (UniqueIDManager* m = owner.Get()) m->Saving = false;
  }
};

// A name as a log line shows it: control characters (a NUL among them)
// as "\xNN", so the line stays one readable line.
std::string Printable(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are kept, so UTF-8 letters stay readable. A line feed (0x0A) becomes
    // "\x0A": the high four bits pick the first digit, the low four the second.
    if (byte >= 0x20 && byte != 0x7F) {
      out.push_back(c);
      continue;
    }
    out += "\\x";
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  }
  return out;
}

// The save file in pieces, written as platform::ReplaceFile writes a whole
// text: into path + ".tmp" (a temporary left there before is overwritten),
// renamed into place only when all of it was written; a failed or
// abandoned write removes the temporary and keeps the stored file.
class SaveFileOut {
public:
  // The initializers rely on the order of the member declarations: m_temporary must exist before
  // m_out opens it, and m_out before m_opened reads its state.
  explicit SaveFileOut(const std::string& path)
      : m_path(path), m_temporary(path + ".tmp"), m_out(m_temporary, std::ios::binary | std::ios::trunc),
        m_opened(static_cast<bool>(m_out)) {}
  SaveFileOut(const SaveFileOut&) = delete;
  SaveFileOut& operator=(const SaveFileOut&) = delete;
  ~SaveFileOut() {
    // Without a successful Commit the file counts as abandoned, which also covers an exception
    // thrown while pieces are still being written. The stream is closed before its file is
    // removed.
    if (m_committed) return;
    m_out.close();
    RemoveTemporary();
  }
  void Write(std::string_view piece) {
    // After a failed write the stream stays in its failed state, so later pieces are dropped and
    // Commit reports the failure once for all of them.
    if (m_out) m_out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
  // True when the whole text stands in place.
  bool Commit() {
    // Closing flushes the last buffered bytes and can itself fail, so the stream is tested only
    // afterwards; testing first could rename a truncated file into place.
    m_out.close();
    if (!m_opened || !m_out) return false;
    std::error_code ec;
    fs::rename(m_temporary, m_path, ec);
    // m_committed is still false here, so the destructor removes the temporary file.
    if (ec) return false;
    m_committed = true;
    return true;
  }

private:
  void RemoveTemporary() {
    // A temporary that could not be opened is not ours to remove.
    if (!m_opened) return;
    std::error_code ec;
    fs::remove(m_temporary, ec);
  }
  std::string m_path, m_temporary;
  std::ofstream m_out;
  bool m_opened;
  bool m_committed = false;
};

// The save file's text as WriteDataToString writes it, handed to sink in pieces.
void WriteSaveGameTo(const UniqueIDManager::GSMData& data, const platform::XmlObjectSerializer::Sink& sink) {
  baselib::EnsureSaveGameTypesRegistered();
  platform::XmlWriteOptions options;
  options.indent = true;
  // Records are written as what a member holds (a Ptr); this one is borrowed.
  using Root = UniqueIDManager::GSMData;
  // The aliasing constructor with an empty owner makes a pointer that counts no references and
  // deletes nothing. It is valid only as long as data lives, which covers the WriteTo call below.
  const Ptr<Root> borrowed(Ptr<Root>(), const_cast<Root*>(&data));
  const auto& registry = platform::TypeRegistry::Global();
  platform::XmlObjectSerializer::WriteTo(registry, registry.TypeOf<Ptr<Root>>(), &borrowed, options, sink);
}

void SetClockSpeed(float speed) {
  // Without a TimeManager the call does nothing, so saving also works where no clock exists.
  if (TimeManager* clock = Manager::GetManager<TimeManager>()) clock->SetClockspeed(speed);
}

}  // namespace

namespace baselib {

// Throws IOException on failure and never answers a partial text; a missing file and an unreadable
// one get different messages.
std::string ReadSaveFile(const std::string& path) {
  std::string text;
  if (const auto failure = platform::ReadWholeFile(path, text)) {
    if (*failure == platform::FileReadFailure::NotFound)
      throw platform::IOException(Concat("Could not find file [", path, "]"));
    throw platform::IOException(Concat("Could not read file [", path, "]"));
  }
  return text;
}

void EnsureSaveGameTypesRegistered() {
  static std::once_flag once;
  // call_once lets several callers ask without adding the module twice; if the registration
  // throws, the next call tries again. The base types are registered first.
  std::call_once(once, [] {
    EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("baselib_savegame", &RegisterSaveGameTypes);
  });
}

std::string SaveNameOf(std::string_view path) {
  const std::string name = fs::path(std::string(path)).stem().string();
  // The stem of "Harbor_5_3_2024_09_07.ksg" is cut at the first underscore and gives "Harbor".
  // Without an underscore find answers npos, and substr keeps the whole stem.
  return name.substr(0, name.find('_'));
}

bool IsPlainSaveName(std::string_view name) {
  // "." and ".." name folders. The test below also refuses both kinds of slash, so a name cannot
  // lead out of the save folder.
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 makes the NUL part of the set; without it the view would end before the
  // NUL and only the slashes would be found.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string SaveGameTimeStamp() {
  const std::time_t t = std::chrono::system_clock::to_time_t(platform::WallClock::Now());
  std::tm local{};
  localtime_r(&t, &local);
  char minute[3];
  // Hour and minute are padded to two digits, day and month are not: 5 March 2024, 9:07 gives
  // "5_3_2024_09_07". tm_mon counts from 0 and tm_year from 1900, hence the additions below.
  std::snprintf(minute, sizeof minute, "%02d", local.tm_min);
  char hour[3];
  std::snprintf(hour, sizeof hour, "%02d", local.tm_hour);
  return Concat(FormatInt(local.tm_mday), "_", FormatInt(local.tm_mon + 1), "_", FormatInt(local.tm_year + 1900), "_",
                hour, "_", minute);
}

// Throws at the first text that cannot be stored. SaveToLocation calls it before any file is
// touched, so a bad character is reported with its place while the stored saves stay as they are.
// Null entries are skipped.
void CheckSaveGameText(const UniqueIDManager::GSMData& data) {
  RequireXmlText(data.Path, "the path");
  for (const auto& e : data.runtimeObjects) {
    if (!e) continue;
    RequireXmlText(e->Path, Concat("the runtime object ", e->ID));
    RequireXmlText(e->ID, "a runtime object id");
  }
  for (const auto& [id, record] : data.saveGameData) {
    RequireXmlText(id, "a component id");
    CheckRecord(record, id);
  }
  for (const auto& o : data.ObjectsToSave) {
    if (!o) continue;
    RequireXmlText(o->ID, "a saved object id");
    CheckNode(o->data, o->ID);
  }
}

}  // namespace baselib

// ---- The compressed form ------------------------------------------------------

std::string UniqueIDManager::CompressString(std::string_view text) {
  // Checked before the size is narrowed to 32 bits, so the prefix always states the true length.
  if (text.size() > baselib::kMaxSaveGameTextBytes)
    throw platform::InvalidOperationException("The save game is too large to be compressed");
  const auto n = static_cast<std::uint32_t>(text.size());
  std::string block;
  // The length goes first, lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
  // DecompressString puts it together in the same order, independent of the machine's byte order.
  block.push_back(static_cast<char>(n & 0xFF));
  block.push_back(static_cast<char>((n >> 8) & 0xFF));
  block.push_back(static_cast<char>((n >> 16) & 0xFF));
  block.push_back(static_cast<char>((n >> 24) & 0xFF));
  block += platform::GzipCompress(text);
  return platform::Base64Encode(block);
}

std::string UniqueIDManager::DecompressString(std::string_view text) {
  const std::optional<std::string> block = platform::Base64DecodeStrict(text);
  if (!block) throw platform::FormatException("The compressed save game is not valid Base64 text");
  if (block->size() < 4) throw platform::FormatException("The compressed save game has no length prefix");
  // Read as unsigned bytes, since a plain char of E8 may be negative and would spoil the upper
  // bits when widened.
  const auto* b = reinterpret_cast<const unsigned char*>(block->data());
  const std::uint32_t n = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
                          (std::uint32_t{b[3]} << 24);
  // The stated length comes from the file, so it is held to the same limit as in CompressString
  // before any decompression works with it.
  if (n > baselib::kMaxSaveGameTextBytes)
    throw platform::FormatException(Concat("The compressed save game states a length of ", FormatInt(std::int64_t{n}),
                                           " bytes, more than the limit of ",
                                           FormatInt(static_cast<std::int64_t>(baselib::kMaxSaveGameTextBytes))));
  try {
    return platform::GzipDecompressExact(std::string_view(*block).substr(4), n);
  } catch (const platform::FormatException& e) {
    // Rethrown as the same type with a prefix, so LoadFromLocation needs only one handler for bad
    // Base64, a bad length and a broken stream.
    throw platform::FormatException(Concat("The compressed save game is broken: ", e.MessageText()));
  }
}

// ---- Stored saves ---------------------------------------------------------------

std::string UniqueIDManager::SaveFolder() const {
  // A path that is set wins even when it is empty; SaveGame and GetSavedGames each deal with an
  // empty folder themselves.
  if (SaveGamePath) return *SaveGamePath;
  return platform::Paths::Combine(platform::Paths::ApplicationDataFolder(), "KOVANT");
}

std::vector<std::string> UniqueIDManager::GetSavedGames() const {
  const std::string folder = SaveFolder();
  std::vector<std::string> found;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return found;
  // The plain saves come first and then the compressed ones, each group sorted by name. The order
  // is that of text, not of time: "A_10_3" sorts before "A_5_3".
  for (const char* ext : {".ksg", ".kxg"}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (!entry.is_regular_file(ec) || entry.path().extension() != ext) continue;
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) found.push_back(Concat(folder, "/", n));
  }
  return found;
}

void UniqueIDManager::DeleteSaveGame(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    platform::Log::Error(Concat("File: ", path, " can not be deleted because it does not exist"));
    return;
  }
  // remove answers false without an error code when the file vanished after the test above, so
  // both are looked at.
  if (!fs::remove(path, ec) || ec)
    platform::Log::Error(Concat("File: ", path, " can not be deleted: ", ec.message()));
}

// ---- Saving ------------------------------------------------------------------------

std::string UniqueIDManager::SaveHierarchy(const UniqueID* component) const {
  if (component == nullptr) return {};
  // A runtime object's place under its parent is recorded even when the component does not ask for
  // it.
  const bool runtime = component->ID.starts_with(kRuntimePrefix);
  if (!const_cast<UniqueID*>(component)->SaveHierarchy() && !runtime) return {};
  engine::Transform* parent = component->GetTransform()->Parent();
  if (parent == nullptr) return {};
  // Only the direct parent is looked at. For an object that is not from run time, a parent without
  // a UniqueID simply means that no parent is recorded; for a runtime object it is an error that
  // ends the save.
  if (auto* link = parent->GetGameObject()->GetComponent<UniqueID>()) return link->ID;
  if (runtime)
    throw platform::InvalidOperationException(
        Concat("A runtime UniqueID [", component->ID, "] [", component->Name(),
               "] object, which is not a root object, needs a UniqueID object as parent [",
               parent->GetGameObject()->Name(), "]"));
  return {};
}

std::string UniqueIDManager::SaveGame(const std::string& name) {
  // Set before the checks, so each early return must set it back itself; once the routine runs,
  // its SavingGuard does that.
  Saving = true;
  if (!baselib::IsPlainSaveName(name)) {
    Saving = false;
    platform::Log::Error(Concat("SaveGame: the name [", Printable(name), "] is not a plain file name; nothing is saved"));
    return {};
  }
  const std::string folder = SaveFolder();
  if (folder.empty()) {
    Saving = false;
    platform::Log::Error("SaveGame: the save folder is empty; nothing is saved");
    return {};
  }
  const std::string path =
      Concat(folder, "/", name, "_", baselib::SaveGameTimeStamp(), CompressSaveGames ? ".kxg" : ".ksg");
  // The routine may still be waiting for blocking components when the path is answered, so a
  // returned path does not prove that the file exists.
  StartCoroutine(SaveRoutine(path));
  return path;
}

// The path is taken by value, because the coroutine goes on after its caller has returned and a
// reference could dangle after the first yield.
engine::Routine UniqueIDManager::SaveRoutine(std::string path) {
  SavingGuard guard{engine::Handle<UniqueIDManager>(this)};
  // What an earlier save or load collected is dropped here, as objects_to_save is written into the
  // file at the end and must hold only the objects of this save.
  objects_to_save.clear();
  m_referenceIndex.Forget();
  stackOverflowProtection.clear();
  m_cycleReferences.clear();
  while (!m_blockSaveList.empty()) {
    // The clock runs at normal speed while components finish their coroutines. The list is looked
    // at again after each frame, and collecting starts only when it is empty.
    SetClockSpeed(1.0f);
    std::string infos;
    for (std::size_t i = 0; i < m_blockSaveList.size(); ++i) {
      if (i > 0) infos += "\n";
      infos += m_blockSaveList[i]->info();
    }
    platform::Log::Warning(Concat(
        "Saving game state rescheduled, because some components need some time to finish the coroutines: \n", infos));
    co_yield engine::WaitForEndOfFrame();
  }
  // The clock is stopped before the first component is asked, and there is no yield from here to
  // the end, so the records describe one moment.
  SetClockSpeed(0.0f);
  platform::Log::Info("Saving game state");
  Serialization::SerializableDictionary<std::string, Ptr<SaveGameData>> records;
  CheckRegisteredComponents();
  std::vector<std::pair<std::string, UniqueID*>> entries;
  // The components are listed first, so a Save that changes m_registered does not invalidate the
  // loop that calls it.
  for (const auto& [id, held] : m_registered) entries.emplace_back(id, held.Get());
  std::string lines;
  for (const auto& [id, component] : entries) {
    if (component == nullptr) continue;
    Ptr<SaveGameData> record = component->Save();
    // Makes the record on first need. A component whose Save answers none still gets one when it
    // has marked members, a parent or required objects.
    auto use = [&record]() -> SaveGameData& {
      if (!record) record = std::make_shared<SaveGameData>();
      return *record;
    };
    if (Registered(*component))
      if (Ptr<XmlData> marked = AutoSaver::Save(*component)) use().XmlData->Add("AutoSave", marked);
    const std::string parent = SaveHierarchy(component);
    if (!parent.empty()) use().Parent = parent;
    if (!component->RequiredObjects.empty()) {
      std::vector<std::string>& required = use().RequiredObjects;
      // Joins both lists in order and without duplicates: A, B from the record and B, C from the
      // component give A, B, C. A separate vector is needed because the record's own list is being
      // read meanwhile.
      std::vector<std::string> merged;
      for (const auto* list : {&required, &component->RequiredObjects})
        for (const std::string& r : *list)
          if (std::find(merged.begin(), merged.end(), r) == merged.end()) merged.push_back(r);
      required = std::move(merged);
    }
    // Name and tag are filled in only after this test, so having a name is not by itself a reason
    // to store a component.
    if (!record || record->Empty()) continue;
    record->Name = component->Name();
    record->Tag = component->Tag;
    records.Set(id, record);
    const std::string line = Concat(id, " GO [", component->Name(), "] Comp [", ClassOf(*component), "] Parent: [",
                                    record->Parent.value_or(""), "]\n");
    Log(LogType::SaveGame, line);
    lines += line;
  }
  Log(LogType::SaveGame, Concat("Saved Components: \n", lines));
  platform::Log::Info("Writing saved data ");
  GSMData data;
  data.saveGameData = std::move(records);
  for (const RuntimeObjectEntry& e : m_runtimeObjects) data.runtimeObjects.push_back(std::make_shared<RuntimeObjectEntry>(e));
  data.ID_Counter = m_objectIdCounter;
  data.Path = path;
  for (const ObjectInfo& o : objects_to_save) data.ObjectsToSave.push_back(std::make_shared<ObjectInfo>(o));
  SaveToLocation(data, path);
}

void UniqueIDManager::SaveToLocation(const GSMData& data, const std::string& path) {
  SavingGuard guard{engine::Handle<UniqueIDManager>(this)};
  // Comes before any output, so a refused text leaves neither a folder nor a temporary file
  // behind.
  baselib::CheckSaveGameText(data);
  const bool desktop = engine::Platform::IsDesktopPlayer();
  const std::string folder = fs::path(path).parent_path().string();
  auto makeFolder = [&folder] {
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
  };
  // The new file goes beside the old ones under a temporary name and is
  // renamed into place, so a failed write leaves every stored save intact.
  // The plain form goes to the file as it is written (a large save is never
  // held whole); the compressed form needs the whole text first.
  std::string text;
  std::size_t bytes = 0;
  std::optional<SaveFileOut> file;
  if (desktop && !path.ends_with(".kxg")) {
    WriteSaveGameTo(data, [&](std::string_view piece) {
      // The file is opened with the first piece, so a serializer that throws earlier creates
      // nothing. If it throws later, the destructor of the optional removes the temporary file.
      if (!file) {
        makeFolder();
        file.emplace(path);
      }
      bytes += piece.size();
      file->Write(piece);
    });
  } else {
    // Also taken on other platforms, where the text serves only to log its size before the error
    // below.
    text = WriteDataToString(data, true);
    if (path.ends_with(".kxg")) text = CompressString(text);
    bytes = text.size();
  }
  const std::string size = Concat("SaveGame size in bytes: ", FormatInt(static_cast<std::int64_t>(bytes)));
  platform::Log::Info(size);
  Log(LogType::SaveGame, size);
  if (!desktop) {
    platform::Log::Error("Saving on this Platform is not yet supported!");
    return;
  }
  bool written = false;
  if (file) {
    written = file->Commit();
  } else {
    makeFolder();
    // ReplaceFile answers a failure or nothing, hence the negation. Missing folders may fail
    // because makeFolder has just created them.
    written = !platform::ReplaceFile(path, text, platform::MissingFolders::Fail);
  }
  // Leaving here by exception keeps the older saves: the clean-up below must run only once the new
  // file stands in place.
  if (!written) throw platform::IOException(Concat("Could not write the save game [", path, "]"));
  // Only now are the older saves of this name given up.
  const std::string saveName = baselib::SaveNameOf(path);
  const std::string stem = Concat(folder, "/", saveName);
  for (const std::string& stored : GetSavedGames()) {
    // The new file is told apart by comparing texts, so path must be spelled as GetSavedGames
    // spells it: folder, "/", file name. Both file kinds are compared, so a new "Harbor" .ksg also
    // replaces an old "Harbor" .kxg. Two saves of the same kind within one minute share a path,
    // and the rename has already replaced the first.
    if (stored == path || baselib::SaveNameOf(stored) != saveName) continue;
    const std::string warning = Concat("SaveGame: ", stem, " allready exists. Deleteing");
    platform::Log::Warning(warning);
    Log(LogType::SaveGame, warning);
    DeleteSaveGame(stored);
  }
  const std::string saved = Concat("Game Saved to: ", path);
  platform::Log::Info(saved);
  Log(LogType::SaveGame, saved);
}

// ---- Loading ------------------------------------------------------------------------

Ptr<UniqueIDManager::GSMData> UniqueIDManager::LoadFromLocation(const std::string& path) {
  std::string text = baselib::ReadSaveFile(path);
  if (path.ends_with(".kxg")) {
    try {
      text = DecompressString(text);
    } catch (const platform::FormatException& e) {
      // Turned into an IOException, so a broken compressed file is reported like an unreadable one
      // and with its path.
      throw platform::IOException(Concat("The save game [", path, "] cannot be read: ", e.MessageText()));
    }
  }
  return ReadDataFromString<GSMData>(text);
}

engine::Routine UniqueIDManager::LoadSaveGame() {
  if (FirstRun()) {
    platform::Log::Info("pathToLoad is null, skipping");
    co_return;
  }
  // Read completely before anything changes, so an exception from here leaves the registered
  // components as they were. The pointer lives in the coroutine's frame and keeps the data through
  // all yields below.
  const Ptr<GSMData> data = LoadFromLocation(*pathToLoad);
  objects_to_save.clear();
  m_referenceIndex.Forget();
  for (const auto& o : data->ObjectsToSave)
    if (o) objects_to_save.push_back(*o);
  Load_stackOverflowProtection.clear();
  // Restored before the runtime objects are made, so whatever draws on the counter from here on
  // continues from the saved value.
  m_objectIdCounter = data->ID_Counter;

  std::string list;
  for (const auto& e : data->runtimeObjects)
    if (e) list += Concat("ID [", e->ID, "] Path [", e->Path, "]\n");
  platform::Log::Info(Concat("Instantiate runtime objects", FormatInt(static_cast<std::int64_t>(data->runtimeObjects.size())),
                             "\n", list));
  std::string made;
  for (const auto& e : data->runtimeObjects) {
    if (!e) continue;
    // Made at the origin and without a parent; the hierarchy step and the component's own Load
    // come later. The saved id is assigned at once, because the wait below looks for exactly these
    // ids.
    engine::GameObject* object = Instantiate(e->Path, engine::Vector3(), engine::Quaternion::Identity(), nullptr);
    SetObjectID(object, GetObjectID(e->ID));
    made += Concat("Instantiate [", e->Path, "] with runtime # [", e->ID, "]\n");
  }
  platform::Log::Info(Concat("Instantiated: \n", made));

  // Later steps look components up by id, so the routine goes on only when each saved id is
  // registered. A round does not stop at the first gap, so the log names all ids still missing,
  // once per wait.
  for (;;) {
    bool missing = false;
    for (const auto& entry : data->saveGameData) {
      if (GetObjectByUniqueID(entry.first) != nullptr) continue;
      missing = true;
      platform::Log::Info(Concat("Waiting for ID [", entry.first, "]"));
    }
    if (!missing) break;
    co_yield engine::WaitForSeconds(1.0);
  }
  std::vector<UniqueID*> registered;
  for (const auto& [id, held] : m_registered)
    if (UniqueID* u = held.Get()) registered.push_back(u);
  // Agents are switched off, and a frame is allowed to pass, before parents and saved state are
  // applied, so that navigation does not move the objects meanwhile.
  for (UniqueID* u : registered)
    if (auto* agent = u->GetGameObject()->GetComponent<platform::nav::NavMeshAgent>()) agent->SetEnabled(false);
  co_yield engine::WaitForEndOfFrame();

  platform::Log::Info("Setting the object names and optional tags");
  for (const auto& [id, held] : m_registered) {
    UniqueID* u = held.Get();
    const Ptr<SaveGameData>* record = data->saveGameData.Find(id);
    if (u == nullptr || record == nullptr || !*record) continue;
    // An absent name keeps the present one, while an absent tag clears the component's tag.
    if ((*record)->Name) u->GetGameObject()->SetName(*(*record)->Name);
    u->Tag = (*record)->Tag.value_or("");
  }
  platform::Log::Info("Setting the hierarchy");
  for (const auto& [id, held] : m_registered) {
    UniqueID* u = held.Get();
    const Ptr<SaveGameData>* record = data->saveGameData.Find(id);
    // Registered components without a record, or whose record names no parent, keep the place they
    // have in the scene.
    if (u == nullptr || record == nullptr || !*record || platform::IsNullOrEmpty((*record)->Parent)) continue;
    const std::string& parent = *(*record)->Parent;
    AppendLog(Concat("Found parent [", parent, "] for [", id, "]"));
    if (UniqueID* p = GetObjectByUniqueID(parent)) {
      u->GetTransform()->SetParent(p->GetTransform(), true);
    } else {
      // A missing parent is only logged; the object stays where it is and loading goes on.
      platform::Log::Error(Concat("Could not find the parent [", parent, "] in the registered components"));
    }
  }
  platform::Log::Info("Loading gameState");
  RunLoadPasses(*data);
  platform::Log::Info(Concat("Loading log: \n", LogText));
}

// Loads the records in passes until each is loaded, holding a record back while another record it
// requires is pending. If A requires B and comes first, pass 0 skips A and loads B, and pass 1
// loads A; with B first, one pass is enough. Without records the loop does not run.
void UniqueIDManager::RunLoadPasses(const GSMData& data) {
  const auto& records = data.saveGameData;
  std::unordered_set<std::string> loaded;
  auto isLoaded = [&loaded](const std::string& id) { return loaded.count(id) != 0; };
  int retry = 2;
  int pass = 0;
  // No count can equal -1, so the first pass is never taken for one without progress.
  std::ptrdiff_t previous = -1;
  while (loaded.size() != records.Count()) {
    AppendLog(Concat("\nTry Loading [", FormatInt(pass), "]: \n"));
    if (static_cast<std::ptrdiff_t>(loaded.size()) == previous) {
      std::string missingText = "Missing: ";
      for (const auto& entry : records)
        if (!isLoaded(entry.first)) missingText += Concat("\n", entry.first);
      // The counter is not refilled by progress: the first standstill costs one retry, the second
      // aborts. When A and B require each other, pass 0 loads nothing, the next round warns with 1
      // left, and the one after it throws.
      --retry;
      platform::Log::Warning(Concat("Retry counter: ", FormatInt(retry)));
      if (retry == 0)
        throw platform::Exception(Concat(
            "The loaded objects list does not increase, which is an indicator for an error. Aborting now!\n"
            "AlreadyLoaded: ",
            FormatInt(static_cast<std::int64_t>(loaded.size())), "\nsgd.count: ",
            FormatInt(static_cast<std::int64_t>(records.Count())), "\n", missingText, "\nLog: ", LogText));
    }
    previous = static_cast<std::ptrdiff_t>(loaded.size());
    ++pass;
    for (std::size_t i = 0; i < records.Count(); ++i) {
      const auto& [id, record] = records.EntryAt(i);
      bool held = false;
      if (record) {
        for (const std::string& required : record->RequiredObjects) {
          if (isLoaded(required)) continue;
          // Only a requirement with a record of its own can hold a component back; waiting for an
          // id that is not in the save would never end.
          if (records.ContainsKey(required)) {
            held = true;
            AppendLog(Concat("Skipping [", id, "] for now, because it requires [", required, "]"));
          } else {
            AppendLog(Concat("[", id, "] requires [", required, "], which does not need to be loaded. Not skipping!"));
          }
        }
      }
      if (isLoaded(id) || held) continue;
      UniqueID* component = GetObjectByUniqueID(id);
      // The wait in LoadSaveGame found each id, so this is reached when a component has
      // disappeared since then, for example during the Load of another.
      if (component == nullptr) throw platform::KeyNotFoundException(Concat("Could not find key: ", id));
      // Marked before the content is loaded, so a component whose Load throws a LoadingException
      // counts as done: it is not tried again, and those requiring it are not held back. Other
      // exceptions end the load.
      loaded.insert(id);
      try {
        // Marked members are restored first, so the component's own Load can already read them.
        // Load is called even when the record is null or has no "AutoSave".
        if (record && record->XmlData) {
          if (const Ptr<XmlData>* autoSave = record->XmlData->Sub.Find("AutoSave"); autoSave && *autoSave && Registered(*component))
            AutoSaver::Load(*component, *autoSave);
        }
        component->Load(std::make_shared<LoadGameData>(record.get()));
      } catch (const LoadingException& e) {
        platform::Log::Error(Concat("An error occurred while loading the gamestate: ", e.ToString()));
      }
    }
  }
}
