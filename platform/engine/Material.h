#pragma once

// Material: a shader's named properties with this material's values for them.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Color.h"

namespace platform::engine {

// A material: a shader's named properties with the values this material
// gives them. The stand-in draws nothing; it keeps the colour and float
// properties that were set, so appearance code can be tested. Materials are
// shared assets (std::shared_ptr); Renderer::GetMaterial hands out a copy of
// its own.
class Material {
public:
  explicit Material(std::string name, std::string shader = "Standard");
  // A copy with the same shader and values, named as the original.
  Material(const Material& other) = default;
  Material& operator=(const Material&) = delete;

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  const std::string& ShaderName() const { return m_shader; }

  void SetColor(std::string_view property, const Color& value);
  // The colour set under property; Color::Clear() when none was.
  Color GetColor(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  // The float set under property; 0 when none was.
  float GetFloat(std::string_view property) const;
  // True when a colour or a float was set under property.
  bool HasProperty(std::string_view property) const;
  bool HasColor(std::string_view property) const { return m_colors.find(property) != m_colors.end(); }
  bool HasFloat(std::string_view property) const { return m_floats.find(property) != m_floats.end(); }

  // Every colour and float set, by property name.
  const std::map<std::string, Color, std::less<>>& Colors() const { return m_colors; }
  const std::map<std::string, float, std::less<>>& Floats() const { return m_floats; }

private:
  std::string m_name;
  std::string m_shader;
  std::map<std::string, Color, std::less<>> m_colors;
  std::map<std::string, float, std::less<>> m_floats;
};

}  // namespace platform::engine
