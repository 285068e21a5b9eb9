#include <ZVUIUtil/Platform/Codecs/ISOBoxes.h>

#include <cstring>
#include <optional>

namespace zvimageio {
namespace {

uint64_t bigEndian(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

struct Box {
    const uint8_t* type;
    const uint8_t* body;
    size_t bodySize;
};

// The boxes of `size` bytes, one at a time, up to the end or to a box that does not fit.
class Boxes {
public:
    enum class Stop { end, cut, damaged };

    Boxes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    std::optional<Box> next() {
        const size_t left = size_ - at_;
        if (left == 0) return std::nullopt;
        stop_ = Stop::cut;
        if (left < 8) return std::nullopt;
        uint64_t boxSize = bigEndian(data_ + at_, 4);
        size_t headerSize = 8;
        if (boxSize == 0) boxSize = left; // the box runs to the end
        if (boxSize == 1) {
            if (left < 16) return std::nullopt;
            boxSize = bigEndian(data_ + at_ + 8, 8);
            headerSize = 16;
        }
        if (boxSize > left) return std::nullopt;
        stop_ = Stop::damaged;
        if (boxSize < headerSize) return std::nullopt;
        stop_ = Stop::end;
        const Box box{data_ + at_ + 4, data_ + at_ + headerSize, size_t(boxSize) - headerSize};
        at_ += size_t(boxSize);
        return box;
    }

    // Why next() gave no box.
    Stop stop() const { return stop_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    Stop stop_ = Stop::end;
};

// The first field of a full box of at least 4 bytes, 16 bits in version 0 and 32 in the others;
// none when the box is shorter.
std::optional<uint64_t> firstField(const Box& box) {
    const size_t fieldSize = box.body[0] == 0 ? 2 : 4;
    if (box.bodySize < 4 + fieldSize) return std::nullopt;
    return bigEndian(box.body + 4, fieldSize);
}

bool isType(const Box& box, const char* type) {
    return std::memcmp(box.type, type, 4) == 0;
}

// The first box of `type` among the boxes of `size` bytes.
std::optional<Box> find(const uint8_t* data, size_t size, const char* type) {
    Boxes boxes(data, size);
    std::optional<Box> box;
    while ((box = boxes.next()) && !isType(*box, type)) {
    }
    return box;
}

} // namespace

bool isoFileEndsEarly(const uint8_t* data, size_t size) {
    Boxes boxes(data, size);
    bool mediaData = false;
    while (const auto box = boxes.next())
        mediaData |= isType(*box, "mdat");
    return boxes.stop() == Boxes::Stop::cut || (boxes.stop() == Boxes::Stop::end && !mediaData);
}

std::string isoPrimaryItemType(const uint8_t* data, size_t size) {
    const std::optional<Box> meta = find(data, size, "meta");
    if (!meta || meta->bodySize < 4) return {};
    // Full boxes: a version byte and three bytes of flags before their fields.
    std::optional<uint64_t> primary;
    std::optional<Box> itemInfo;
    Boxes children(meta->body + 4, meta->bodySize - 4);
    while (const auto child = children.next()) {
        if (isType(*child, "pitm") && child->bodySize >= 4) primary = firstField(*child);
        if (isType(*child, "iinf") && child->bodySize >= 4) itemInfo = child;
    }
    if (!primary || !itemInfo) return {};
    const size_t countSize = itemInfo->body[0] == 0 ? 2 : 4;
    if (itemInfo->bodySize < 4 + countSize) return {};
    Boxes entries(itemInfo->body + 4 + countSize, itemInfo->bodySize - 4 - countSize);
    while (const auto entry = entries.next()) {
        // Versions 2 and 3 of an item info entry: the item's id (16 or 32 bits), its protection
        // index (16 bits), its type.
        if (!isType(*entry, "infe") || entry->bodySize < 4 || entry->body[0] < 2) continue;
        const size_t idSize = entry->body[0] == 2 ? 2 : 4;
        if (entry->bodySize < 4 + idSize + 2 + 4) continue;
        if (bigEndian(entry->body + 4, idSize) != *primary) continue;
        return std::string(reinterpret_cast<const char*>(entry->body) + 4 + idSize + 2, 4);
    }
    return {};
}

std::vector<ISOExtent> isoSpatialExtents(const uint8_t* data, size_t size) {
    std::vector<ISOExtent> extents;
    const std::optional<Box> meta = find(data, size, "meta");
    if (!meta || meta->bodySize < 4) return extents;
    const std::optional<Box> properties = find(meta->body + 4, meta->bodySize - 4, "iprp");
    if (!properties) return extents;
    const std::optional<Box> container = find(properties->body, properties->bodySize, "ipco");
    if (!container) return extents;
    Boxes boxes(container->body, container->bodySize);
    while (const auto box = boxes.next()) {
        // A full box: version and flags, then the width and the height, 32 bits each.
        if (isType(*box, "ispe") && box->bodySize >= 12)
            extents.push_back(
                {uint32_t(bigEndian(box->body + 4, 4)), uint32_t(bigEndian(box->body + 8, 4))});
    }
    return extents;
}

} // namespace zvimageio
