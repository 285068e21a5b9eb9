#include <ZVUIUtil/Platform/CFType.h>

CFTypeRef CFRetain(CFTypeRef object) {
    if (object) object->retainCount.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object) {
    if (!object) return;
    if (object->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}

bool CFEqual(CFTypeRef a, CFTypeRef b) {
    if (!a || !b) return false;
    return a == b || a->isEqual(*b);
}
