#include "platform/engine/Material.h"

namespace platform::engine {
namespace {

// Sets the value under key, adding the key when it is new.
template <class Map, class V>
void Assign(Map& map, std::string_view key, const V& value) {
  auto it = map.find(key);
  if (it != map.end()) {
    it->second = value;
  } else {
    map.emplace(std::string(key), value);
  }
}

// The value under key; fallback when there is none.
template <class Map, class V>
V Lookup(const Map& map, std::string_view key, V fallback) {
  auto it = map.find(key);
  return it != map.end() ? it->second : fallback;
}

}  // namespace

Material::Material(std::string name, std::string shader) : m_name(std::move(name)), m_shader(std::move(shader)) {}

void Material::SetColor(std::string_view property, const Color& value) { Assign(m_colors, property, value); }

Color Material::GetColor(std::string_view property) const { return Lookup(m_colors, property, Color::Clear()); }

void Material::SetFloat(std::string_view property, float value) { Assign(m_floats, property, value); }

float Material::GetFloat(std::string_view property) const { return Lookup(m_floats, property, 0.0f); }

bool Material::HasProperty(std::string_view property) const { return HasColor(property) || HasFloat(property); }

}  // namespace platform::engine
