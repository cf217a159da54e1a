#pragma once

// Template: a registered object template that fills a fresh root object with
// components and children.

#include <functional>
#include <string>

namespace platform::engine {

class GameObject;

// A registered object template ("prefab"): a builder that fills a fresh root
// object with its components, authored values and children. Instantiate runs
// it for every copy and holds the creation callbacks back until it returns.
class Template {
public:
  using Builder = std::function<void(GameObject& root)>;

  Template(std::string key, std::string name, Builder builder);

  // The resource path or content key it is registered under.
  const std::string& Key() const { return m_key; }
  // The name of its root object; copies are named "<name>(Clone)".
  const std::string& Name() const { return m_name; }
  // Fills root (already named) with the template's content.
  void Build(GameObject& root) const { m_builder(root); }

private:
  std::string m_key;
  std::string m_name;
  Builder m_builder;
};

}  // namespace platform::engine
