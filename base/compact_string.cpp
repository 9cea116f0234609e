/*
 * Builds and frees the one heap block behind cCompactString: a size_t length, the bytes, then a
 * NUL.
 */
#include "base/compact_string.h"

#include <cstring>
#include <ostream>

size_t cCompactString::Length() const {
  size_t n;
  std::memcpy(&n, m_p, sizeof n);
  return n;
}

void cCompactString::Free(char* p) { delete[] p; }

void cCompactString::assign(const char* p, size_t n) {
  char* pNew = nullptr;
  if (n > 0) {
    // For "ab" on a 64-bit build the block is 8 + 2 + 1 = 11 bytes; an n of 0 makes no block, so
    // the string ends empty.
    pNew = new char[sizeof(size_t) + n + 1];
    std::memcpy(pNew, &n, sizeof n);
    std::memcpy(pNew + sizeof(size_t), p, n);
    pNew[sizeof(size_t) + n] = '\0';
  }
  // The old block goes only now: p may point into it.
  Free(m_p);
  m_p = pNew;
}

std::ostream& operator<<(std::ostream& os, const cCompactString& s) { return os << s.view(); }
