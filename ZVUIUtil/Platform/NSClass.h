#pragma once

#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <functional>
#include <memory>
#include <string>

// Classes by name. An application registers the types that others look up by name without
// linking them; a lookup of a name nobody registered answers null, of which nothing is a kind.
// Registration and lookup are safe from any thread.
class ZVUIUTIL_EXPORT NSClass {
public:
    NSClass(std::string name, std::function<bool(const NSObject&)> isInstance)
        : name_(std::move(name)), isInstance_(std::move(isInstance)) {}

    const std::string& name() const { return name_; }
    // Whether `object` is an instance of this class or of a class derived from it.
    bool isInstance(const NSObject& object) const { return isInstance_(object); }

private:
    std::string name_;
    std::function<bool(const NSObject&)> isInstance_;
};

using Class = std::shared_ptr<const NSClass>;

ZVUIUTIL_EXPORT Class NSClassFromString(const std::string& name);

// Registers `isInstance` under `name`, replacing an earlier registration; answers the class.
ZVUIUTIL_EXPORT Class NSRegisterClass(const std::string& name,
                                      std::function<bool(const NSObject&)> isInstance);
template <class T> Class NSRegisterClass(const std::string& name) {
    return NSRegisterClass(
        name, [](const NSObject& object) { return dynamic_cast<const T*>(&object) != nullptr; });
}
ZVUIUTIL_EXPORT void NSUnregisterClass(const std::string& name);

// Whether `object` is of `cls` or a class derived from it; false for null either.
ZVUIUTIL_EXPORT bool isKindOfClass(const NSObject* object, const Class& cls);
