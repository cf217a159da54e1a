#pragma once

// The categories (tabs) of the patient menu. Their names are used in texts:
// the title key "GUI_" + name and the screen-visit name
// "PatientMenuCategory_" + name.
enum class CategoryNames {
  Ambulance = 0,
  Anamnesis = 1,
  Examinations = 2,
  Treatments = 3,
  Labs = 4,
  Diagnosis = 5,
  Transfer = 6,
  Dialogue = 7,
  EKG_Overview = 8,
  Archiv = 9,
  PatientManagement = 10,
  CaseFile = 11,
  PatientOverview = 12,
};

// The name of a category ("Anamnesis"); a value outside the list gives its number.
const char* CategoryNameText(CategoryNames value);
