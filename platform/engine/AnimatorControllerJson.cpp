// The JSON form of an animator controller (see AnimatorController::ReadJson).

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "platform/core/Exception.h"
#include "platform/engine/AnimatorController.h"

namespace platform::engine {

namespace {

using Json = nlohmann::json;

// Reads one JSON object strictly: every key must be known, every value of
// the expected kind. Errors name the place as a path from the top.
class Reader {
public:
  Reader(const Json& object, std::string path) : m_object(object), m_path(std::move(path)) {
    if (!object.is_object()) Fail(m_path, "an object was expected");
  }

  [[noreturn]] static void Fail(const std::string& path, const std::string& what) {
    throw FormatException((path.empty() ? std::string("/") : path) + ": " + what);
  }

  // Refuses keys other than these.
  void Only(std::initializer_list<const char*> keys) const {
    for (auto it = m_object.begin(); it != m_object.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) Fail(m_path + "/" + it.key(), "unknown key");
    }
  }

  const Json* Find(const char* key) const {
    auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &*it;
  }
  std::string At(const char* key) const { return m_path + "/" + key; }

  std::string String(const char* key, bool required) const {
    const Json* v = Find(key);
    if (v == nullptr) {
      if (required) Fail(At(key), "missing");
      return {};
    }
    if (!v->is_string()) Fail(At(key), "a text was expected");
    return v->get<std::string>();
  }
  float Number(const char* key, float fallback) const {
    const Json* v = Find(key);
    if (v == nullptr) return fallback;
    if (!v->is_number()) Fail(At(key), "a number was expected");
    const double d = v->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(At(key), "not a number within 1000000");
    return static_cast<float>(d);
  }
  bool Bool(const char* key, bool fallback) const {
    const Json* v = Find(key);
    if (v == nullptr) return fallback;
    if (!v->is_boolean()) Fail(At(key), "true or false was expected");
    return v->get<bool>();
  }
  // Calls each(element, path) for every element of an array under key.
  template <class F>
  void Array(const char* key, F each) const {
    const Json* v = Find(key);
    if (v == nullptr) return;
    if (!v->is_array()) Fail(At(key), "an array was expected");
    if (v->size() > 10000) Fail(At(key), "more than 10000 entries");
    for (std::size_t i = 0; i < v->size(); ++i) each((*v)[i], At(key) + "/" + std::to_string(i));
  }

