#pragma once

// TemplateRequest: an asynchronous template look-up that completes at the
// next frame boundary.

#include <memory>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Template.h"

namespace platform::engine {

class TemplateCatalogue;

// An asynchronous template look-up (TemplateCatalogue::LoadAsync); it
// completes at the next frame boundary.
class TemplateRequest final : public AsyncOperation {
public:
  // The template once done; null before, and when the key is unknown.
  const Template* Result() const { return m_template.get(); }

private:
  friend class TemplateCatalogue;
  void Finish(std::shared_ptr<const Template> found) {
    m_template = std::move(found);
    Complete();
  }

  std::shared_ptr<const Template> m_template;
};

}  // namespace platform::engine
