/*
 * Converts vectors, transforms and animators to trees of named values and applies such trees back
 * to live objects. The transform overloads reuse the vector ones for the position, and both
 * reading paths fetch numbers through one helper that throws when a value is absent. Animators are
 * handled more leniently: layers that don't match are skipped. Nothing is kept between calls.
 */
#include "baselib/TessalComponentSerializer.h"

#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Transform.h"

namespace engine = platform::engine;

namespace {

float Coordinate(const Ptr<XmlData>& node, const char* key) {
  // A null node takes the same path as a missing child, so an absent "Rotation" ends in the
  // exception below, not in a null dereference.
  const Ptr<XmlData> child = node ? node->GetXmlData(key) : nullptr;
  if (!child || !child->Data) throw platform::FormatException(platform::Concat("The coordinate ", key, " is missing."));
  return XmlData::ParseFloat(*child->Data);
}

}  // namespace

Ptr<XmlData> TessalComponentSerializer::Serialize(const engine::Vector3& v) {
  auto node = std::make_shared<XmlData>();
  node->Add("x", v.x);
  node->Add("y", v.y);
  node->Add("z", v.z);
  return node;
}

void TessalComponentSerializer::Deserialize(const Ptr<XmlData>& node, engine::Vector3& v) {
  // All three reads finish before the assignment, so a throw leaves v as it was.
  v = engine::Vector3(Coordinate(node, "x"), Coordinate(node, "y"), Coordinate(node, "z"));
}

Ptr<XmlData> TessalComponentSerializer::Serialize(const engine::Transform* t) {
  if (t == nullptr) {
    platform::Log::Warning("Transform is null. Skipping serialization");
    return nullptr;
  }
  auto node = std::make_shared<XmlData>();
  node->Add("Position", Serialize(t->LocalPosition()));
  const engine::Quaternion& q = t->LocalRotation();
  Ptr<XmlData> rotation = node->Add("Rotation");
  rotation->Add("x", q.x);
  rotation->Add("y", q.y);
  rotation->Add("z", q.z);
  rotation->Add("w", q.w);
  return node;
}

void TessalComponentSerializer::Deserialize(const Ptr<XmlData>& node, engine::Transform* t) {
  // A null node is what serializing a null transform returns, so it is accepted quietly; a node
  // without "Position" or "Rotation" throws instead.
  if (t == nullptr || !node) return;
  engine::Vector3 position;
  Deserialize(node->GetXmlData("Position"), position);
  const Ptr<XmlData> r = node->GetXmlData("Rotation");
  const engine::Quaternion rotation(Coordinate(r, "x"), Coordinate(r, "y"), Coordinate(r, "z"), Coordinate(r, "w"));
  // Both setters run only after every coordinate was read, so an incomplete node never leaves the
  // transform half restored.
  t->SetLocalPosition(position);
  t->SetLocalRotation(rotation);
}

Ptr<XmlData> TessalComponentSerializer::Serialize(const engine::Animator* a) {
  if (a == nullptr) return nullptr;
  auto node = std::make_shared<XmlData>();
  for (int i = 0; i < a->LayerCount(); ++i) {
    engine::AnimatorStateInfo state = a->GetNextAnimatorStateInfo(i);
    // A zero hash means the layer has no upcoming state, so the current one is saved.
    if (state.fullPathHash == 0) state = a->GetCurrentAnimatorStateInfo(i);
    Ptr<XmlData> layer = node->Add(platform::num::FormatInt(i));
    layer->Add("nameHash", state.fullPathHash);
    layer->Add("normalizedTime", state.normalizedTime);
  }
  node->Add("Layer", a->LayerCount());
  return node;
}

void TessalComponentSerializer::Deserialize(const Ptr<XmlData>& node, engine::Animator* a) {
  if (a == nullptr || !node) return;
  const int saved = node->GetInt("Layer");
  if (saved != a->LayerCount()) {
    platform::Log::Error(platform::Concat("Saved layer count: ", platform::num::FormatInt(saved),
                                          " differ from the current layer count: ",
                                          platform::num::FormatInt(a->LayerCount()), " [", a->Name(), "]"));
  }
  // With 3 saved layers and 2 present, only layers 0 and 1 are played.
  const int layers = std::min(saved, a->LayerCount());
  for (int i = 0; i < layers; ++i) {
    const Ptr<XmlData> layer = node->GetXmlData(platform::num::FormatInt(i));
    if (!layer) continue;
    a->Play(layer->GetInt("nameHash"), i, layer->GetFloat("normalizedTime"));
  }
}
