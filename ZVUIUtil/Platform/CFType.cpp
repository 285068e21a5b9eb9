/*
 * Counts references and compares objects through their common root, whose virtual members reach
 * the real kind.
 */
#include <ZVUIUtil/Platform/CFTypeInternal.h>

CFTypeRef CFRetain(CFTypeRef object) {
    if (const CFTypeObject* root = ZVTypeObject(object))
        root->retainCount_.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object) {
    const CFTypeObject* root = ZVTypeObject(object);
    // Acquire-release ordering makes other holders' earlier writes visible before the delete.
    if (root && root->retainCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete root;
}

bool CFEqual(CFTypeRef a, CFTypeRef b) {
    if (!a || !b) return false;
    return a == b || ZVTypeObject(a)->isEqual(*ZVTypeObject(b));
}
