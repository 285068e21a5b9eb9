#pragma once

#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>
#include <string_view>

// Values attached to objects under string keys. An attached value is held strongly by the object
// and lives as long as it does; attaching under the same key replaces the old value. Safe to call
// from several threads at once, also on the same object.
class ZVUIUTIL_EXPORT ZVRuntimeUtil {
public:
    // The value most recently attached to `object` under `key`, or null.
    static std::shared_ptr<NSObject> associatedValueForKey(std::string_view key,
                                                           const NSObject* object);
    // Attaches `value` (null detaches) to `object` under `key`; a null object is ignored.
    static void associateValue(std::shared_ptr<NSObject> value, std::string_view key,
                               NSObject* object);
};
