/*
 * Turns the catalogue text into model entries, registers a template for each new key and rebuilds
 * the manager's list of model definitions. LoadPatientModels runs these three steps in that order.
 * Parsing comes first and throws at the first fault, so a broken catalogue changes neither the
 * templates nor the manager. Templates and definitions take their values from an entry through the
 * same helper. Registration skips known keys, whereas filling replaces the whole list.
 */
#include "hospital/PatientModelCatalogue.h"

#include <set>
#include <utility>

#include "baselib/UniqueIDManager.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelManager.h"
#include "characters/PatientProperties.h"
#include "platform/core/AuthorError.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"

namespace {

// The walking radius of a grown-up patient (m).
constexpr float kPatientRadius = 0.3f;
// The error texts in Read spell out this limit and the next as 10000 and 200, so a changed limit
// needs a changed text.
constexpr std::size_t kMaxModels = 10000;
constexpr std::size_t kMaxKeyLength = 200;

// The text is a view into the catalogue being read and is valid only as long as that text is. The
// column counts from 1.
struct Field {
  std::string_view text;
  int column = 1;
};

// The column of byte `at` of a line: characters, not bytes.
int ColumnOf(std::string_view line, std::size_t at) {
  // UTF-8 continuation bytes (binary 10xxxxxx) are not counted. In "é x" the x is byte 3, since é
  // takes two bytes, and its column is 3. With `at` equal to the line's length the answer is the
  // column just after the last character.
  int column = 1;
  for (std::size_t i = 0; i < at && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

std::vector<Field> Split(std::string_view line) {
  std::vector<Field> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Trailing blanks end here; without this check they would add an empty field. Read relies on
    // no field being empty when it looks at the first character.
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    fields.push_back({line.substr(start, i - start), ColumnOf(line, start)});
  }
  return fields;
}

template <class E>
struct Named {
  const char* name;
  E value;
};

constexpr Named<Models::Genders> kGenders[] = {{"Male", Models::Genders::Male}, {"Female", Models::Genders::Female}};
constexpr Named<AgeTypes> kAges[] = {{"Kid", AgeTypes::Kid},       {"Teenage", AgeTypes::Teenage},
                                     {"Grownup", AgeTypes::Grownup}, {"Midage", AgeTypes::Midage},
                                     {"Old", AgeTypes::Old},         {"Senior", AgeTypes::Senior}};
constexpr Named<BodyTypes> kBodies[] = {{"Thin", BodyTypes::Thin}, {"Normal", BodyTypes::Normal}, {"Big", BodyTypes::Big}};

class CatalogueReader {
public:
  explicit CatalogueReader(std::string_view file) : m_file(file) {}

  // Being noreturn, it lets Choose end without a return value after its loop.
  [[noreturn]] void Fail(int line, int column, const std::string& cause) const {
    throw platform::FormatException(platform::FormatAuthorError(m_file, line, column, cause));
  }

  template <class E, std::size_t N>
  E Choose(const Field& f, int line, const char* what, const Named<E> (&names)[N]) const {
    // The names are gathered during the search, so that a miss can list them all. The comparison
    // is exact: "male" fails with: the gender "male" is none of Male, Female.
    std::string known;
    for (const Named<E>& n : names) {
      if (f.text == n.name) return n.value;
      known += known.empty() ? "" : ", ";
      known += n.name;
    }
    Fail(line, f.column, "the " + std::string(what) + " \"" + std::string(f.text) + "\" is none of " + known);
  }

  std::vector<PatientModelEntry> Read(std::string_view text) {
    std::vector<PatientModelEntry> models;
    std::set<std::string, std::less<>> keys;
    int line = 0;
    std::size_t at = 0;
    std::string_view last;
    while (at <= text.size()) {
      ++line;
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view row = text.substr(at, end - at);
      // Lines may end in CR LF; a CR left in place would become part of the last field and make
      // its name unknown.
      if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
      last = row;
      at = end + 1;
      const std::vector<Field> fields = Split(row);
      // A comment may be indented, but '#' counts only at the start of the first field. After a
      // complete model it is a fifth field and is refused.
      if (fields.empty() || fields[0].text.front() == '#') continue;
      // The number of fields found is also the index of the first one missing: with key and gender
      // given, kNames[2] reports the age band. The column is the one just after the end of the
      // row.
      if (fields.size() < 4) {
        static const char* const kNames[] = {"key", "gender", "age band", "body band"};
        Fail(line, ColumnOf(row, row.size()), "the line needs the " + std::string(kNames[fields.size()]) +
                                                 " (a model is \"<key> <gender> <age> <body>\")");
      }
      if (fields.size() > 4) Fail(line, fields[4].column, "a field too many: a model is \"<key> <gender> <age> <body>\"");
      const Field& key = fields[0];
      if (key.text.size() > kMaxKeyLength) Fail(line, key.column, "the key is longer than 200 characters");
      for (const char c : key.text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) Fail(line, key.column, "the key may hold only letters, digits, '/', '.', '_' and '-'");
      }
      // Keys are compared exactly, so two that differ only in case are two models.
      if (!keys.insert(std::string(key.text)).second)
        Fail(line, key.column, "the key \"" + std::string(key.text) + "\" is given twice");
      // Tested before the entry is added, so 10000 models pass and the next one fails.
      if (models.size() == kMaxModels) Fail(line, key.column, "more than 10000 models");
      PatientModelEntry entry;
      entry.key = std::string(key.text);
      entry.gender = Choose(fields[1], line, "gender", kGenders);
      entry.age = Choose(fields[2], line, "age band", kAges);
      entry.body = Choose(fields[3], line, "body band", kBodies);
      models.push_back(std::move(entry));
    }
    if (models.empty()) Fail(line, ColumnOf(last, last.size()), "the catalogue holds no model");
    return models;
  }

private:
  std::string m_file;
};

// A definition of the catalogue. The catalogue is read from the content
// folder in every run, so its definitions have nothing to restore from a
// save game, and a catalogue changed since the save must not leave the load
// waiting for a definition no longer made. The class is kept out of the
// type registry, so its ModelDefintion members marked Save are not saved:
// the save holds no record of it (its id still answers look-ups).
class CatalogueModelDefintion final : public ModelDefintion {};

void Describe(ModelDefintion& definition, const PatientModelEntry& entry) {
  definition.AssetBundleName = entry.key;
  definition.Gender = entry.gender;
  definition.AgeType = entry.age;
  definition.BodyType = entry.body;
}

}  // namespace

