/*
 * Checks the patient model catalogue from both ends: parsing its text and loading it from a folder
 * into a ModelManager. The parse tests feed strings to ReadPatientModels and compare the entries
 * or the full error message. The load tests call LoadPatientModels with a root folder, then look
 * at the manager's definitions and at the objects or templates that belong to the keys. A load
 * that fails must leave the definitions of the last good load in place.
 */
#include "hospital/PatientModelCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "characters/ModelDefintion.h"
#include "characters/ModelManager.h"
#include "characters/PatientProperties.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/core/Exception.h"
#include "platform/engine/ContentAssets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/testing/TempFolder.h"

namespace {

using platform::engine::GameObject;

// Turns a parse into a string that can be compared: the FormatException's message, or "no error"
// when the text is accepted. An exception of another type passes through and fails the test.
std::string ErrorOf(const std::string& text) {
  try {
    ReadPatientModels(text);
  } catch (const platform::FormatException& e) {
    return e.MessageText();
  }
  return "no error";
}

TEST(PatientModelCatalogueReadTest, LinesAreReadInOrderSkippingCommentsAndBlankLines) {
  // The text mixes tabs, runs of spaces, a carriage return before a line break, trailing blanks
  // and a last line without a line break; none of it may end up in a field.
  const auto models = ReadPatientModels(
      "# patients\n\nModels/A  Male Kid Thin\r\n\tModels/B\tFemale  Senior Big   \n   \n# end");
  // An assertion, because the checks below index both entries.
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].key, "Models/A");
  EXPECT_EQ(models[0].gender, Models::Genders::Male);
  EXPECT_EQ(models[0].age, AgeTypes::Kid);
  EXPECT_EQ(models[0].body, BodyTypes::Thin);
  EXPECT_EQ(models[1].key, "Models/B");
  EXPECT_EQ(models[1].gender, Models::Genders::Female);
  EXPECT_EQ(models[1].age, AgeTypes::Senior);
  EXPECT_EQ(models[1].body, BodyTypes::Big);
}

TEST(PatientModelCatalogueReadTest, EachFaultIsOneErrorWithFileLineAndColumn) {
  struct Row {
    const char* what;
    std::string text;
    std::string error;
  };
  const std::string good = "Models/A Male Kid Thin\n";
  // Lines and columns start at 1. In "Models/B Male Old  " the key fills columns 1 to 8, the
  // gender 10 to 13 and the age 15 to 17. Two blanks follow, so the missing body band is reported
  // at column 20, behind the trailing blanks.
  const Row rows[] = {
      {"unknown gender", good + "Models/B Divers Kid Thin\n",
       "2:10: the gender \"Divers\" is none of Male, Female"},
      {"Random is no model gender", "Models/B  Random Kid Thin", "1:11: the gender \"Random\" is none of Male, Female"},
      {"unknown age band", good + "Models/B Male Adult Thin",
       "2:15: the age band \"Adult\" is none of Kid, Teenage, Grownup, Midage, Old, Senior"},
      {"unknown body band", "Models/B Male Old Fat", "1:19: the body band \"Fat\" is none of Thin, Normal, Big"},
      {"missing body band", good + "Models/B Male Old  \n",
       "2:20: the line needs the body band (a model is \"<key> <gender> <age> <body>\")"},
      {"key only", "Models/B", "1:9: the line needs the gender (a model is \"<key> <gender> <age> <body>\")"},
      {"field too many", "Models/B Male Old Big Extra", "1:23: a field too many: a model is \"<key> <gender> <age> <body>\""},
      {"key twice", good + "# again\n  Models/A Female Kid Thin", "3:3: the key \"Models/A\" is given twice"},
      {"key with a blank-like character", "Models/Ä Male Kid Thin",
       "1:1: the key may hold only letters, digits, '/', '.', '_' and '-'"},
      {"columns count characters", "# Übersicht\nModels/B Männlich Kid Thin",
       "2:10: the gender \"Männlich\" is none of Male, Female"},
      {"empty catalogue", "# nothing yet\n\n", "3:1: the catalogue holds no model"},
      {"nothing at all", "", "1:1: the catalogue holds no model"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The parser puts the catalogue's relative path in front of the position, although it was
    // handed a bare string.
    EXPECT_EQ(ErrorOf(row.text), "Characters/PatientModels.txt:" + row.error);
  }
}

class PatientModelCatalogueTest : public hosptest::HospitalScene {};

// The shipped catalogue covers both genders in every age and body band,
// and each key makes a patient model that describes itself.
TEST_F(PatientModelCatalogueTest, TheShippedCatalogueCoversEveryBandAndEachKeyMakesItsModel) {
  auto* manager = GameObject::Create("ModelManager")->AddComponent<ModelManager>();
  const std::vector<PatientModelEntry> models = LoadPatientModels("assets", *manager);
  std::set<std::tuple<int, int, int>> bands;
  for (const auto& m : models) bands.insert({static_cast<int>(m.gender), static_cast<int>(m.age), static_cast<int>(m.body)});
  // The set drops repeated combinations, so several models may share one. Two genders by six ages
  // by three bodies makes 36.
  EXPECT_EQ(bands.size(), 2u * 6u * 3u);

  // The definitions stand in catalogue order, and the loop uses one index for both lists.
  ASSERT_EQ(manager->PatientModels.size(), models.size());
  for (std::size_t i = 0; i < models.size(); ++i) {
    SCOPED_TRACE(models[i].key);
    const ModelDefintion* definition = manager->PatientModels[i];
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->AssetBundleName, models[i].key);
    EXPECT_EQ(definition->Gender, models[i].gender);
    EXPECT_EQ(definition->AgeType, models[i].age);
    EXPECT_EQ(definition->BodyType, models[i].body);
    EXPECT_EQ(definition->ID, "PatientModels/" + models[i].key);
  }

  // The operations are all started before the frame runs, and made[i] belongs to models[i]. That
  // one frame must finish them, because Result is read right after it.
  std::vector<std::shared_ptr<platform::engine::InstantiateOperation>> made;
  for (const auto& m : models) made.push_back(platform::engine::ContentAssets::InstantiateAsync(m.key));
  Frames(1);
  for (std::size_t i = 0; i < models.size(); ++i) {
    SCOPED_TRACE(models[i].key);
    ASSERT_TRUE(made[i]->IsDone());
    GameObject* model = made[i]->Result();
    ASSERT_NE(model, nullptr);
    const auto* definition = model->GetComponent<ModelDefintion>();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->AssetBundleName, models[i].key);
    EXPECT_EQ(definition->Gender, models[i].gender);
    EXPECT_EQ(definition->AgeType, models[i].age);
    EXPECT_EQ(definition->BodyType, models[i].body);
    const auto* properties = model->GetComponent<PatientProperties>();
    ASSERT_NE(properties, nullptr);
    EXPECT_GT(properties->Radius, 0.0f);
  }
}

