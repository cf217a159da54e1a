/*
 * Checks the content loader at each end of frame until it reports being initialized, and only then
 * starts loading the configured scene beside the current one.
 */
#include "content/loader/DataFilesIntializer.h"

#include "content/loader/DataFiles.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/YieldInstruction.h"

void DataFilesIntializer::Start() { StartCoroutine(WaitForData()); }

platform::engine::Routine DataFilesIntializer::WaitForData() {
  while (!DataFiles::Instance().Initialized()) co_yield platform::engine::WaitForEndOfFrame();
  platform::engine::SceneManager::LoadSceneAsync(SceneToLoad, platform::engine::LoadSceneMode::Additive);
}
