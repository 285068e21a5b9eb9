#pragma once

#include <ZVUIUtil/Platform/CFType.h>

#include <atomic>

// The root of every platform object kind. Each kind derives from it alone, as its first base, so
// that the kind's pointer and the root share one address: that is what lets a CFTypeRef be an
// untyped pointer. Objects are made with new and destroyed by the release of their last reference.
struct CFTypeObject {
    CFTypeObject() = default;
    CFTypeObject(const CFTypeObject&) = delete;
    CFTypeObject& operator=(const CFTypeObject&) = delete;
    virtual ~CFTypeObject() = default;

    // Platform equality of two objects of the same kind; identity by default.
    virtual bool isEqual(const CFTypeObject& other) const { return this == &other; }

    // Whether one reference is held: the caller holding it, no one else can see the object change.
    bool hasOneReference() const { return retainCount_.load(std::memory_order_acquire) == 1; }

private:
    friend CFTypeRef CFRetain(CFTypeRef object);
    friend void CFRelease(CFTypeRef object);

    mutable std::atomic<long> retainCount_{1};
};

// The root of the object `object` refers to; null for null.
inline const CFTypeObject* ZVTypeObject(CFTypeRef object) {
    return static_cast<const CFTypeObject*>(object);
}
