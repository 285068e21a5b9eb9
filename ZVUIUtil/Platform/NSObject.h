#pragma once

#include <map>
#include <memory>
#include <string>

class ZVRuntimeUtil;

// Root of the library's reference-counted object types. Objects are created with std::make_shared
// (or a type's static make) and held by std::shared_ptr; weak references are std::weak_ptr.
class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject() = default;

    // A strong reference to this object as its own most-derived type. Only valid on an object that
    // is owned by a std::shared_ptr.
    template <class T> std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    template <class T> std::shared_ptr<const T> self() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }

private:
    friend class ZVRuntimeUtil;
    using AttachedValues = std::map<std::string, std::shared_ptr<NSObject>, std::less<>>;
    // Values attached by ZVRuntimeUtil; they live as long as the object.
    std::unique_ptr<AttachedValues> attachedValues_;
};
