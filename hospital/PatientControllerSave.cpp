// PatientController: the saved state and the resume of a loaded patient.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/StateMachineData.h"
#include "hospital/Bed.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "platform/core/Log.h"
#include "scripting/caseengine/StateLogic.h"

using platform::Log;

namespace {

const char* Flag(bool value) { return value ? "True" : "False"; }

// The runtime case as XML: the case data, its list entry and its machines,
// each in the data model's XML mapping.
Ptr<XmlData> CaseNode(const Case& c) {
  auto node = std::make_shared<XmlData>();
  node->Add("CaseData", Str(SerializationHelper::WriteDataToString<CaseData>(c.CaseData(), false)));
  if (c.InfoData()) node->Add("CaseInfo", Str(SerializationHelper::WriteDataToString<CaseInfo>(c.InfoData(), false)));
  node->Add("StateMachines", Str(SerializationHelper::WriteDataToString<std::vector<Ptr<StateMachineData>>>(
                                 c.StateMachineData(), false)));
  return node;
}

// The case written by CaseNode; fails as a whole on a broken part.
Ptr<Case> ReadCase(const XmlData& node) {
  Ptr<CaseData> data = SerializationHelper::ReadDataFromString<CaseData>(node.GetStr("CaseData"));
  if (!data) throw platform::InvalidOperationException("the case has no CaseData");
  std::vector<Ptr<StateMachineData>> machines;
  if (node.Contains("StateMachines"))
    machines = SerializationHelper::ReadDataFromString<std::vector<Ptr<StateMachineData>>>(node.GetStr("StateMachines"));
  auto c = std::make_shared<Case>(data, std::move(machines));
  if (node.Contains("CaseInfo")) c->SetInfoData(SerializationHelper::ReadDataFromString<CaseInfo>(node.GetStr("CaseInfo")));
  return c;
}

}  // namespace

Ptr<SaveGameData> PatientController::Save() {
  Log::Info("Save component: " + Name());
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = NPC::Save();
  XmlData& xml = *data->XmlData;
  xml.Add("first_assigned", Flag(firstAssignmentToBed));
  if (cas) {
    xml.Add("Case", CaseNode(*cas));
    if (Ptr<::StateMachineData> main = StateMachineData())
      xml.Add("SMData", Str(SerializationHelper::WriteDataToString<::StateMachineData>(main, false)));
  }
  xml.Add("Active", Flag(m_patientActive));
  if (stateController) xml.Add("StateLogicStarted", Str(std::string()));
  xml.Add("MedicalHistory", Flag(MedicalHistoryRequested));
  if (::Bed* current = Bed()) {
    data->Save_uID_Ref("Bed", current, true);
    if (current->IsExtern()) xml.Add("Extern", "True");
  }
  if (::INurseManagerLogic* pool = NurseManager()) xml.Add("NM", Str(pool->ID));
  return data;
}

void PatientController::Load(const Ptr<LoadGameData>& data) {
  NPC::Load(data ? data->BaseData : nullptr);
  if (!data || !data->XmlData) return;
  const XmlData& xml = *data->XmlData;
  try {
    xml.GetBool("first_assigned", [this](bool value) { firstAssignmentToBed = value; });
    xml.GetBool("Active", [this](bool value) { m_patientActive = value; });
  } catch (const platform::Exception& e) {
    throw LoadingException(this, e.Message().value_or(e.what()));
  }
  if (Ptr<XmlData> node = xml.GetXmlData("Case")) {
    try {
      cas = ReadCase(*node);
    } catch (const std::exception& e) {
      throw LoadingException(this, std::string("Case: ") + e.what());
    }
    InitInterpreter();
  }
  if (xml.Contains("StateLogicStarted")) {
    if (cas) {
      StartStateMachine(true);
    } else {
      Log::Error("The patient " + ID + " was saved with a running case engine but without case");
    }
  }
  if (auto* saved = dynamic_cast<::Bed*>(data->Load_uID_Ref("Bed"))) {
    SetBed(saved);
    if (xml.Contains("Extern")) saved->SetExtern();
  }
  bool historyRequested = false;
  try {
    xml.GetBool("MedicalHistory", [&historyRequested](bool value) { historyRequested = value; });
  } catch (const platform::Exception& e) {
    throw LoadingException(this, e.Message().value_or(e.what()));
  }
  if (historyRequested) RequestMedicalHistory();
  UpdateSkinColor();

  // A loaded patient resumes as a bound one does: listed, known to its
  // action manager, its clock running (or armed) and, once it had a bed,
  // its mood decaying.
  if (cas) {
    Register();
    if (m_patientActive) StartOrArmTimers();
  }
  // The registry saves no assignments: it learns this patient's again.
  if (PatientManager* registry = PatientManager::Current()) registry->RestoreAssignment(this);
  if (!firstAssignmentToBed) StartMoodDecay();
}
