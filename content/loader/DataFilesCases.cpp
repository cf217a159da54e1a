// Case prototypes on demand: the cache, the reads of packed case files from
// the content folder or downloadable content, and their decoding on the
// shared worker pool.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "casedata/base/ObjectCopier.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/StateMachineData.h"
#include "content/loader/DataFiles.h"
#include "content/loader/DataLoader.h"
#include "content/loader/detail/CaseLoad.h"
#include "content/loader/detail/FileRead.h"
#include "platform/core/Log.h"
#include "platform/engine/ContentAssets.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/WorkerPool.h"
#include "platform/engine/YieldInstruction.h"

using content::detail::CaseLoad;
using platform::Log;
using platform::engine::Routine;

namespace content::detail {
namespace {

std::atomic<int> g_counter{0};

// The decode hook, read by each decode job when it is posted.
struct Decoders {
  // Held while hook is set or copied, because SetDecodeHook and StartDecoder may run on different
  // threads.
  std::mutex mutex;
  DataFiles::DecodeHook hook;
};

// The function-local static is built on first use, so the hook can be set during static
// initialization of another source file without depending on its order.
Decoders& TheDecoders() {
  static Decoders decoders;
  return decoders;
}

}  // namespace

// fetch_add returns the old value, so the added 1 gives each caller its own new count: the first
// decode after a reset gets 1, the next 2, even when two workers arrive together.
int AdvanceCounter() { return g_counter.fetch_add(1) + 1; }
int Counter() { return g_counter.load(); }
void ResetCounter() { g_counter.store(0); }

}  // namespace content::detail

namespace {

// The content key of a case: a name ending ".kxc" loses every ".kxc".
std::string ParvaneKey(std::string key) {
  // The search restarts from the beginning after each removal. "Ward.kxc.kxc" becomes "Ward" and
  // "a.kxcb.kxc" becomes "ab", while "a.kxcb" does not end in the suffix and stays as it is.
  if (key.ends_with(".kxc"))
    for (std::size_t at; (at = key.find(".kxc")) != std::string::npos;) key.erase(at, 4);
  return key;
}

}  // namespace

std::int32_t DataFiles::LoadedCasesCounter() { return content::detail::Counter(); }

// Takes effect for decodes posted later; a job already posted carries its own copy of the earlier
// hook.
void DataFiles::SetDecodeHook(DecodeHook hook) {
  std::lock_guard lock(content::detail::TheDecoders().mutex);
  content::detail::TheDecoders().hook = std::move(hook);
}

void DataFiles::JoinDecoders() { platform::engine::WorkerPool::WaitSharedIdle(); }

// The result has three states that callers must keep apart: nullopt means no entry, a null
// prototype means an entry reserved for a load that has not delivered, and a non-null prototype is
// a decoded case.
std::optional<CasePrototype> DataFiles::CachedCase(const std::string& name) const {
  for (const auto& [key, value] : m_cases)
    if (key == name) return value;
  return std::nullopt;
}

// Skips the reserved entries whose prototype is still null, unlike LoadedCaseNames, which lists
// them too.
std::vector<std::string> DataFiles::ActiveCases() const {
  std::vector<std::string> names;
  for (const auto& [key, value] : m_cases)
    if (value) names.push_back(key);
  return names;
}

std::vector<std::string> DataFiles::LoadedCaseNames() const {
  std::vector<std::string> names;
  for (const auto& entry : m_cases) names.push_back(entry.first);
  return names;
}

// Removing an entry that a GetCase request is still waiting for makes that request end with an
// error at its next check, since it reads a missing entry as a failed load.
void DataFiles::RemoveFromCache(const std::string& name) {
  std::erase_if(m_cases, [&](const auto& entry) { return entry.first == name; });
}

// Before start-up has finished the name is only queued, and LoadData starts the queued requests
// once the default sub machines are in place.
void DataFiles::PreloadCase(const std::string& name) {
  Log::Info("Preload case: " + name);
  if (LoadingCompleted)
    StartCoroutine(GetCase(name));
  else
    preloadCaseList.push_back(name);
}

// Reserves a null entry for an unknown name, starts a load unless the case is already decoded,
// then polls the cache until the entry is filled or gone. The result goes to out, if given, and is
// also yielded; on failure out is left untouched.
Routine DataFiles::GetCase(std::string name, std::shared_ptr<CasePrototype> out) {
  const double start = platform::engine::RealClock::Now();
  std::optional<CasePrototype> entry = CachedCase(name);
  if (entry)
    Log::Info("Loading cached case file: " + name);
  else
    m_cases.emplace_back(name, nullptr);
  // The entry must exist before the polling below, which takes a missing one as failure. A second
  // request for a name that is still loading starts another load, which is why loads are counted
  // per name in m_loadsInFlight.
  if (!entry || !*entry) StartCoroutine(LoadCasesFromFile({name}));
  // A request run by another object must not outlive the loader.
  const platform::engine::Handle<DataFiles> self(this);
  for (;;) {
    if (!self) co_return;
    entry = CachedCase(name);
    if (entry && *entry) {
      Log::Info("Case prototype loaded: " + name + " time: " + content::detail::MillisecondsSince(start));
      if (out) *out = *entry;
      co_yield *entry;
      co_return;
    }
    if (!entry) {
      // Every load of the name has given up and cleared the entry.
      Log::Error("The case " + name + " could not be loaded");
      co_return;
    }
    co_yield nullptr;
  }
}

