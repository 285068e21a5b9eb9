#include <ZVUIUtil/Platform/ZVRuntimeUtil.h>

#include <ZVUIUtil/Platform/ZVMutex.h>

#include <array>
#include <cstdint>
#include <functional>

namespace {

// Striped locks keyed by the object's address: concurrent calls on different objects rarely wait.
// The lock of an object guards its attached values (a lock the analysis cannot name).
ZVMutex& lockFor(const NSObject* object) {
    static std::array<ZVMutex, 64> locks;
    return locks[std::hash<const void*>{}(object) % locks.size()];
}

} // namespace

std::shared_ptr<NSObject> ZVRuntimeUtil::associatedValueForKey(std::string_view key,
                                                               const NSObject* object) {
    if (!object) return nullptr;
    ZVLockGuard lock(lockFor(object));
    if (!object->attachedValues_) return nullptr;
    const auto it = object->attachedValues_->find(key);
    return it == object->attachedValues_->end() ? nullptr : it->second;
}

void ZVRuntimeUtil::associateValue(std::shared_ptr<NSObject> value, std::string_view key,
                                   NSObject* object) {
    if (!object) return;
    std::shared_ptr<NSObject> replaced; // released outside the lock
    ZVLockGuard lock(lockFor(object));
    auto& values = object->attachedValues_;
    if (!value) {
        if (!values) return;
        const auto it = values->find(key);
        if (it != values->end()) {
            replaced = std::move(it->second);
            values->erase(it);
        }
        return;
    }
    if (!values) values = std::make_unique<NSObject::AttachedValues>();
    auto [it, inserted] = values->try_emplace(std::string(key), value);
    if (!inserted) {
        replaced = std::move(it->second);
        it->second = std::move(value);
    }
}
