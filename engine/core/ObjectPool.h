#pragma once
// Where scene objects (game objects, components) live. Objects of one size are carved from
// shared blocks, so the objects of one type lie side by side: a frame's walk over every
// animator, life bar or transform reads a few dense pages instead of hopping one object to a
// page across the heap. Main thread only, like the objects themselves.
//
// Under AddressSanitizer every object gets its own allocation, so overruns and use after
// destruction are still caught.
#include <cstddef>

namespace engine::object_pool {

void* Allocate(size_t size);
void Release(void* p, size_t size) noexcept;

// Bytes held in blocks, in use or free (inspection and tests).
size_t ReservedBytes();
// False under AddressSanitizer, where each object has an allocation of its own.
bool Pooling();

} // namespace engine::object_pool
