#pragma once

// Transform: a scene object's place in the hierarchy and in space, local and
// world.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

// The place of a scene object in the hierarchy and in space: a parent, an
// ordered list of children, and a position, rotation and scale relative to
// the parent (local) and to the world. World values are derived from the
// chain of parents; the world rotation is kept once computed and dropped
// for the transform and all its descendants whenever a local rotation or a
// parent changes, so it never goes stale; the world position likewise.
class Transform final : public Component {
public:
  Transform() = default;
  ~Transform() override;

  // The parent, or null for a root.
  Transform* Parent() const { return m_parent; }
  // Makes parent (null: none) this object's parent, appending it as the last
  // child. With worldPositionStays the world position, rotation and (as far
  // as it can be kept) scale stay as they were; otherwise the local values
  // stay. The object joins the parent's scene; without a parent it stays in
  // its scene. Making an object the parent of itself or of an ancestor
  // raises ArgumentException.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  // The topmost ancestor (this when it is a root).
  Transform* Root() const;
  bool IsChildOf(const Transform* ancestor) const;

  std::size_t ChildCount() const { return m_children.size(); }
  // The child at index; out of range raises ArgumentOutOfRangeException.
  Transform* GetChild(std::size_t index) const;
  // The first direct child whose object has this name; null when none.
  Transform* Find(std::string_view name) const;
  // The position among the parent's children (among the scene roots'
  // creation order it is always 0 for a root).
  std::size_t GetSiblingIndex() const;
  // Moves this transform to index among its siblings (clamped to the end).
  void SetSiblingIndex(std::size_t index);

  const Vector3& LocalPosition() const { return m_localPosition; }
  void SetLocalPosition(const Vector3& p) {
    m_localPosition = p;
    DropWorldPosition();
  }
  const Quaternion& LocalRotation() const { return m_localRotation; }
  void SetLocalRotation(const Quaternion& q) {
    m_localRotation = q.Normalized();
    DropWorldRotation();
    DropWorldPosition();
  }
  const Vector3& LocalScale() const { return m_localScale; }
  void SetLocalScale(const Vector3& s) {
    m_localScale = s;
    DropWorldPosition();
  }

  // The kept world values answer inline; the first read after a change
  // computes them (out of line).
  Vector3 Position() const { return m_worldPositionKept ? m_worldPosition : ComputePosition(); }
  void SetPosition(const Vector3& world);
  Quaternion Rotation() const { return m_worldRotationKept ? m_worldRotation : ComputeRotation(); }
  void SetRotation(const Quaternion& world);
  void SetPositionAndRotation(const Vector3& world, const Quaternion& rotation);
  // The world scale as the product of the local scales up the chain
  // (exact without rotated non-uniform scales).
  Vector3 LossyScale() const;
  // The world rotation as Euler angles in degrees (see Quaternion::EulerAngles).
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }

  // The world directions of the local axes.
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }

  // A point from this transform's local space into world space, and back.
  // A zero scale component maps to 0 on the way back.
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  // A direction (rotation only) into world space, and back.
  Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const { return Rotation().Inverse() * world; }

  // Moves by a world-space offset.
  void Translate(const Vector3& worldOffset) { SetPosition(Position() + worldOffset); }

private:
  friend class detail::World;
  friend class GameObject;
  friend class Animator;

  void DetachFromParent();
  // The world position and rotation computed through the chain and kept.
  const Vector3& ComputePosition() const;
  const Quaternion& ComputeRotation() const;
  // Forgets the kept world rotation of this transform and its descendants.
  // A transform without one has descendants without one (a kept rotation is
  // computed from the parent's), so the walk stops there.
  void DropWorldRotation();
  // The same for the kept world position, which depends on the local
  // position, rotation and scale of every ancestor and on the own local
  // position. A position is kept only while the parent's is, so the walk
  // stops at a transform without one.
  void DropWorldPosition() {
    if (m_worldPositionKept) DropKeptPositions();
  }
  void DropKeptPositions();

  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
  Vector3 m_localPosition;
  Quaternion m_localRotation;
  Vector3 m_localScale = Vector3::One();
  // The world rotation while m_worldRotationKept (see DropWorldRotation).
  mutable Quaternion m_worldRotation;
  mutable bool m_worldRotationKept = false;
  // The world position while m_worldPositionKept (see DropWorldPosition).
  mutable Vector3 m_worldPosition;
  mutable bool m_worldPositionKept = false;
};

}  // namespace platform::engine
