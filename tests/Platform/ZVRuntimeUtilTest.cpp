/*
 * Exercises a store that attaches shared values to an object under a string key: one call
 * attaches, replaces or, given null, detaches, and another reads. Weak pointers show the ownership
 * rule: the store keeps a value alive until it is replaced or its object is destroyed. Further
 * tests cover values that call the store from their destructor, and threads sharing one object and
 * key.
 */
#include <ZVUIUtil/Platform/ZVRuntimeUtil.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Value : NSObject {
    explicit Value(int n = 0) : n(n) {}
    int n;
};

// A value whose destruction touches the store again, as an attached image's own values do.
struct Reentrant : NSObject {
    explicit Reentrant(NSObject* owner) : owner(owner) {}
    // Raw because the owner keeps this value alive: a shared pointer back would form a cycle and
    // neither would be freed. The owner must still exist when the destructor runs.
    NSObject* owner;
    ~Reentrant() override { ZVRuntimeUtil::associatedValueForKey("other", owner); }
};

TEST(ZVRuntimeUtil, AttachReadReplaceDetach) {
    auto object = std::make_shared<NSObject>();
    EXPECT_EQ(ZVRuntimeUtil::associatedValueForKey("k", object.get()), nullptr);
    auto first = std::make_shared<Value>(1);
    ZVRuntimeUtil::associateValue(first, "k", object.get());
    EXPECT_EQ(ZVRuntimeUtil::associatedValueForKey("k", object.get()), first);
    EXPECT_EQ(ZVRuntimeUtil::associatedValueForKey("other", object.get()), nullptr);
    EXPECT_EQ(ZVRuntimeUtil::associatedValueForKey("k", std::make_shared<NSObject>().get()),
              nullptr);

    std::weak_ptr<Value> firstWeak = first;
    // Leaves the store as the only owner, so the expiry below shows that replacing released the
    // value.
    first.reset();
    EXPECT_FALSE(firstWeak.expired()) << "the object keeps its value alive";
    ZVRuntimeUtil::associateValue(std::make_shared<Value>(2), "k", object.get());
    EXPECT_TRUE(firstWeak.expired()) << "a new value replaces the old one";
    ZVRuntimeUtil::associateValue(nullptr, "k", object.get());
    EXPECT_EQ(ZVRuntimeUtil::associatedValueForKey("k", object.get()), nullptr);

    ZVRuntimeUtil::associateValue(std::make_shared<Value>(3), "k", nullptr);
    EXPECT_EQ(ZVRuntimeUtil::associatedValueForKey("k", nullptr), nullptr);
}

TEST(ZVRuntimeUtil, ValueLivesAsLongAsTheObject) {
    auto object = std::make_shared<NSObject>();
    auto value = std::make_shared<Value>();
    std::weak_ptr<Value> weak = value;
    // Moved in, so no strong reference stays here and the value's life depends on the object
    // alone.
    ZVRuntimeUtil::associateValue(std::move(value), "k", object.get());
    object.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(ZVRuntimeUtil, ReplacedValueMayUseTheStoreAsItGoes) {
    auto object = std::make_shared<NSObject>();
    ZVRuntimeUtil::associateValue(std::make_shared<Reentrant>(object.get()), "k", object.get());
    // Replacing destroys the old value, which reads the same object's values: no deadlock.
    ZVRuntimeUtil::associateValue(std::make_shared<Value>(), "k", object.get());
    // This one is destroyed by detaching instead of by replacement.
    ZVRuntimeUtil::associateValue(std::make_shared<Reentrant>(object.get()), "k", object.get());
    ZVRuntimeUtil::associateValue(nullptr, "k", object.get());
    EXPECT_EQ(ZVRuntimeUtil::associatedValueForKey("k", object.get()), nullptr);
}

TEST(ZVRuntimeUtil, ConcurrentUseOfOneObject) {
    auto object = std::make_shared<NSObject>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&object, t] {
            for (int i = 0; i < 500; ++i) {
                ZVRuntimeUtil::associateValue(std::make_shared<Value>(t), "k", object.get());
                auto v = std::dynamic_pointer_cast<Value>(
                    ZVRuntimeUtil::associatedValueForKey("k", object.get()));
                // No thread detaches, so a read finds some thread's value, and holding it shared
                // keeps it valid while others replace it.
                ASSERT_NE(v, nullptr);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_NE(ZVRuntimeUtil::associatedValueForKey("k", object.get()), nullptr);
}

} // namespace
