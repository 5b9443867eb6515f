#pragma once

// Two-level segregated fit pools: constant-time allocation and free inside one memory region.
//
// Sizes for 64-bit pointers: 8-byte granularity; requests are rounded up to a multiple of 8 and
// to at least 24 bytes, and requests of 2^32 bytes or more fail. The first level has 25 classes
// (blocks below 256 bytes in class 0, binned by size / 8; then one class per power of two up to
// 2^32), the second level 32 subdivisions per class.
//
// A pool starts with its control structure (a null block, the first-level bitmap, 25
// second-level bitmaps and 25 x 32 free-list heads), followed by one free block covering the rest
// and a zero-size sentinel block. A block header holds the previous physical block (valid while
// that block is free) and a size word whose bit 0 is set when the block is free and bit 1 when the
// previous block is free; free blocks also link to the next and previous free block of their bin.
// An allocation takes the first non-empty bin at or above the request's class and splits off the
// rest when a whole free block (32 bytes) remains; a free merges with free physical neighbours.
//
// Not thread-safe: the owner locks.

#include <cstddef>

typedef void* tlsf_t;
// Visitor of tlsf_walk_heap: (user pointer, block size, used).
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

// Builds a pool over bytes of memory (8-byte aligned). A size, rounded down to a multiple of 8,
// outside tlsf_pool_size_min() .. tlsf_pool_size_max() prints
// "tlsf_create: Pool size must be between <min> and <max> bytes.\n" and gives null
// (6576 and 4294973848 bytes with 64-bit pointers).
tlsf_t tlsf_create(void* memory, size_t bytes);
void* tlsf_malloc(tlsf_t tlsf, size_t bytes);
// Frees a block of tlsf; null is ignored.
void tlsf_free(tlsf_t tlsf, void* ptr);
// Resizes in place when the block or its free successor has the room, else moves it within the
// pool; null when the pool cannot serve it (ptr stays valid). Size 0 frees and gives null.
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size);
// Usable bytes of a block.
size_t tlsf_block_size(const void* ptr);
// True when the block at ptr is free (ptr must be a block of some pool).
bool tlsf_block_is_free(const void* ptr);
// Consistency check of bitmaps, free lists and physical links; returns the number of faults.
int tlsf_check(tlsf_t tlsf);
// Calls walker for every block of the pool; without a walker prints "\t%p %s size: %x (%p)\n".
void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);

size_t tlsf_control_size();
size_t tlsf_pool_size_min();
size_t tlsf_pool_size_max();
size_t tlsf_block_size_max();
