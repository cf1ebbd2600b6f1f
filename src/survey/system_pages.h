#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace citeweld {

/// An allocator that takes whole pages straight from the system and gives
/// them back when freed. A large block held for a while (the survey's
/// sample) then leaves nothing behind in the heap, where the allocator
/// might keep it resident for the rest of the run.
template <typename T>
struct SystemPages {
  using value_type = T;
  SystemPages() = default;
  template <typename U>
  SystemPages(const SystemPages<U>&) {}

  T* allocate(std::size_t n) {
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) { ::munmap(p, n * sizeof(T)); }

  template <typename U>
  bool operator==(const SystemPages<U>&) const {
    return true;
  }
};

}  // namespace citeweld
