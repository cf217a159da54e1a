/*
 * Registers and looks up templates in the world's map, which holds them as shared pointers to
 * const. Load searches at once and returns a raw pointer, while LoadAsync queues a boundary task
 * that searches later and gives the request a shared pointer.
 */
#include "platform/engine/TemplateCatalogue.h"

#include "platform/core/Exception.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {

Template::Template(std::string key, std::string name, Builder builder)
    : m_key(std::move(key)), m_name(std::move(name)), m_builder(std::move(builder)) {}

const Template& TemplateCatalogue::Register(std::string key, Template::Builder builder,
                                            std::optional<std::string> name) {
  if (key.empty()) throw ArgumentException("A template needs a key.", "key");
  if (!builder) throw ArgumentNullException("builder");
  auto& templates = detail::World::Get().templates;
  if (templates.contains(key)) throw ArgumentException("A template is already registered as [" + key + "]", "key");
  // "Prefabs/Bed" gives "Bed". Without a slash rfind returns npos, and adding 1 wraps to 0, so the
  // whole key is the name.
  std::string rootName = name ? std::move(*name) : key.substr(key.rfind('/') + 1);
  auto entry = std::make_shared<const Template>(key, std::move(rootName), std::move(builder));
  // Taken before entry is moved into the map; the move leaves the template at its address, so the
  // reference stays valid.
  const Template& result = *entry;
  templates.emplace(std::move(key), std::move(entry));
  return result;
}

bool TemplateCatalogue::Contains(std::string_view key) { return detail::World::Get().templates.contains(key); }

const Template* TemplateCatalogue::Load(std::string_view key) {
  const auto& templates = detail::World::Get().templates;
  auto it = templates.find(key);
  return it != templates.end() ? it->second.get() : nullptr;
}

std::shared_ptr<TemplateRequest> TemplateCatalogue::LoadAsync(std::string_view key) {
  auto request = std::make_shared<TemplateRequest>();
  // The key is copied because the caller's view may be gone when the task runs. A template
  // registered before then is still found.
  detail::World::Get().boundaryTasks.push_back([request, key = std::string(key)] {
    const auto& templates = detail::World::Get().templates;
    auto it = templates.find(key);
    request->Finish(it != templates.end() ? it->second : nullptr);
  });
  return request;
}

std::vector<std::string> TemplateCatalogue::Keys() {
  std::vector<std::string> keys;
  for (const auto& [key, entry] : detail::World::Get().templates) keys.push_back(key);
  return keys;
}

}  // namespace platform::engine
