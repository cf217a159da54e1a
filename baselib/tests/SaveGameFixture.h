#pragma once

// A small emergency-ward scene for the save game tests and the benchmark:
// a manager, a runtime trolley made from a template, a patient chart shared
// by two components, a linked pair of connector ends, and a monitor that is
// a child of its bed and saves its place in the hierarchy.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "baselib/AutoSaver.h"
#include "baselib/BaseLibTypes.h"
#include "baselib/Connector.h"
#include "baselib/ISavable.h"
#include "baselib/Manager.h"
#include "baselib/SaveGame.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "platform/core/Base64.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/testing/FileText.h"

namespace wardscene {

inline std::string ReadFile(const std::string& path) { return platform::testing::FileText(path); }

inline void WriteFile(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A ".kxg" text: the given length prefix and bytes, in Base64.
inline std::string Packed(std::uint32_t prefix, std::string_view gzip) {
  std::string block;
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<char>((prefix >> (8 * i)) & 0xFF));
  block += gzip;
  return platform::Base64Encode(block);
}

using Link = Connector<std::int32_t, std::int32_t>;

// A patient chart, shared by the bed and the patient.
class Chart : public platform::Reflectable, public ISavable {
public:
  Str Diagnosis;
  std::string Note;
  void Load(const Ptr<XmlData>& data) override { Note = data ? data->GetStr("note").value_or("") : ""; }
  Ptr<XmlData> Save() override {
    auto node = std::make_shared<XmlData>();
    node->Add("note", Str(Note));
    return node;
  }
};

class WardManager : public Manager {
public:
  std::int32_t Beds = 0;
};

class Trolley : public UniqueID {
public:
  using UniqueID::UniqueID;
  std::int32_t Supplies = 0;
};

class BedSpot : public UniqueID {
public:
  using UniqueID::UniqueID;
  Ptr<Chart> Patient;
  Ptr<Link> End;
};

class PatientSpot : public UniqueID {
public:
  using UniqueID::UniqueID;
  Ptr<Chart> Record;
  Ptr<Link> End;
};

// Saves its own record by hand and keeps its place under the bed.
class Monitor : public UniqueID {
public:
  using UniqueID::UniqueID;
  std::int32_t Rate = 0;
  int loads = 0;
  bool SaveHierarchy() override { return true; }
  Ptr<SaveGameData> Save() override {
    auto record = std::make_shared<SaveGameData>();
    record->XmlData->Add("rate", Rate);
    return record;
  }
  void Load(const Ptr<LoadGameData>& data) override {
    ++loads;
    Rate = data->XmlData->GetInt("rate");
  }
};

inline void Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    baselib::EnsureSaveGameTypesRegistered();
    platform::TypeRegistry::Global().AddModule("wardscene", [](platform::TypeModule& m) {
      Link::Describe(m, "Ward");
      m.Class<Chart>("PatientChart").Namespace("Ward").Field("Diagnosis", &Chart::Diagnosis).Save();
      m.Class<WardManager>("WardManager").Namespace("Ward").NoFactory().Field("Beds", &WardManager::Beds).Save();
      m.Class<Trolley>("WardTrolley").Namespace("Ward").NoFactory().Field("Supplies", &Trolley::Supplies).Save();
      m.Class<BedSpot>("WardBed")
          .Namespace("Ward")
          .NoFactory()
          .Field("Patient", &BedSpot::Patient).Save()
          .Field("End", &BedSpot::End).Save();
      m.Class<PatientSpot>("WardPatient")
          .Namespace("Ward")
          .NoFactory()
          .Field("Record", &PatientSpot::Record).Save()
          .Field("End", &PatientSpot::End).Save();
    });
  });
  // Templates go with every engine reset.
  if (!platform::engine::TemplateCatalogue::Contains("Prefabs/Trolley"))
    platform::engine::TemplateCatalogue::Register("Prefabs/Trolley", [](platform::engine::GameObject& root) {
      root.AddComponent<Trolley>();
    });
}

struct Ward {
  WardManager* manager = nullptr;
  BedSpot* bed = nullptr;
  PatientSpot* patient = nullptr;
  Monitor* monitor = nullptr;
};

// The authored part of the scene, as a scene load builds it: every object a
// root, nothing set yet. Beds beyond the first get ids "Bed<n>" and so on.
inline Ward BuildAuthored(int beds = 1) {
  using platform::engine::GameObject;
  Ward w;
  GameObject* managers = GameObject::Create("Manager");
  w.manager = managers->AddComponent<WardManager>();
  managers->AddComponent<TimeManager>();
  for (int i = 1; i <= beds; ++i) {
    const std::string n = std::to_string(i);
    auto* bed = GameObject::Create("Bett")->AddComponent<BedSpot>("Bed" + n);
    auto* patient = GameObject::Create("Patient")->AddComponent<PatientSpot>("Patient" + n);
    if (i == 1) patient->GetGameObject()->AddComponent<platform::nav::NavMeshAgent>();
    auto* monitor = GameObject::Create("Monitor")->AddComponent<Monitor>("Monitor" + n);
    if (i == 1) {
      w.bed = bed;
      w.patient = patient;
      w.monitor = monitor;
    }
  }
  return w;
}

// Puts the ward into the state that a session of play leaves: names and
// tags, the trolley, the shared chart, the linked ends, the monitor under
// its bed.
inline void Play(int beds = 1) {
  auto& registry = *UniqueIDManager::Instance();
  for (int i = 1; i <= beds; ++i) {
    const std::string n = std::to_string(i);
    auto* bed = static_cast<BedSpot*>(registry.GetObjectByUniqueID("Bed" + n));
    auto* patient = static_cast<PatientSpot*>(registry.GetObjectByUniqueID("Patient" + n));
    auto* monitor = static_cast<Monitor*>(registry.GetObjectByUniqueID("Monitor" + n));
    bed->GetGameObject()->SetName("Bett " + n);
    bed->Tag = "Schockraum";
    patient->GetGameObject()->SetName("Frau Müller " + n);
    auto chart = std::make_shared<Chart>();
    chart->Diagnosis = "Pneumonie";
    chart->Note = "Sauerstoff 2 l/min";
    bed->Patient = chart;
    patient->Record = chart;
    bed->End = std::make_shared<Link>(i);
    patient->End = std::make_shared<Link>(100 + i);
    bed->End->Set(patient->End);
    monitor->Rate = 80 + i;
    monitor->GetTransform()->SetParent(bed->GetTransform());
  }
  registry.GetUniqueIDComponents<WardManager>().front()->Beds = beds;
  auto* trolley = registry.Instantiate("Prefabs/Trolley")->GetComponent<Trolley>();
  trolley->Supplies = 12;
}

}  // namespace wardscene
