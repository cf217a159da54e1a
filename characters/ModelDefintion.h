#pragma once

// ModelDefintion: a model's content key, gender, age and build, as catalogues
// and models carry it.

#include <string>

#include "baselib/UniqueID.h"
#include "characters/ModelTypes.h"

// Describes a model: its content key, gender, age and build. The patient
// model catalogue is a list of these; a model carries one too. All four
// fields are saved.
class ModelDefintion : public UniqueID {
public:
  std::string AssetBundleName;
  Models::Genders Gender = Models::Genders::Random;
  AgeTypes AgeType = AgeTypes::Kid;
  BodyTypes BodyType = BodyTypes::Thin;
};