// Ends one failed load of a name. With two loads running, the first failure lowers the count from
// 2 to 1 and keeps the entry, so requests go on waiting; the second reaches 0 and removes the
// entry if it is still null, which ends them.
void DataFiles::ForgetFailedCase(const std::string& name) {
  int& inFlight = m_loadsInFlight[name];
  if (inFlight > 0) --inFlight;
  if (inFlight > 0) return;
  m_loadsInFlight.erase(name);
  // Only an entry that is still empty goes: a case another load stored stays.
  const std::optional<CasePrototype> entry = CachedCase(name);
  if (entry && !*entry) RemoveFromCache(name);
}

Routine DataFiles::LoadCasesFromFile(std::vector<std::string> caseNames) {
  // Only decoded cases are dropped here; a name with a null entry must stay, because that is how
  // GetCase hands it over.
  std::erase_if(caseNames, [this](const std::string& c) {
    const std::optional<CasePrototype> entry = CachedCase(c);
    return entry && *entry;
  });
  const int n = static_cast<int>(caseNames.size());
  casefiles = numCasesToLoad = n;
  SetLOADINFO("Loading Case: 1 /" + std::to_string(n));
  auto load = std::make_shared<CaseLoad>();
  // Counted before the first yield, so that another load of the same name failing in the meantime
  // does not clear the entry this one is going to fill.
  for (const std::string& c : caseNames) ++m_loadsInFlight[c];

  for (const std::string& c : caseNames) {
    auto bytes = std::make_shared<std::optional<Bytes>>();
    // The content folder is asked first. A read that finds nothing leaves bytes unset, which
    // selects the downloadable content below; source follows the choice so that a decode error
    // names the right origin.
    co_yield GetSollerbyCaseData(c, bytes);
    std::string source = ContentName(content::detail::SollerbyPath(Config.Path_Cases, c, ".kxc"));
    if (!*bytes) {
      co_yield GetParvaneCaseData(c, bytes);
      source = "content asset [" + ParvaneKey(c) + "]";
    }
    if (*bytes && !(*bytes)->empty()) {
      StartDecoder(std::move(**bytes), c, load->Add(c, source), load);
    } else {
      Log::Error(c + " could not be loaded from Parvane OR Sollerby");
      // No decoder for this case: its requests end instead of waiting.
      ForgetFailedCase(c);
    }
  }

  while (load->AnyPending()) co_yield platform::engine::WaitForEndOfFrame();

  // Results are copied out under the load's mutex, and the cache is changed here rather than by
  // the workers, so m_cases itself needs no lock against them.
  std::vector<CasePrototype> decoded;
  {
    std::lock_guard lock(load->mutex);
    for (std::size_t i = 0; i < load->state.size(); ++i) {
      if (load->state[i] == CaseLoad::Slot::Filled) {
        decoded.push_back(load->cases[i]);
      } else {
        ForgetFailedCase(load->names[i]);
      }
    }
  }
  for (const CasePrototype& c : decoded) {
    // StartDecoder set this name to the requested one, so the search finds the entry reserved by
    // GetCase. If that was removed meanwhile, the case is appended as a new entry.
    const std::string key = platform::TextOf(c->CaseData()->Name());
    auto it = std::find_if(m_cases.begin(), m_cases.end(), [&](const auto& e) { return e.first == key; });
    if (it != m_cases.end())
      it->second = c;
    else
      m_cases.emplace_back(key, c);
    // The successful counterpart of ForgetFailedCase: the load is counted off, but the entry
    // stays.
    int& inFlight = m_loadsInFlight[key];
    if (--inFlight <= 0) m_loadsInFlight.erase(key);
  }

  // The cases are already in the cache at this point, so waiting requests can finish while images
  // and medical data are still loading.
  SetLOADINFO("Loading Images...");
  co_yield StartCoroutine(DataLoader::PreloadImages());

  // Collects the distinct versions of all cached cases, not just this batch, compared by value and
  // not by pointer. The current version is added if absent; versions already loaded cost little,
  // as LoadVersioned returns early for them.
  std::vector<Ptr<VersionData>> versions;
  auto known = [&versions](const Ptr<VersionData>& v) {
    return std::any_of(versions.begin(), versions.end(), [&](const Ptr<VersionData>& w) { return VersionData::Equal(v, w); });
  };
  for (const auto& [key, c] : m_cases)
    if (c && c->CaseData() && c->CaseData()->Version() && !known(c->CaseData()->Version()))
      versions.push_back(c->CaseData()->Version());
  if (!known(VersionData::CurrentVersion())) versions.push_back(VersionData::CurrentVersion());
  std::string text = "Versions to load:\n ";
  for (const Ptr<VersionData>& v : versions) text += v->ToString() + "\n";
  Log::Info(text);
  for (const Ptr<VersionData>& v : versions) co_yield StartCoroutine(LoadMedicalDataFromFile(v));
}

