#pragma once

// The shipped content booted as the game boots it, a case read from its
// sources and the shipped hospital built and running: the common start of
// the benchmarks that measure the game's own patients. Run from the source
// root.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/play/HeadlessPlayer.h"
#include "app/play/PlayContent.h"
#include "app/play/PlayScene.h"
#include "casedata/records/Case.h"
#include "platform/core/Paths.h"

namespace bench {

struct ShippedHospital {
  play::PlayContent content;
  Case prototype;
  std::unique_ptr<play::PlayScene> scene;
};

// Boots the content folder, reads caseName from its sources and builds the
// hospital with its scenario running. A content folder that does not boot
// ends the benchmark program with one line on stderr.
inline ShippedHospital BootShippedHospital(const std::string& caseName) {
  ShippedHospital s;
  const std::string folder = platform::Paths::ContentFolder();
  if (!play::BootContent({})) {
    std::fprintf(stderr, "the content loader did not finish its start-up load\n");
    std::abort();
  }
  s.content = play::LoadedContent();
  s.prototype = play::LoadCaseSource(folder, caseName);
  s.scene = play::PlayScene::Build(folder);
  s.scene->StartRunning();
  return s;
}

}  // namespace bench
