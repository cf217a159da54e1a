#include "app/boot/BootPlayer.h"
#include "app/play/PlayContent.h"
#include "app/play/RunSetup.h"

#include <memory>
#include <ostream>

#include "casedata/records/CaseInfo.h"
#include "casedata/records/GameData.h"
#include "casedata/records/MedicalData.h"
#include "content/loader/DataFiles.h"
#include "content/loader/DataFilesIntializer.h"
#include "content/loader/DataLoader.h"
#include "platform/core/Exception.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"

namespace boot {

namespace {

// The play scene's part that needs a case: asks the loader for it as the
// patient spawner does, and keeps what it delivers.
class CaseRequest : public platform::engine::ScriptBehaviour {
public:
  CaseRequest(std::string name, std::shared_ptr<CasePrototype> slot, std::shared_ptr<bool> ended)
      : m_name(std::move(name)), m_slot(std::move(slot)), m_ended(std::move(ended)) {}

protected:
  void Start() override { StartCoroutine(Request()); }

private:
  platform::engine::Routine Request() {
    co_yield DataFiles::Instance().GetCase(m_name, m_slot);
    *m_ended = true;
  }

  std::string m_name;
  std::shared_ptr<CasePrototype> m_slot;
  std::shared_ptr<bool> m_ended;
};

}  // namespace

int BootAndPlay(play::PlayOptions options, const BootOptions& boot, std::ostream& out, std::ostream& err) {
  const play::RunSetup setup(options.seed, options.verbose, options.contentFolder, err);
  // The engine goes back to its start after the run (its objects, the
  // loader and its decoding workers).
  struct ResetEngine {
    ~ResetEngine() { platform::engine::Engine::Reset(); }
  } reset;

  play::EnsureIdentityRegistry();
  // The boot scene: its initializer creates the loader and waits for it.
  auto slot = std::make_shared<CasePrototype>();
  auto ended = std::make_shared<bool>(false);
  auto caseName = std::make_shared<std::string>(options.caseName);
  platform::engine::SceneManager::RegisterScene(play::kPlayScene, [slot, ended, caseName](platform::engine::Scene) {
    if (caseName->empty()) *caseName = play::FirstListedCase();
    // No case to ask for: the run ends without a request for "".
    if (caseName->empty()) {
      *ended = true;
      return;
    }
    platform::engine::GameObject::Create("CaseRequest")->AddComponent<CaseRequest>(*caseName, slot, ended);
  });
  auto* initializer = platform::engine::GameObject::Create("Boot")->AddComponent<DataFilesIntializer>();
  initializer->SceneToLoad = play::kPlayScene;

  const bool delivered = play::StepFrames([&] { return *slot || *ended; }, boot.maxFrames) && *slot;
  if (!delivered && caseName->empty()) {
    err << "notaufnahme: CaseList.xml: the case list names no case\n";
    return setup.Finish(1, err);
  }
  if (!delivered) {
    err << "notaufnahme: cannot load the case \"" << *caseName << "\" from the content folder\n";
    return setup.Finish(1, err);
  }
  options.caseName = *caseName;
  if (boot.defaultOrders) {
    try {
      options.orders = play::DefaultOrders(options.contentFolder, options.caseName);
    } catch (const platform::Exception& e) {
      err << "notaufnahme: " << e.MessageText() << "\n";
      return setup.Finish(1, err);
    }
  }

  play::PlayContent content;
  try {
    content = play::LoadedContent();
  } catch (const std::exception& e) {
    err << "notaufnahme: " << platform::ToInner(e)->MessageText() << "\n";
    return setup.Finish(1, err);
  }

  return setup.Finish(play::PlayPrototype(options, content, **slot, out, err), err);
}

}  // namespace boot
