#include <gtest/gtest.h>

#include <type_traits>

#include "engine/core/autorelease_pool.h"
#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

// A node that reports its own deletion.
class Probe : public Node {
 public:
  static Probe* create(bool* deleted) {
    auto* p = new Probe(deleted);
    return autoreleaseIf(p, true);
  }
  // Not autoreleased: the caller holds the one reference it starts with.
  static Probe* createOwned(bool* deleted) { return new Probe(deleted); }
  ~Probe() override { *deleted = true; }

 private:
  explicit Probe(bool* d) : deleted(d) {}
  bool* deleted;
};

class RefTest : public testing_support::EngineTest {};

TEST_F(RefTest, AutoreleasedObjectDiesWhenThePoolDrainsUnlessKept) {
  bool dropped = false, kept = false, attached = false;
  Probe::create(&dropped);
  RefPtr<Probe> keep(Probe::create(&kept));
  Node* parent = Node::create();
  parent->retain();
  parent->addChild(Probe::create(&attached));
  frames(1);
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(kept);
  EXPECT_FALSE(attached);
  parent->release();
  EXPECT_TRUE(attached);
  keep.reset();
  EXPECT_TRUE(kept);
}

TEST_F(RefTest, RefPtrCopiesAndMovesKeepTheCountRight) {
  bool deleted = false;
  Probe* raw = Probe::create(&deleted);
  AutoreleasePool::getInstance().clear();  // would delete it, but...
  EXPECT_TRUE(deleted);

  deleted = false;
  raw = Probe::create(&deleted);
  RefPtr<Probe> a(raw);
  EXPECT_EQ(raw->getReferenceCount(), 2u);
  {
    RefPtr<Probe> b = a;
    RefPtr<Probe> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(raw->getReferenceCount(), 3u);
  }
  EXPECT_EQ(raw->getReferenceCount(), 2u);
  AutoreleasePool::getInstance().clear();
  EXPECT_EQ(raw->getReferenceCount(), 1u);
  a = nullptr;
  EXPECT_TRUE(deleted);
}

// A raw pointer never becomes an owner unnoticed (a function argument, a push_back, a return):
// sharing is written RefPtr<T>(p), taking over a new object's reference RefPtr<T>::adopt(p).
static_assert(!std::is_convertible_v<Probe*, RefPtr<Probe>>);
static_assert(std::is_constructible_v<RefPtr<Probe>, Probe*>);

TEST_F(RefTest, AdoptTakesOverTheReferenceANewObjectStartsWith) {
  bool deleted = false;
  Probe* raw = Probe::createOwned(&deleted);
  RefPtr<Probe> owner = RefPtr<Probe>::adopt(raw);
  EXPECT_EQ(raw->getReferenceCount(), 1u);
  RefPtr<Probe> shared(raw);
  EXPECT_EQ(raw->getReferenceCount(), 2u);
  shared.reset();
  owner.reset();
  EXPECT_TRUE(deleted) << "no release left to remember";
  EXPECT_FALSE(RefPtr<Probe>::adopt(nullptr));
}

TEST_F(RefTest, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain) {
  bool inner = false;
  // A node whose death makes a new autoreleased node: it must not die in the same drain.
  struct Maker : Node {
    bool* flag;
    explicit Maker(bool* f) : flag(f) {}
    ~Maker() override { Probe::create(flag); }
  };
  (new Maker(&inner))->autorelease();
  AutoreleasePool::getInstance().clear();
  EXPECT_FALSE(inner);
  EXPECT_EQ(AutoreleasePool::getInstance().size(), 1u);
  AutoreleasePool::getInstance().clear();
  EXPECT_TRUE(inner);
}

}  // namespace
