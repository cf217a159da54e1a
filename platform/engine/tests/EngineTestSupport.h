#pragma once

// Shared pieces of the engine tests: a fixture that resets the engine while
// the test's journal still exists, and a probe component that writes every
// callback it receives into that journal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Transform.h"

namespace enginetest {

using Journal = std::vector<std::string>;

class EngineTest : public ::testing::Test {
protected:
  // Everything the engine still holds goes before the journal it writes to.
  void TearDown() override { platform::engine::Engine::Reset(); }

  // The journal entries that begin with prefix, in order.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : journal) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }

  Journal journal;
};

// Writes "<label>.<callback>" for each lifecycle callback.
class Probe : public platform::engine::ScriptBehaviour {
public:
  Probe(Journal* journal, std::string label) : m_journal(journal), m_label(std::move(label)) {}

  void Note(const std::string& what) { m_journal->push_back(m_label + "." + what); }
  // FixedUpdate is noted only when asked for: most tests run frames long
  // enough to contain fixed steps without caring about them.
  void NoteFixedSteps() { m_noteFixed = true; }
  const std::string& Label() const { return m_label; }

protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override {
    if (m_noteFixed) Note("FixedUpdate");
  }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  Journal* m_journal;
  std::string m_label;
  bool m_noteFixed = false;
};

// A component with no callbacks of its own, for look-ups.
class Marker : public platform::engine::ScriptBehaviour {
public:
  explicit Marker(int v = 0) : value(v) {}
  int value;
};

class OtherMarker : public Marker {
public:
  using Marker::Marker;
};

}  // namespace enginetest
