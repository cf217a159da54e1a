/*
 * Maintains the parent and child links of scene objects and turns local position, rotation and
 * scale into world values and back. World position and rotation are computed on the first read and
 * kept; a kept value implies a kept one in the parent, which lets the drop walks stop at the first
 * transform without one. A change to a local value or a parent must therefore drop the kept values
 * that depend on it. World scale is not kept but multiplied up the chain on each call.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Exception.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace {

template <class T>
bool SameBits(const T& a, const T& b) {
  // Compares bytes, not values: 0.0 and -0.0 count as different, while a NaN matches one with the
  // same bits.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Component-wise a / b with 0 where b is 0 (a collapsed axis cannot be undone).
Vector3 SafeDivide(const Vector3& a, const Vector3& b) {
  return {b.x == 0.0f ? 0.0f : a.x / b.x, b.y == 0.0f ? 0.0f : a.y / b.y, b.z == 0.0f ? 0.0f : a.z / b.z};
}

}  // namespace

Transform::~Transform() = default;

void Transform::DetachFromParent() {
  if (m_parent == nullptr) return;
  auto& siblings = m_parent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  m_parent = nullptr;
  DropWorldRotation();
  DropWorldPosition();
}

void Transform::DropKeptPositions() {
  m_worldPositionKept = false;
  for (Transform* child : m_children) child->DropWorldPosition();
}

void Transform::DropWorldRotation() {
  if (!m_worldRotationKept) return;
  m_worldRotationKept = false;
  for (Transform* child : m_children) child->DropWorldRotation();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == m_parent) return;
  if (parent != nullptr && !parent->IsAlive()) {
    throw InvalidOperationException("An object cannot be put under a destroyed parent.");
  }
  // Walks up from the new parent; meeting this transform means the link would close a ring, and
  // loops such as the one in Root would never end. It runs before anything is changed, so a
  // refusal leaves the hierarchy intact.
  for (const Transform* p = parent; p != nullptr; p = p->m_parent) {
    if (p == this) {
      throw ArgumentException("An object cannot become a child of itself or of one of its descendants.", "parent");
    }
  }
  // Read before detaching, as the world values derive from the old chain of parents.
  const Vector3 position = Position();
  const Quaternion rotation = Rotation();
  const Vector3 scale = LossyScale();

  DetachFromParent();
  auto& world = detail::World::Get();
  GameObject& object = *GetGameObject();
  if (parent != nullptr) {
    parent->m_children.push_back(this);
    m_parent = parent;
    DropWorldRotation();
    DropWorldPosition();
    world.AssignScene(object, parent->GetGameObject()->GetScene().GetHandle());
  }
  if (worldPositionStays) {
    SetPosition(position);
    SetRotation(rotation);
    // A world scale of 2 under a parent scaled by 4 gives a local 0.5; an axis the parent has
    // collapsed to 0 gets 0.
    m_localScale = parent != nullptr ? SafeDivide(scale, parent->LossyScale()) : scale;
    DropWorldPosition();
  }
  detail::World::RefreshRequested(object);
  world.RefreshActive(object);
}

Transform* Transform::Root() const {
  const Transform* t = this;
  while (t->m_parent != nullptr) t = t->m_parent;
  return const_cast<Transform*>(t);
}

// A transform counts as a child of itself; a null ancestor gives false, as the loop ends before
// comparing it.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->m_parent) {
    if (t == ancestor) return true;
  }
  return false;
}

Transform* Transform::GetChild(std::size_t index) const {
  if (index >= m_children.size()) throw ArgumentOutOfRangeException("index");
  return m_children[index];
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* child : m_children) {
    if (child->GetGameObject()->Name() == name) return child;
  }
  return nullptr;
}

std::size_t Transform::GetSiblingIndex() const {
  if (m_parent == nullptr) return 0;
  const auto& siblings = m_parent->m_children;
  return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
  if (m_parent == nullptr) return;
  auto& siblings = m_parent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // The index counts in the list without this transform: with children A, B, C, moving A to 1
  // gives B, A, C.
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), this);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  // Scale, then rotate, then move: with scale 2, no rotation and position x = 10, local x = 1
  // becomes 12 in the parent.
  const Vector3 inParent = m_localPosition + m_localRotation * Vector3::Scale(m_localScale, local);
  return m_parent != nullptr ? m_parent->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  // Undoes the outermost ancestor first, then the steps of TransformPoint in reverse order: x = 12
  // becomes (12 - 10) / 2 = 1.
  const Vector3 inParent = m_parent != nullptr ? m_parent->InverseTransformPoint(world) : world;
  return SafeDivide(m_localRotation.Inverse() * (inParent - m_localPosition), m_localScale);
}

const Vector3& Transform::ComputePosition() const {
  // The parent keeps its own first, so that a change above reaches this
  // one (see DropWorldPosition); the value is computed through the chain
  // as always, to the same bits.
  if (m_parent != nullptr) m_parent->Position();
  m_worldPosition = m_parent != nullptr ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
  m_worldPositionKept = true;
  return m_worldPosition;
}

void Transform::SetPosition(const Vector3& world) {
  const Vector3 local = m_parent != nullptr ? m_parent->InverseTransformPoint(world) : world;
  // Set to the very local position it has (a walker standing still), the
  // kept world positions below stay what they would be computed anew.
  if (SameBits(local, m_localPosition)) return;
  m_localPosition = local;
  DropWorldPosition();
}

const Quaternion& Transform::ComputeRotation() const {
  // A root keeps its rotation too, so that every kept rotation below it has
  // a kept parent and a change at the root reaches them.
  m_worldRotation = m_parent != nullptr ? m_parent->Rotation() * m_localRotation : m_localRotation;
  m_worldRotationKept = true;
  return m_worldRotation;
}

void Transform::SetRotation(const Quaternion& world) {
  const Quaternion q = world.Normalized();
  const Quaternion local = m_parent != nullptr ? (m_parent->Rotation().Inverse() * q).Normalized() : q;
  // As in SetPosition: the very same local rotation changes nothing kept.
  if (SameBits(local, m_localRotation)) return;
  m_localRotation = local;
  DropWorldRotation();
  DropWorldPosition();
}

void Transform::SetPositionAndRotation(const Vector3& world, const Quaternion& rotation) {
  // Either order gives the same place: the local position depends on the parents, not on this
  // transform's own rotation.
  SetPosition(world);
  SetRotation(rotation);
}

Vector3 Transform::LossyScale() const {
  return m_parent != nullptr ? Vector3::Scale(m_parent->LossyScale(), m_localScale) : m_localScale;
}

}  // namespace platform::engine
