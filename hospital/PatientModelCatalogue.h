#pragma once

// The catalogue of patient models: which model keys exist for which gender,
// age band and body band. It fills ModelManager::PatientModels, and each key
// is a template the patient's model is made from.

#include <string>
#include <string_view>
#include <vector>

#include "characters/ModelTypes.h"

class ModelManager;

// One model of the catalogue.
struct PatientModelEntry {
  std::string key;  // the model's template key (ModelDefintion::AssetBundleName)
  Models::Genders gender = Models::Genders::Male;
  AgeTypes age = AgeTypes::Grownup;
  BodyTypes body = BodyTypes::Normal;
};

// The catalogue, relative to the content folder.
inline constexpr const char* kPatientModelsFile = "Characters/PatientModels.txt";

// The catalogue is a text of one model a line: "<key> <gender> <age> <body>",
// the fields separated by blanks or tabs. The key holds letters, digits, '/',
// '.', '_' and '-' and is given once; the gender is Male or Female, the age
// band Kid, Teenage, Grownup, Midage, Old or Senior, the body band Thin,
// Normal or Big. Empty lines and lines starting with '#' are skipped.
//
// Reads a catalogue strictly: a wrong or missing field, a field too many, a
// key given twice or a catalogue without models raise
// platform::FormatException "<fileName>:<line>:<column>: <cause>" (the
// position of the field at fault; of the end of the text for an empty
// catalogue). fileName is shown as given.
std::vector<PatientModelEntry> ReadPatientModels(std::string_view text,
                                                 std::string_view fileName = kPatientModelsFile);

// Registers every key of the catalogue as a model template: an object
// "Model" with the entry's ModelDefintion and the patient model properties
// (the walking radius of a grown-up). Keys already registered are left as
// they are, so loading the catalogue twice is harmless.
void RegisterPatientModelTemplates(const std::vector<PatientModelEntry>& models);

// Fills manager.PatientModels with one ModelDefintion per entry, in
// catalogue order, on objects below the manager's (ids "PatientModels/" +
// key, the same in every run, so a save refers to them again). The
// definitions save no record of their own: the catalogue makes them anew in
// every run, and a save made with another catalogue still loads.
// Definitions the manager held before are dropped.
void FillPatientModels(ModelManager& manager, const std::vector<PatientModelEntry>& models);

// Reads contentFolder/Characters/PatientModels.txt, registers its templates
// and fills manager. A missing or broken file raises
// platform::FormatException naming it relative to the content folder; the
// manager is left as it was then.
std::vector<PatientModelEntry> LoadPatientModels(const std::string& contentFolder, ModelManager& manager);