std::vector<PatientModelEntry> ReadPatientModels(std::string_view text, std::string_view fileName) {
  return CatalogueReader(fileName).Read(text);
}

void RegisterPatientModelTemplates(const std::vector<PatientModelEntry>& models) {
  for (const PatientModelEntry& entry : models) {
    if (platform::engine::TemplateCatalogue::Contains(entry.key)) continue;
    // The function captures its own copy of the entry, because it can run after the list given
    // here is gone.
    platform::engine::TemplateCatalogue::Register(
        entry.key,
        [entry](platform::engine::GameObject& root) {
          Describe(*root.AddComponent<ModelDefintion>(), entry);
          root.AddComponent<PatientProperties>()->Radius = kPatientRadius;
        },
        std::string("Model"));
  }
}

void FillPatientModels(ModelManager& manager, const std::vector<PatientModelEntry>& models) {
  // The old definitions go at once (their ids are taken again below), their
  // objects at the end of the frame.
  for (ModelDefintion* old : manager.PatientModels) {
    if (old == nullptr) continue;
    // The object must be read before its definition is destroyed on the next line.
    platform::engine::GameObject* go = old->GetGameObject();
    platform::engine::Object::DestroyImmediate(old);
    platform::engine::Object::Destroy(go);
  }
  manager.PatientModels.clear();
  // An existing holder is used again, so filling repeatedly does not pile up holders below the
  // manager.
  platform::engine::Transform* holder = manager.GetTransform()->Find("PatientModels");
  if (holder == nullptr) holder = platform::engine::GameObject::Create("PatientModels", manager.GetTransform())->GetTransform();
  UniqueIDManager* registry = UniqueIDManager::Instance();
  for (const PatientModelEntry& entry : models) {
    platform::engine::GameObject* go = platform::engine::GameObject::Create(entry.key, holder);
    ModelDefintion* definition = go->AddComponent<CatalogueModelDefintion>();
    Describe(*definition, entry);
    const std::string id = "PatientModels/" + entry.key;
    // If the registry knows this definition under its present id, the id must change through
    // Rename, or look-ups would still go by the old one. Otherwise setting the field is enough.
    // The key "Old/Big_1" gives the id "PatientModels/Old/Big_1".
    if (registry != nullptr && registry->GetObjectByUniqueID(definition->ID) == definition)
      registry->Rename(definition, id);
    else
      definition->ID = id;
    manager.PatientModels.push_back(definition);
  }
}

std::vector<PatientModelEntry> LoadPatientModels(const std::string& contentFolder, ModelManager& manager) {
  std::string text;
  // ReadWholeFile answers true when the read failed.
  if (platform::ReadWholeFile(contentFolder + "/" + kPatientModelsFile, text))
    throw platform::FormatException(platform::FormatAuthorError(kPatientModelsFile, 0, 0, "cannot be read"));
  std::vector<PatientModelEntry> models = ReadPatientModels(text);
  RegisterPatientModelTemplates(models);
  FillPatientModels(manager, models);
  return models;
}
