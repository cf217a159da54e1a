#pragma once

// TemplateCatalogue: the one catalogue of object templates, by resource path
// or content key.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Template.h"
#include "platform/engine/TemplateRequest.h"

namespace platform::engine {

// The one catalogue of object templates, keyed by resource path ("Prefabs/Bed")
// or content key: what the resource folder and downloadable content offer.
class TemplateCatalogue {
public:
  // Registers a template. Its root name defaults to the key's text after
  // the last "/". An empty key, a missing builder or a key registered twice
  // raises ArgumentException.
  static const Template& Register(std::string key, Template::Builder builder,
                                  std::optional<std::string> name = std::nullopt);
  static bool Contains(std::string_view key);
  // The template under key; null when there is none.
  static const Template* Load(std::string_view key);
  // The same, completing at the next frame boundary (progress 0 until then).
  static std::shared_ptr<TemplateRequest> LoadAsync(std::string_view key);
  // Every key, in order.
  static std::vector<std::string> Keys();
};

}  // namespace platform::engine