void DataFiles::StartDecoder(Bytes bytes, const std::string& name, int index, const std::shared_ptr<CaseLoad>& load) {
  // The worker takes its bytes, its slot and a snapshot of the default sub
  // machines (filled by start-up before any case is decoded); it touches
  // nothing else of the loader.
  auto defaults = std::make_shared<const std::map<std::string, Ptr<::StateMachineData>>>(DefaultSubStateMachines);
  // Copied here because the job must not read the loader's members from a worker thread.
  const int total = numCasesToLoad;
  DecodeHook hook;
  {
    // The hook is copied under the lock and called later without it, so a slow hook does not block
    // SetDecodeHook.
    std::lock_guard lock(content::detail::TheDecoders().mutex);
    hook = content::detail::TheDecoders().hook;
  }
  const std::string source = load->Source(index);
  const std::uint64_t budget = Config.CaseArchiveReadBudget;
  // Decoded on the shared worker pool (below normal priority), never on the
  // main thread's time outside the deterministic mode.
  platform::engine::WorkerPool::Shared().Post([bytes = std::move(bytes), name, source, index, load, defaults, total, hook, budget] {
    if (hook) hook(name);
    Case decoded;
    try {
      decoded = DataLoader::GetCaseData(bytes, budget);
    } catch (const std::exception& e) {
      Log::Error("Error Loading data for Case " + name +
                 " Exception: " + content::detail::ArchiveFailure(source, bytes, false, e, budget));
      ThrowError("Der Fall \"" + name + "\" konnte nicht geladen werden");
      load->Fail(index);
      return;
    }
    // Overrides the name stored in the file: LoadCasesFromFile uses this name as the cache key,
    // and a different one would leave the requested entry empty.
    decoded.CaseData()->SetName(name);
    // An unknown sub machine is logged and left out; the case itself still loads.
    for (const Str& sub : decoded.CaseData()->DefaultSubStateMachines()) {
      const auto it = defaults->find(platform::TextOf(sub));
      if (it == defaults->end()) {
        Log::Error("Cannot find DefaultSubStateMachine " + platform::TextOf(sub));
        continue;
      }
      // The snapshot copies the map but still points to the same records, so each case gets its
      // own clone instead of sharing one with the others.
      decoded.StateMachineData().push_back(ObjectCopier::Clone<::StateMachineData>(it->second, true));
    }
    load->Fill(index, std::make_shared<const Case>(std::move(decoded)));
    const int count = content::detail::AdvanceCounter();
    SetLOADINFO("Loading Case: " + std::to_string(count) + "/" + std::to_string(total));
  });
}

// Sets out only when the read delivered bytes; an unset out is the caller's sign to try the next
// source. The caller must pass a non-null out.
Routine DataFiles::GetSollerbyCaseData(std::string name, std::shared_ptr<std::optional<Bytes>> out) {
  auto read = std::make_shared<content::detail::FileRead>();
  co_yield content::detail::ReadFromSollerby(content::detail::SollerbyPath(Config.Path_Cases, name, ".kxc"), read);
  if (read->bytes.empty()) co_return;
  Log::Info("Loaded CaseData with ID: " + name + " from Sollerby");
  *out = std::move(read->bytes);
  co_yield **out;
}

// Follows the same contract as GetSollerbyCaseData, but asks by content key, so "Ward.kxc" is
// requested as "Ward". A success without a result counts as an error.
Routine DataFiles::GetParvaneCaseData(std::string key, std::shared_ptr<std::optional<Bytes>> out) {
  key = ParvaneKey(key);
  auto operation = platform::engine::ContentAssets::LoadBytesAsync(key);
  while (!operation->IsDone()) co_yield nullptr;
  if (operation->Status() != platform::engine::OperationStatus::Succeeded || !operation->Result()) {
    Log::Error("Error loading Case with ID: " + key + " " + operation->ErrorText());
    co_return;
  }
  Log::Info("Loaded CaseData with ID: " + key + " from Parvane");
  *out = *operation->Result();
  co_yield **out;
}
