#pragma once

#include <cstddef>

// The test program's global operator new and delete count the allocations of the current thread
// and can fail one of them: the throwing forms then throw std::bad_alloc, the nothrow forms
// return null.
class AllocationFaults {
public:
    // Fails the allocation `index` (0 is the next one) made on this thread while armed.
    explicit AllocationFaults(long index);
    ~AllocationFaults();
    AllocationFaults(const AllocationFaults&) = delete;
    AllocationFaults& operator=(const AllocationFaults&) = delete;

    bool fired() const;
    // Allocations made on this thread since the start of the program.
    static long count();
};
