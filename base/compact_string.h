// A string that takes one pointer: an empty one holds nothing, any other
// one block with its length, its bytes and a closing NUL. For the members
// of records that a file can make by the million in a list without a bound,
// where the 32 bytes of a std::string each would be most of the memory.
//
// Used by the records of the lists without a bound that a file can flood
// with minimal entries: animations and pieces of music, pictures and sounds
// (records/anime_records.h, records/media_records.h), the world map's cell
// kinds, events and actions (records/world_map.h), the stage's backgrounds
// and texts (records/stage.h), and System.dat's menu, status and key entries
// (records/system.h). With them, and the animations' steps held in one list
// (cAnimeRunTable, records/database_run_tables.h), a file of empty entries
// costs a few times its bytes in memory.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

class cCompactString {
 public:
  cCompactString() = default;
  explicit cCompactString(std::string_view s) { assign(s.data(), s.size()); }
  cCompactString(const cCompactString& o) { assign(o.data(), o.size()); }
  cCompactString(cCompactString&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  ~cCompactString() { Free(m_p); }

  cCompactString& operator=(const cCompactString& o) {
    if (this != &o) assign(o.data(), o.size());
    return *this;
  }
  cCompactString& operator=(cCompactString&& o) noexcept {
    std::swap(m_p, o.m_p);
    return *this;
  }
  cCompactString& operator=(std::string_view s) {
    assign(s.data(), s.size());
    return *this;
  }

  // Safe when p points into this string's own bytes.
  void assign(const char* p, size_t n);
  void clear() {
    Free(m_p);
    m_p = nullptr;
  }

  bool empty() const { return m_p == nullptr; }
  size_t size() const { return m_p ? Length() : 0; }
  const char* data() const { return m_p ? m_p + sizeof(size_t) : ""; }
  const char* c_str() const { return data(); }
  std::string_view view() const { return {data(), size()}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }

  friend bool operator==(const cCompactString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const cCompactString& a, const cCompactString& b) { return a.view() == b.view(); }

 private:
  size_t Length() const;
  static void Free(char* p);

  // The length (a size_t), the bytes, a NUL; null for the empty string.
  char* m_p = nullptr;
};

std::ostream& operator<<(std::ostream& os, const cCompactString& s);
