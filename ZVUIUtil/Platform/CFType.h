#pragma once

#include <ZVUIUtil/ZVUIUtilExport.h>

#include <utility>

// Reference-counted platform objects (colour spaces, colours, images, contexts, data). A result of
// an operation named Create or Copy starts with one reference, which the caller gives back with the
// matching Release; a result of a Get operation stays with its owner. Retain and release are safe
// from any thread. Every kind is opaque; a CFTypeRef refers to an object of any kind, so each
// kind's reference converts to it.
using CFTypeRef = const void*;

// Returns its argument with one more reference; null stays null.
ZVUIUTIL_EXPORT CFTypeRef CFRetain(CFTypeRef object);
// Gives back one reference and destroys the object with the last; null is ignored.
ZVUIUTIL_EXPORT void CFRelease(CFTypeRef object);
// Whether two objects are equal by their kind's rule; false when either is null.
ZVUIUTIL_EXPORT bool CFEqual(CFTypeRef a, CFTypeRef b);

// Owns one reference to a platform object and gives it back on destruction.
template <class T> class CFHolder {
public:
    CFHolder() = default;
    explicit CFHolder(T* object) : object_(object) {}
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    CFHolder(CFHolder&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    CFHolder& operator=(CFHolder&& other) noexcept {
        if (this != &other) reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    ~CFHolder() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference to the caller.
    T* release() { return std::exchange(object_, nullptr); }
    void reset(T* object = nullptr) {
        T* old = std::exchange(object_, object);
        if (old) CFRelease(old);
    }

private:
    T* object_ = nullptr;
};