  const Json& m_object;
  std::string m_path;
};

AnimatorStateTransition ReadTransition(const Json& j, const std::string& path) {
  Reader r(j, path);
  r.Only({"to", "conditions", "exitTime", "duration", "offset"});
  AnimatorStateTransition t;
  t.destination = r.String("to", true);
  t.hasExitTime = r.Find("exitTime") != nullptr;
  t.exitTime = r.Number("exitTime", 1.0f);
  t.duration = r.Number("duration", 0.25f);
  t.offset = r.Number("offset", 0.0f);
  r.Array("conditions", [&t](const Json& c, const std::string& at) {
    Reader cr(c, at);
    cr.Only({"parameter", "mode", "threshold"});
    AnimatorCondition cond;
    cond.parameter = cr.String("parameter", true);
    const std::string mode = cr.String("mode", true);
    if (mode == "If") cond.mode = AnimatorConditionMode::If;
    else if (mode == "IfNot") cond.mode = AnimatorConditionMode::IfNot;
    else if (mode == "Greater") cond.mode = AnimatorConditionMode::Greater;
    else if (mode == "Less") cond.mode = AnimatorConditionMode::Less;
    else if (mode == "Equals") cond.mode = AnimatorConditionMode::Equals;
    else if (mode == "NotEqual") cond.mode = AnimatorConditionMode::NotEqual;
    else Reader::Fail(cr.At("mode"), "'" + mode + "' is not If, IfNot, Greater, Less, Equals or NotEqual");
    cond.threshold = cr.Number("threshold", 0.0f);
    t.conditions.push_back(std::move(cond));
  });
  return t;
}

AnimatorState ReadState(const Json& j, const std::string& path) {
  Reader r(j, path);
  r.Only({"name", "tag", "length", "loop", "speed", "rootMotion", "transitions"});
  AnimatorState s;
  s.name = r.String("name", true);
  s.tag = r.String("tag", false);
  s.length = r.Number("length", 1.0f);
  s.loop = r.Bool("loop", true);
  s.speed = r.Number("speed", 1.0f);
  if (const Json* rm = r.Find("rootMotion")) {
    Reader m(*rm, r.At("rootMotion"));
    m.Only({"speed", "turn", "velocity", "turnRate"});
    const bool driven = m.Find("speed") != nullptr || m.Find("turn") != nullptr;
    const bool fixed = m.Find("velocity") != nullptr || m.Find("turnRate") != nullptr;
    if (driven && fixed) Reader::Fail(m.m_path, "root motion is either driven (speed, turn) or fixed (velocity, turnRate)");
    if (driven) {
      s.rootMotion.kind = AnimatorRootMotion::Kind::Driven;
      s.rootMotion.speedParameter = m.String("speed", false);
      s.rootMotion.turnParameter = m.String("turn", false);
    } else if (fixed) {
      s.rootMotion.kind = AnimatorRootMotion::Kind::Fixed;
      s.rootMotion.turnRate = m.Number("turnRate", 0.0f);
      if (const Json* v = m.Find("velocity")) {
        if (!v->is_array() || v->size() != 3) Reader::Fail(m.At("velocity"), "three numbers were expected");
        float xyz[3];
        for (std::size_t i = 0; i < 3; ++i) {
          if (!(*v)[i].is_number()) Reader::Fail(m.At("velocity") + "/" + std::to_string(i), "a number was expected");
          const double d = (*v)[i].get<double>();
          if (!std::isfinite(d) || std::fabs(d) > 1e6)
            Reader::Fail(m.At("velocity") + "/" + std::to_string(i), "not a number within 1000000");
          xyz[i] = static_cast<float>(d);
        }
        s.rootMotion.velocity = Vector3(xyz[0], xyz[1], xyz[2]);
      }
    }
  }
  r.Array("transitions", [&s](const Json& t, const std::string& at) { s.transitions.push_back(ReadTransition(t, at)); });
  return s;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::ReadJson(std::string_view text, std::string_view fileName) {
  const std::string file(fileName);
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw FormatException(file + ": byte " + std::to_string(e.byte) + ": the text is not JSON");
  } catch (const Json::out_of_range&) {
    // The parser raises this for a number beyond a double's range.
    throw FormatException(file + ": a number is out of range");
  } catch (const Json::exception&) {
    throw FormatException(file + ": the text is not JSON");
  }
  auto controller = std::make_shared<AnimatorController>();
  try {
    Reader r(doc, "");
    r.Only({"name", "parameters", "layers"});
    controller->name = r.String("name", true);
    r.Array("parameters", [&](const Json& p, const std::string& at) {
      Reader pr(p, at);
      pr.Only({"name", "type", "default"});
      AnimatorControllerParameter param;
      param.name = pr.String("name", true);
      const std::string type = pr.String("type", true);
      if (type == "Float") {
        param.type = AnimatorControllerParameterType::Float;
        param.defaultFloat = pr.Number("default", 0.0f);
      } else if (type == "Int") {
        param.type = AnimatorControllerParameterType::Int;
        const float v = pr.Number("default", 0.0f);
        if (v != std::floor(v)) Reader::Fail(pr.At("default"), "a whole number was expected");
        param.defaultInt = static_cast<int>(v);
      } else if (type == "Bool") {
        param.type = AnimatorControllerParameterType::Bool;
        param.defaultBool = pr.Bool("default", false);
      } else if (type == "Trigger") {
        param.type = AnimatorControllerParameterType::Trigger;
        if (pr.Find("default") != nullptr) Reader::Fail(pr.At("default"), "a trigger has no default");
      } else {
        Reader::Fail(pr.At("type"), "'" + type + "' is not Float, Int, Bool or Trigger");
      }
      controller->parameters.push_back(std::move(param));
    });
    if (r.Find("layers") == nullptr) Reader::Fail("/layers", "missing");
    r.Array("layers", [&](const Json& l, const std::string& at) {
      Reader lr(l, at);
      lr.Only({"name", "defaultState", "states", "anyState"});
      AnimatorControllerLayer layer;
      layer.name = lr.String("name", true);
      layer.defaultState = lr.String("defaultState", false);
      lr.Array("states", [&](const Json& s, const std::string& sat) { layer.states.push_back(ReadState(s, sat)); });
      lr.Array("anyState",
               [&](const Json& t, const std::string& tat) { layer.anyStateTransitions.push_back(ReadTransition(t, tat)); });
      controller->layers.push_back(std::move(layer));
    });
    try {
      controller->Validate();
    } catch (const FormatException& e) {
      throw FormatException("/" + e.MessageText());
    }
  } catch (const FormatException& e) {
    throw FormatException(file + ": " + e.MessageText());
  }
  return controller;
}

}  // namespace platform::engine
