/*
 * Builds read-only byte buffers from a copy of the caller's bytes, and answers null references
 * with null or 0.
 */
#include <ZVUIUtil/Platform/CFDataInternal.h>

bool CFData::isEqual(const CFTypeObject& other) const {
    const auto* data = dynamic_cast<const CFData*>(&other);
    return data && data->bytes == bytes;
}

CFDataRef CFDataCreate(const uint8_t* bytes, size_t length) {
    if (!bytes && length != 0) return nullptr;
    return new CFData(length ? std::vector<uint8_t>(bytes, bytes + length)
                             : std::vector<uint8_t>{});
}

const uint8_t* CFDataGetBytePtr(CFDataRef data) {
    // The pointer an empty vector gives is unspecified, so an empty buffer reports null
    // explicitly.
    return data && !data->bytes.empty() ? data->bytes.data() : nullptr;
}

size_t CFDataGetLength(CFDataRef data) {
    return data ? data->bytes.size() : 0;
}
