#include "platform/engine/Material.h"

namespace platform::engine {

Material::Material(std::string name, std::string shader) : m_name(std::move(name)), m_shader(std::move(shader)) {}

void Material::SetColor(std::string_view property, const Color& value) {
  auto it = m_colors.find(property);
  if (it != m_colors.end()) {
    it->second = value;
  } else {
    m_colors.emplace(std::string(property), value);
  }
}

Color Material::GetColor(std::string_view property) const {
  auto it = m_colors.find(property);
  return it != m_colors.end() ? it->second : Color::Clear();
}

void Material::SetFloat(std::string_view property, float value) {
  auto it = m_floats.find(property);
  if (it != m_floats.end()) {
    it->second = value;
  } else {
    m_floats.emplace(std::string(property), value);
  }
}

float Material::GetFloat(std::string_view property) const {
  auto it = m_floats.find(property);
  return it != m_floats.end() ? it->second : 0.0f;
}

bool Material::HasProperty(std::string_view property) const { return HasColor(property) || HasFloat(property); }

}  // namespace platform::engine
