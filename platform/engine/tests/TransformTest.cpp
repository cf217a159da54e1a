/*
 * Checks how transforms turn their local values and their chain of parents into world placements,
 * and how reparenting affects placement, child order, scene and active state. The first tests
 * compare worked numbers within a tolerance. The later ones make long runs of changes and compare
 * bit for bit with a placement composed afresh from the local values. They read every placement
 * before each change, so a kept value that a change failed to reach shows up as a mismatch
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

using TransformTest = EngineTest;

// The components are variadic because the commas in EXPECT_VEC(p, 12, 0, 0) would otherwise make
// them separate macro arguments. The match is approximate, with 1e-4 as tolerance. A failing check
// evaluates actual a second time for its message, so pass an expression without side effects.
#define EXPECT_VEC(actual, ...) EXPECT_TRUE(Vector3::ApproximatelyEqual((actual), Vector3(__VA_ARGS__), 1e-4f)) \
    << (actual).ToString()

std::vector<std::string> ChildNames(const Transform* t) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < t->ChildCount(); ++i) names.push_back(t->GetChild(i)->GetGameObject()->Name());
  return names;
}

TEST_F(TransformTest, WorldPlacementComposesTheParentsScaleRotationAndPosition) {
  Transform* parent = GameObject::Create("Room")->GetTransform();
  parent->SetPosition({10, 0, 0});
  parent->SetRotation(Quaternion::Euler(0, 90, 0));
  parent->SetLocalScale({2, 2, 2});
  Transform* child = GameObject::Create("Bed", parent)->GetTransform();
  child->SetLocalPosition({0, 0, 1});
  child->SetLocalRotation(Quaternion::Euler(0, 90, 0));

  // Local forward, scaled by 2 and turned to the right, from the room's position.
  EXPECT_VEC(child->Position(), 12, 0, 0);
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(child->Rotation(), Quaternion::Euler(0, 180, 0)));
  EXPECT_VEC(child->Forward(), 0, 0, -1);
  EXPECT_VEC(child->LossyScale(), 2, 2, 2);
  EXPECT_VEC(child->TransformPoint({1, 0, 0}), 10, 0, 0);  // its right points to world -x
  EXPECT_VEC(child->InverseTransformPoint(child->TransformPoint({0.5f, -3, 7})), 0.5f, -3, 7);

  child->SetPosition({10, 4, 0});
  // Back through the parent: (10, 4, 0) less (10, 0, 0) is (0, 4, 0), which the turn about y
  // leaves alone and the scale of 2 halves.
  EXPECT_VEC(child->LocalPosition(), 0, 2, 0);
  child->SetRotation(Quaternion::Identity());
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(child->LocalRotation(), Quaternion::Euler(0, -90, 0)));
  // The step counts in world units, so the parent's scale of 2 does not double it. The child's
  // world rotation is none here, so its own axes match the world's.
  child->Translate({1, 0, 0});
  EXPECT_VEC(child->Position(), 11, 4, 0);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlacementOrTheLocalOne) {
  Transform* a = GameObject::Create("A")->GetTransform();
  a->SetPosition({5, 0, 0});
  a->SetRotation(Quaternion::Euler(0, 45, 0));
  a->SetLocalScale({2, 1, 1});
  Transform* b = GameObject::Create("B")->GetTransform();
  b->SetPosition({1, 2, 3});
  b->SetRotation(Quaternion::Euler(10, 20, 30));

  const Vector3 worldBefore = b->Position();
  const Quaternion rotationBefore = b->Rotation();
  b->SetParent(a);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_VEC(b->Position(), worldBefore.x, worldBefore.y, worldBefore.z);
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(b->Rotation(), rotationBefore));
  b->SetParent(nullptr);
  EXPECT_VEC(b->Position(), 1, 2, 3);
  EXPECT_VEC(b->LocalScale(), 1, 1, 1);

  b->SetLocalPosition({1, 0, 0});
  // With false the local numbers stay and the world place moves: (1, 0, 0) doubled on x, turned by
  // 45 degrees and shifted by 5 lands near (6.41, 0, -1.41).
  b->SetParent(a, false);
  EXPECT_VEC(b->LocalPosition(), 1, 0, 0);
  EXPECT_FALSE(Vector3::ApproximatelyEqual(b->Position(), {1, 0, 0}));
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndCyclesAreRefused) {
  Transform* root = GameObject::Create("Root")->GetTransform();
  Transform* x = GameObject::Create("x", root)->GetTransform();
  Transform* y = GameObject::Create("y", root)->GetTransform();
  Transform* z = GameObject::Create("z")->GetTransform();
  z->SetParent(root);
  EXPECT_THAT(ChildNames(root), ElementsAre("x", "y", "z"));
  z->SetSiblingIndex(0);
  EXPECT_THAT(ChildNames(root), ElementsAre("z", "x", "y"));
  EXPECT_EQ(y->GetSiblingIndex(), 2u);
  // An index past the end means the last place: x leaves the middle of z, x, y and goes behind y.
  x->SetSiblingIndex(99);
  EXPECT_THAT(ChildNames(root), ElementsAre("z", "y", "x"));
  EXPECT_EQ(root->Find("y"), y);
  EXPECT_EQ(root->Find("w"), nullptr);
  EXPECT_EQ(x->Root(), root);
  EXPECT_TRUE(x->IsChildOf(root));
  EXPECT_FALSE(root->IsChildOf(x));
  EXPECT_THROW(root->GetChild(3), ArgumentOutOfRangeException);

  // Either call would close a loop in the chain of parents, which a walk up to the root could
  // never leave. A refused call must also leave parent and child order as they were.
  EXPECT_THROW(root->SetParent(x), ArgumentException);
  EXPECT_THROW(root->SetParent(root), ArgumentException);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_THAT(ChildNames(root), ElementsAre("z", "y", "x"));
}

TEST_F(TransformTest, ReparentingMovesTheObjectIntoTheParentsSceneAndActiveState) {
  SceneManager::RegisterScene("Other", [](Scene) { GameObject::Create("Anchor"); });
  SceneManager::LoadScene("Other", LoadSceneMode::Additive);
  Engine::Step(0.01);
  GameObject* anchor = GameObject::Find("Anchor");
  GameObject* mover = GameObject::Create("Mover");
  mover->AddComponent<Probe>(&journal, "m");
  GameObject::Create("Passenger", mover->GetTransform());
  EXPECT_NE(mover->GetScene(), anchor->GetScene());
  anchor->SetActive(false);
  journal.clear();
  mover->GetTransform()->SetParent(anchor->GetTransform());
  EXPECT_EQ(mover->GetScene(), anchor->GetScene());
  EXPECT_EQ(GameObject::Find("Passenger"), nullptr);  // inactive with its new parent
  EXPECT_FALSE(mover->ActiveInHierarchy());
  // The object's own switch stays on and only the inactive parent holds it off, so detaching it
  // below is enough to enable it again.
  EXPECT_TRUE(mover->ActiveSelf());
  EXPECT_THAT(journal, ElementsAre("m.OnDisable"));
  mover->GetTransform()->SetParent(nullptr);
  EXPECT_EQ(mover->GetScene().Name(), "Other");  // a root stays in its scene
  EXPECT_THAT(journal, ElementsAre("m.OnDisable", "m.OnEnable"));
}


// The world rotation as the chain of local rotations composes it, from the
// root down, in the order the transform composes it.
Quaternion ComposedRotation(const Transform* t) {
  // Float products depend on how they are grouped. For Room > Bed > Patient this gives (room *
  // bed) * patient; grouping it as room * (bed * patient) could differ in the last bits and fail
  // the bitwise comparisons.
  return t->Parent() != nullptr ? ComposedRotation(t->Parent()) * t->LocalRotation() : t->LocalRotation();
}

TEST_F(TransformTest, AWorldRotationFollowsEveryChangeOfItselfOrAnAncestor) {
  // A chain Room > Bed > Patient > Head and a second root, read before every
  // change (so that what was computed is kept) and after it: each world
  // rotation is, bit for bit, the composition of the local ones.
  Transform* room = GameObject::Create("Room")->GetTransform();
  Transform* bed = GameObject::Create("Bed", room)->GetTransform();
  Transform* patient = GameObject::Create("Patient", bed)->GetTransform();
  Transform* head = GameObject::Create("Head", patient)->GetTransform();
  Transform* hall = GameObject::Create("Hall")->GetTransform();
  const std::vector<Transform*> all = {room, bed, patient, head, hall};
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // Each change starts from what the earlier ones left, so the order matters: the hall's second
  // turn reaches the patient and head only because the patient has just moved there. At the end
  // the chain is Hall > Bed > Patient > Head.
  const Change changes[] = {
      {"the room turns", [&] { room->SetLocalRotation(Quaternion::Euler(0, 90, 0)); }},
      {"the bed tilts", [&] { bed->SetLocalRotation(Quaternion::Euler(30, 0, 0)); }},
      {"the patient turns in the world", [&] { patient->SetRotation(Quaternion::Euler(0, -45, 10)); }},
      {"the room turns in the world", [&] { room->SetRotation(Quaternion::Euler(5, 200, 0)); }},
      {"the hall turns", [&] { hall->SetRotation(Quaternion::Euler(0, 33, 0)); }},
      {"the patient moves to the hall", [&] { patient->SetParent(hall); }},
      {"the hall turns again", [&] { hall->SetLocalRotation(Quaternion::Euler(0, -70, 3)); }},
      {"the patient moves back, keeping its local rotation", [&] { patient->SetParent(bed, false); }},
      {"the bed stands alone", [&] { bed->SetParent(nullptr); }},
      {"the bed turns alone", [&] { bed->SetPositionAndRotation({1, 0, 2}, Quaternion::Euler(0, 12, 0)); }},
      {"the bed joins the hall", [&] { bed->SetParent(hall); }},
      {"the head turns", [&] { head->SetLocalRotation(Quaternion::Euler(0, 0, 15)); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    for (const Transform* t : all) (void)t->Rotation();
    change.apply();
    for (const Transform* t : all) {
      SCOPED_TRACE(t->GetGameObject()->Name());
      const Quaternion want = ComposedRotation(t);
      const Quaternion got = t->Rotation();
      // Comparing bytes is stricter than ==, since it tells 0 from -0 and allows no rounding
      // difference between the kept and the composed rotation.
      EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << got.ToString() << " != " << want.ToString();
      const Vector3 forward = t->Forward(), wantForward = want * Vector3::Forward();
      EXPECT_EQ(std::memcmp(&forward, &wantForward, sizeof forward), 0);
    }
  }
}

TEST_F(TransformTest, AWorldPositionFollowsEveryChangeOfItselfOrAnAncestor) {
  // A forest of transforms under random changes of their local and world
  // places and of their parents, every position read before each change
  // (so that it is kept) and after it: each world position is, bit for bit,
  // the local position carried through the chain of parents.
  const auto composed = [](const Transform* t) {
    // This covers one link only, from the parent's placement to the child's. The loop below checks
    // every transform, parents included, so the links together cover each chain up to its root.
    return t->Parent() != nullptr ? t->Parent()->TransformPoint(t->LocalPosition()) : t->LocalPosition();
  };
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto number = [&random](float from, float to) {
      // Gives one of 1000 even steps, with from included and to left out: number(-9, 9) with a
      // draw of 500 is -9 + 18 * 0.5 = 0.
      return from + (to - from) * static_cast<float>(random() % 1000) / 1000.0f;
    };
    const auto point = [&] { return Vector3(number(-9, 9), number(-1, 1), number(-9, 9)); };
    const auto turn = [&] { return Quaternion::Euler(number(-40, 40), number(-180, 180), number(-40, 40)); };
    std::vector<Transform*> all;
    for (int i = 0; i < 8; ++i) {
      // The first transform is a root, because there is nothing to pick from and the modulo would
      // divide by zero. Later ones pick among those already made, so no cycle can arise.
      Transform* parent = i > 0 && random() % 3 != 0 ? all[random() % all.size()] : nullptr;
      all.push_back(GameObject::Create("T" + std::to_string(i), parent)->GetTransform());
    }
    for (int step = 0; step < 300; ++step) {
      for (const Transform* t : all) (void)t->Position();
      Transform* t = all[random() % all.size()];
      switch (random() % 9) {
        case 0: t->SetLocalPosition(point()); break;
        case 1: t->SetLocalRotation(turn()); break;
        // Scales stay at 0.5 or more. A scale of zero could not be undone when a world place is
        // turned back into a local one.
        case 2: t->SetLocalScale({number(0.5f, 2), number(0.5f, 2), number(0.5f, 2)}); break;
        case 3: t->SetPosition(point()); break;
        case 4: t->SetRotation(turn()); break;
        case 5: t->SetPositionAndRotation(point(), turn()); break;
        case 6: t->Translate(point()); break;
        case 7: {
          Transform* parent = all[random() % all.size()];
          // A target below t is passed over, because hanging a transform under its own descendant
          // throws ArgumentException. The last argument decides by chance whether the world or the
          // local placement is kept.
          if (!parent->IsChildOf(t)) t->SetParent(random() % 4 == 0 ? nullptr : parent, random() % 2 == 0);
          break;
        }
        default: t->SetSiblingIndex(0); break;
      }
      for (const Transform* u : all) {
        const Vector3 want = composed(u);
        const Vector3 got = u->Position();
        ASSERT_EQ(std::memcmp(&got, &want, sizeof want), 0)
            << "step " << step << " " << u->GetGameObject()->Name() << ": " << got.ToString() << " != "
            << want.ToString();
      }
    }
    // Destroyed objects go at the end of a frame, so the step clears this forest before the next
    // seed builds one with the same names.
    for (Transform* t : all) Object::Destroy(t->GetGameObject());
    Engine::Step(0.1);
  }
}

}  // namespace

namespace {

using SetAgainTest = EngineTest;

// Compares bytes, because == would call 0 and -0 equal and hide the sign differences this test
// provokes.
template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(SetAgainTest, SettingTheWorldPlacementAgainKeepsEveryPlacementAsComposed) {
  // A forest under random changes, many of them setting a transform to the
  // world position or rotation it has, or to the same numbers with a zero of
  // the other sign; every placement read before each change (so that it is
  // kept). After each change the changed transform's local values are, bit
  // for bit, what its world values give through its parent, and every world
  // placement is the composition of the local ones.
  const auto composed = [](const Transform* t) {
    return t->Parent() != nullptr ? t->Parent()->TransformPoint(t->LocalPosition()) : t->LocalPosition();
  };
  int again = 0, signs = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed * 7919u);
    const auto number = [&random](float from, float to) {
      return from + (to - from) * static_cast<float>(random() % 1000) / 1000.0f;
    };
    // Changes the sign of each zero in its own copy and leaves other numbers alone. As -0 == 0
    // holds, a negative zero turns positive too.
    const auto flipZeros = [](Vector3 v) {
      for (float* c : {&v.x, &v.y, &v.z})
        if (*c == 0.0f) *c = -*c;
      return v;
    };
    std::vector<Transform*> all;
    for (int i = 0; i < 8; ++i) {
      Transform* parent = i > 0 && random() % 3 != 0 ? all[random() % all.size()] : nullptr;
      Transform* t = GameObject::Create("T" + std::to_string(i), parent)->GetTransform();
      // About half of the transforms get a height of exactly zero, which gives flipZeros something
      // to act on.
      if (random() % 2 == 0) t->SetLocalPosition({number(-3, 3), 0.0f, number(-3, 3)});
      all.push_back(t);
    }
    for (int step = 0; step < 300; ++step) {
      for (const Transform* t : all) {
        (void)t->Position();
        (void)t->Rotation();
      }
      Transform* t = all[random() % all.size()];
      // Taken before the switch, whose last case may give t another parent. That case sets neither
      // flag, so the expected values worked out from this older parent are not compared then.
      const Transform* parent = t->Parent();
      Vector3 position = t->Position();
      Quaternion rotation = t->Rotation();
      bool setPosition = false, setRotation = false;
      switch (random() % 8) {
        case 0: setPosition = true; ++again; break;
        case 1: setRotation = true; ++again; break;
        case 2: setPosition = setRotation = true; ++again; break;
        case 3:
          position = flipZeros(position);
          setPosition = true;
          ++signs;
          break;
        case 4: position = Vector3(number(-9, 9), 0.0f, number(-9, 9)); setPosition = true; break;
        case 5: rotation = Quaternion::Euler(0.0f, number(-180, 180), 0.0f); setRotation = true; break;
        case 6: t->SetLocalRotation(Quaternion::Euler(number(-40, 40), number(-180, 180), 0.0f)); break;
        default: {
          Transform* to = all[random() % all.size()];
          if (!to->IsChildOf(t)) t->SetParent(random() % 4 == 0 ? nullptr : to, random() % 2 == 0);
          break;
        }
      }
      // What the local values must become, from the parent as it stands.
      const Quaternion q = rotation.Normalized();
      const Quaternion localRotation =
          parent != nullptr ? (parent->Rotation().Inverse() * q).Normalized() : q;
      if (setPosition && setRotation) t->SetPositionAndRotation(position, rotation);
      else if (setPosition) t->SetPosition(position);
      else if (setRotation) t->SetRotation(rotation);
      if (setRotation) {
        ASSERT_TRUE(Same(t->LocalRotation(), localRotation)) << "step " << step;
      }
      if (setPosition) {
        const Vector3 local = parent != nullptr ? parent->InverseTransformPoint(position) : position;
        ASSERT_TRUE(Same(t->LocalPosition(), local)) << "step " << step;
      }
      for (const Transform* u : all) {
        const Vector3 want = composed(u);
        const Vector3 got = u->Position();
        ASSERT_TRUE(Same(got, want)) << "step " << step << " " << u->GetGameObject()->Name() << ": "
                                     << got.ToString() << " != " << want.ToString();
        const Quaternion wantRotation = ComposedRotation(u);
        ASSERT_TRUE(Same(u->Rotation(), wantRotation)) << "step " << step << " " << u->GetGameObject()->Name();
      }
    }
    for (Transform* t : all) Object::Destroy(t->GetGameObject());
    Engine::Step(0.1);
  }
  // Guards against a test that passes without meeting its cases. Of 20 * 300 = 6000 steps, three
  // cases in eight set a value again, about 2250, and one in eight flips zeros, about 750, so both
  // floors leave room for chance.
  EXPECT_GT(again, 1500);
  EXPECT_GT(signs, 500);
}

}  // namespace
