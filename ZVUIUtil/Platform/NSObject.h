#pragma once

#include <ZVUIUtil/ZVUIUtilExport.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

class ZVRuntimeUtil;

// Root of the library's reference-counted object types. Objects are held by std::shared_ptr;
// weak references are std::weak_ptr.
//
// Types that hand out references to themselves (views and controls, bar-button items, view and
// presentation controllers, actions, action controllers) work only when a std::shared_ptr owns
// them, so they can be made no other way: each of their constructors takes a MakeKey first,
// and only NSObject::make creates one. A subclass, an application's included, takes the key
// first and passes it on, or inherits its base's constructors:
//
//     class PlayerViewController : public UIViewController {
//     public:
//         PlayerViewController(MakeKey key, std::string title)
//             : UIViewController(key), title_(std::move(title)) {}
//     private:
//         std::string title_;
//     };
//     auto player = NSObject::make<PlayerViewController>("Now playing");
//
// Other types (images, colours, fonts, ...) have ordinary constructors and are made with
// std::make_shared or their own static factories.
class ZVUIUTIL_EXPORT NSObject : public std::enable_shared_from_this<NSObject> {
public:
    // Proof that a constructor runs inside NSObject::make, on an object a std::shared_ptr owns.
    class MakeKey {
        friend class NSObject;
        MakeKey() = default;
    };

    // A new T owned by a std::shared_ptr, constructed from a MakeKey and `args`, then told that
    // it is owned (didMake).
    template <class T, class... Args> static std::shared_ptr<T> make(Args&&... args) {
        auto object = std::make_shared<T>(MakeKey(), std::forward<Args>(args)...);
        static_cast<NSObject&>(*object).didMake();
        return object;
    }

    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject() = default;

private:
    // Runs once, right after NSObject::make has made the object owned: what a constructor cannot
    // do because it has no std::shared_ptr to itself yet is finished here.
    virtual void didMake() {}

    friend class ZVRuntimeUtil;
    using AttachedValues = std::map<std::string, std::shared_ptr<NSObject>, std::less<>>;
    // Values attached by ZVRuntimeUtil; they live as long as the object.
    std::unique_ptr<AttachedValues> attachedValues_;
};
