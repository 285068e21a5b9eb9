/*
 * Checks that reserving a pixel buffer adds capacity but no elements, from zero bytes to 9 MiB.
 */
#include <ZVUIUtil/Platform/ZVPixelBuffer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ZVPixelBuffer, ReservesRoomAndKeepsTheBufferEmpty) {
    for (const size_t size : {size_t{0}, size_t{64}, size_t{3} << 20, size_t{9} << 20}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> buffer;
        ZVReservePixelBuffer(buffer, size);
        EXPECT_TRUE(buffer.empty());
        EXPECT_GE(buffer.capacity(), size);
        // Stays within the reserved capacity, so the zeros land in that memory.
        buffer.resize(size);
        for (size_t i = 0; i < size; i += 4096)
            ASSERT_EQ(buffer[i], 0);
    }
}

} // namespace