TEST_F(PatientModelCatalogueTest, LoadingAgainReplacesTheDefinitionsAndABrokenFileLeavesThemAsTheyWere) {
  platform::testing::TempFolder folder("patient-models");
  auto* manager = GameObject::Create("ModelManager")->AddComponent<ModelManager>();
  folder.Write("Characters/PatientModels.txt", "Models/X Female Old Big\n");
  LoadPatientModels(folder.Path(), *manager);
  LoadPatientModels(folder.Path(), *manager);  // the templates are registered once
  Frames(1);
  // Two loads of a one-line file still give one definition: a load replaces the list and does not
  // add to it.
  ASSERT_EQ(manager->PatientModels.size(), 1u);
  EXPECT_EQ(manager->PatientModels[0]->AssetBundleName, "Models/X");
  EXPECT_TRUE(platform::engine::TemplateCatalogue::Contains("Models/X"));

  // "Old" ends at column 19, so the missing field is reported at column 20.
  folder.Write("Characters/PatientModels.txt", "Models/Y Female Old\n");
  try {
    LoadPatientModels(folder.Path(), *manager);
    // Reached when nothing was thrown. It marks the test as failed but lets the later checks run.
    ADD_FAILURE() << "no error";
  } catch (const platform::FormatException& e) {
    EXPECT_EQ(e.MessageText(),
              "Characters/PatientModels.txt:1:20: the line needs the body band (a model is \"<key> <gender> <age> "
              "<body>\")");
  }
  // Models/Y was read from a faulty line, so neither it nor an emptied list may show up here.
  ASSERT_EQ(manager->PatientModels.size(), 1u);
  EXPECT_EQ(manager->PatientModels[0]->AssetBundleName, "Models/X");

  // Without a file there is no position to name, so the message has the path but no line and
  // column.
  std::filesystem::remove(folder.Path("Characters/PatientModels.txt"));
  try {
    LoadPatientModels(folder.Path(), *manager);
    ADD_FAILURE() << "no error";
  } catch (const platform::FormatException& e) {
    EXPECT_EQ(e.MessageText(), "Characters/PatientModels.txt: cannot be read");
  }
}

}  // namespace
