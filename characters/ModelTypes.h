#pragma once

// What a model shows: gender, age and build.
namespace Models {
enum class Genders { Random = 0, Male = 1, Female = 2 };
}

enum class AgeTypes { Kid = 0, Teenage = 1, Grownup = 2, Midage = 3, Old = 4, Senior = 5 };

enum class BodyTypes { Thin = 0, Normal = 1, Big = 2 };
