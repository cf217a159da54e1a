#include "hospital/PatientScriptFunctions.h"

#include <string>

#include "casedata/base/KovantException.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/Task.h"

namespace {

Ptr<TextLabData> FindValue(const PatientData& patient, const std::string& id) {
  for (const auto& v : patient.Stats())
    if (v && v->ID() == id) return v;
  return nullptr;
}

std::string TextArgument(const qsl::Value& v) {
  if (!v.IsText()) throw QSLException("The value id must be a string", std::string());
  return std::string(v.AsText());
}

Ptr<TextLabData> ExistingValue(const PatientData& patient, const std::string& id, const char* code) {
  Ptr<TextLabData> v = FindValue(patient, id);
  if (!v) throw QSLException("The Patient value ID " + id + " does not exist", std::string(code));
  return v;
}

int WholeArgument(const qsl::Value& v) { return platform::num::FloatToInt32(qsl::ToDouble(v)); }

// The three scripts of a linear change of a value; the update adds step.
void AddLinearTask(const std::shared_ptr<Interpreter>& interpreter, PatientData& patient, const std::string& id,
                   float step, int deferment, int duration) {
  const std::string stepText = platform::num::FormatGeneral(step);
  auto task = std::make_shared<Task>(interpreter, deferment, duration,
                                     std::string("Print('BeginTask: ','" + id + " '," + id + ");"),
                                     std::string("Modify('" + id + "'," + stepText + ");"),
                                     std::string("Print('EndTask: ','" + id + " '," + id + ");"));
  patient.History()->Tasks.push_back(std::move(task));
}

}  // namespace

void AddPatientValueFunctions(const std::shared_ptr<Interpreter>& interpreter, const Ptr<PatientData>& patient) {
  std::weak_ptr<PatientData> weak = patient;
  const auto self = [weak]() -> PatientData& {
    auto p = weak.lock();
    if (!p) throw KovantException("The patient of this interpreter no longer exists");
    return *p;
  };
  std::weak_ptr<Interpreter> weakInterpreter = interpreter;

  for (const auto& value : patient->Stats()) {
    if (!value || !value->ID()) continue;
    const std::string id = *value->ID();
    interpreter->AddFunction(QSLFunction(id, 0, [self, id](std::span<const qsl::Value>) -> qsl::Value {
      return self().GetMedData(id);
    }));
  }
  interpreter->AddFunction(QSLFunction("Get", 1, [self](std::span<const qsl::Value> args) -> qsl::Value {
    const Ptr<TextLabData> v = ExistingValue(self(), TextArgument(args[0]), "Get");
    if (auto* lab = dynamic_cast<LabData*>(v.get())) return qsl::Value(lab->Value());
    return qsl::Value(platform::TextOf(v->GetLabResult()));
  }));
  interpreter->AddFunction(QSLFunction("Set", 2, [self](std::span<const qsl::Value> args) -> qsl::Value {
    PatientData& p = self();
    const std::string id = TextArgument(args[0]);
    const Ptr<TextLabData> v = ExistingValue(p, id, "Set");
    if (dynamic_cast<LabData*>(v.get())) {
      const qsl::Value stored(static_cast<float>(qsl::ToDouble(args[1])));
      p.SetMedDataID(id, stored);
      return stored;
    }
    if (!args[1].IsText()) throw QSLException("The value must be a string", std::string("Set"));
    p.SetMedDataID(id, args[1]);
    return args[1];
  }));
  interpreter->AddFunction(QSLFunction("Modify", 2, [self](std::span<const qsl::Value> args) -> qsl::Value {
    PatientData& p = self();
    const std::string id = TextArgument(args[0]);
    ExistingValue(p, id, "Modify");
    const qsl::Value current = p.GetMedData(id);
    if (current.Kind() != qsl::ValueKind::Single)
      throw QSLException("The Patient value ID " + id + " is not a number", std::string("Modify"));
    const qsl::Value next(static_cast<float>(qsl::ToDouble(args[1])) + current.AsSingle());
    p.SetMedDataID(id, next);
    return next;
  }));
  interpreter->AddFunction(
      QSLFunction("Task_Set", 4, [self, weakInterpreter](std::span<const qsl::Value> args) -> qsl::Value {
        PatientData& p = self();
        const std::string id = TextArgument(args[0]);
        Ptr<LabData> lab;
        for (const auto& v : p.LabResults())
          if (v && v->ID() == id) lab = v;
        if (!lab) throw QSLException("Could not find the ID [" + id + "]", std::string("Task_Set"));
        const float target = static_cast<float>(qsl::ToDouble(args[1]));
        const int deferment = WholeArgument(args[2]);
        int duration = WholeArgument(args[3]);
        if (duration < 2) duration = 1;
        const float step = (target - lab->Value()) / static_cast<float>(duration);
        platform::Log::Info("Add linear set task: " + id + ", " + platform::num::FormatGeneral(target) + ", " +
                            std::to_string(deferment) + ", " + std::to_string(duration) +
                            ", step: " + platform::num::FormatGeneral(step));
        AddLinearTask(weakInterpreter.lock(), p, id, step, deferment, duration);
        return nullptr;
      }));
  interpreter->AddFunction(
      QSLFunction("Task_Modify", 4, [self, weakInterpreter](std::span<const qsl::Value> args) -> qsl::Value {
        PatientData& p = self();
        const std::string id = TextArgument(args[0]);
        const float amount = static_cast<float>(qsl::ToDouble(args[1]));
        const int deferment = WholeArgument(args[2]);
        int duration = WholeArgument(args[3]);
        if (duration < 2) duration = 1;
        const float step = amount / static_cast<float>(duration);
        platform::Log::Info("Add linear modifier task: " + id + ", CurrentValue:  New Value: " +
                            platform::num::FormatGeneral(amount) + ", " + std::to_string(deferment) + ", " +
                            std::to_string(duration) + ", step: " + platform::num::FormatGeneral(step));
        AddLinearTask(weakInterpreter.lock(), p, id, step, deferment, duration);
        return nullptr;
      }));
}

void TickScriptTasks(const std::shared_ptr<Interpreter>& interpreter, PatientData& patient) {
  auto& tasks = patient.History()->Tasks;
  for (std::size_t i = 0; i < tasks.size();) {
    const Ptr<Task> task = tasks[i];
    bool drop = !task;
    if (task) {
      if (!task->Interpreter) task->Interpreter = interpreter;
      try {
        task->Update();
        drop = task->Finished() && task->Deferment <= 0;
      } catch (const std::exception& e) {
        platform::Log::Error("[" + platform::TextOf(patient.PatientID()) + "] script task failed: " +
                             platform::ToInner(e)->MessageText());
        drop = true;
      }
    }
    if (drop) {
      tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}


void AddPatientScriptFunctions(PatientController& patient, const std::shared_ptr<Interpreter>& interpreter) {
  (void)patient;
  (void)interpreter;
}

std::string ActionObjectData(const ActionData&) { return std::string(); }

std::string ActionArrayReference(const std::string&, const std::vector<Ptr<ActionData>>&) { return std::string(); }
