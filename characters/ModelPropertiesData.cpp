/*
 * Builds a full appearance record from the six indices of a base record, leaving skinColor null.
 */
#include "characters/ModelPropertiesData.h"

ModelPropertiesData::ModelPropertiesData(const ModelPropertiesBaseData& other) {
  bodyIndex = other.bodyIndex;
  shoeIndex = other.shoeIndex;
  topsIndex = other.topsIndex;
  bottomsIndex = other.bottomsIndex;
  hatsIndex = other.hatsIndex;
  eyewearIndex = other.eyewearIndex;
}
