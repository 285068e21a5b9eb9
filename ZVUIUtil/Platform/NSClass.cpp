/*
 * Keeps a process-wide map from names to classes, each holding a predicate that decides
 * membership. Lookup, registration and removal all take the registry's lock.
 */
#include <ZVUIUtil/Platform/NSClass.h>

#include <ZVUIUtil/Platform/ZVMutex.h>

#include <map>

namespace {

struct Registry {
    ZVMutex mutex;
    std::map<std::string, Class> classes ZV_GUARDED_BY(mutex);
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

Class NSClassFromString(const std::string& name) {
    auto& r = registry();
    ZVLockGuard lock(r.mutex);
    auto found = r.classes.find(name);
    return found == r.classes.end() ? nullptr : found->second;
}

Class NSRegisterClass(const std::string& name, std::function<bool(const NSObject&)> isInstance) {
    // Calling an empty std::function throws, so none is registered.
    if (!isInstance) return nullptr;
    auto cls = std::make_shared<const NSClass>(name, std::move(isInstance));
    auto& r = registry();
    ZVLockGuard lock(r.mutex);
    // Replacing or erasing an entry leaves classes already handed out valid, as their holders
    // share ownership.
    r.classes[name] = cls;
    return cls;
}

void NSUnregisterClass(const std::string& name) {
    auto& r = registry();
    ZVLockGuard lock(r.mutex);
    r.classes.erase(name);
}

bool isKindOfClass(const NSObject* object, const Class& cls) {
    return object && cls && cls->isInstance(*object);
}
