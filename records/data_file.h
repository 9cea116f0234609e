// A data file as the records read and write it: a u32 data version, then one
// record. A file is read into memory whole when it is opened and parsed from
// there. Every read is checked against the bytes left in the file, so a
// short or damaged file stops the read with one report line instead of
// reading garbage or allocating without bound. Writes go to a temporary file
// beside the target, which replaces the target only when every write and the
// close succeeded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// The system's data version (667 once start-up has run), the version of the
// file read last, and whether strings lose their carriage returns on reading.
// Threads: g_nCurDataVersion and g_bStripCR are set by InitGame before the
// game thread starts and only read after. g_nFileDataVersion is written by
// the thread reading a file: start-up on the window thread, then the game
// thread, or thLoader while the thread that started it waits; one file is
// read at a time, so no two threads touch it together.
extern int32_t g_nCurDataVersion;
extern int32_t g_nFileDataVersion;
extern BOOL g_bStripCR;

constexpr int32_t DATA_VERSION_CURRENT = 667;
// The longest text a string of a data file holds.
constexpr size_t DATA_STRING_MAX = 5119;

// memcpy for the short copies of members, without a call: sizes up to 16
// bytes as two overlapping moves.
inline void CopySmall(void* pDst, const void* pSrc, size_t n) {
  auto* d = static_cast<uint8_t*>(pDst);
  auto* s = static_cast<const uint8_t*>(pSrc);
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(d, s, n);
      return;
    }
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(d, s, 2);
    std::memcpy(d + n - 2, s + n - 2, 2);
  } else if (n == 1) {
    *d = *s;
  }
}

class cDataFile {
 public:
  ~cDataFile();
  cDataFile(const cDataFile&) = delete;
  cDataFile& operator=(const cDataFile&) = delete;

  bool IsWriting() const { return m_bWriting; }
  // Set once a read ran past the end of the file, or the file was found
  // damaged past reading on, and by the first failed write. Later reads take
  // nothing and leave what they read into as it was, as a short file leaves
  // the members past its end.
  bool Failed() const { return m_bFailed; }
  int64_t BytesLeft() const { return m_bWriting ? 0 : m_nSize - m_nPos; }
  int64_t Position() const { return m_nPos; }
  const std::string& Path() const { return m_strPath; }

  bool ReadBytes(void* p, size_t n) {
    if (m_bReadable && n <= static_cast<uint64_t>(m_nSize - m_nPos)) {
      CopySmall(p, m_pData.get() + m_nPos, n);
      m_nPos += static_cast<int64_t>(n);
      return true;
    }
    return ReadBytesFailed(p, n);
  }
  // The next n bytes, taken from the file; null, with nothing taken and no
  // failure, when fewer are left.
  const uint8_t* NextBytes(size_t n) {
    if (!m_bReadable || n > static_cast<uint64_t>(m_nSize - m_nPos)) return nullptr;
    const uint8_t* p = m_pData.get() + m_nPos;
    m_nPos += static_cast<int64_t>(n);
    return p;
  }
  bool ReadU32(uint32_t& v) { return ReadBytes(&v, 4); }
  bool ReadI32(int32_t& v) { return ReadBytes(&v, 4); }
  bool ReadU16(uint16_t& v) { return ReadBytes(&v, 2); }
  bool ReadU8(uint8_t& v) { return ReadBytes(&v, 1); }
  bool ReadF64(double& v) { return ReadBytes(&v, 8); }
  // A u32 element count of a list whose elements take at least
  // nMinElementBytes each; 0 past the end of the file. A count that the
  // bytes left, less what the later elements of the lists being read claim
  // (cListClaim), cannot hold ends the list at those bytes: it gives as many
  // elements as they can hold, with a report line, and the read goes on.
  uint32_t ReadCount(size_t nMinElementBytes, const char* pszWhat) {
    uint32_t n = 0;
    if (!ReadU32(n)) return 0;
    if (nMinElementBytes == 0) nMinElementBytes = 1;
    const int64_t nRoom = std::max<int64_t>(BytesLeft() - m_nClaimed, 0);
    if (n == 0 || static_cast<int64_t>(n) * static_cast<int64_t>(nMinElementBytes) <= nRoom) return n;
    Note(pszWhat);
    return static_cast<uint32_t>(nRoom / static_cast<int64_t>(nMinElementBytes));
  }
  // A string in the data-file encoding (u32 length + 1, then text and NUL),
  // into a std::string or a cCompactString.
  template <class STRING>
  bool ReadString(STRING& s) {
    uint32_t len = 0;
    if (!ReadU32(len)) return false;
    // A length word of 0 is never written; it reads as the empty string.
    if (len <= 1) {
      s.clear();
      return true;
    }
    const char* p = nullptr;
    size_t n = 0;
    if (!ReadStringText(len, p, n)) return false;
    s.assign(p, n);
    return true;
  }

  bool WriteBytes(const void* p, size_t n);
  bool WriteU32(uint32_t v) { return WriteBytes(&v, 4); }
  bool WriteI32(int32_t v) { return WriteBytes(&v, 4); }
  bool WriteU16(uint16_t v) { return WriteBytes(&v, 2); }
  bool WriteU8(uint8_t v) { return WriteBytes(&v, 1); }
  bool WriteF64(double v) { return WriteBytes(&v, 8); }
  bool WriteString(std::string_view s);

  // Ends the reading of a file found damaged past reading on (or fails a
  // write); the first report of the file writes its line.
  void Fail(const char* pszWhat);
  // Reports damage that the read goes on past: one line per file, naming
  // it and the byte where the damage is.
  void Note(const char* pszWhat);
  // Where a read stands, to read a stretch twice: the second read starts
  // where the first did and ends where it ended, ended or not.
  struct READMARK {
    int64_t nPos = 0;
    bool bFailed = false;
  };
  READMARK Mark() const { return READMARK{m_nPos, m_bFailed}; }
  void Rewind(const READMARK& m) {
    if (m_bWriting) return;
    m_nPos = m.nPos;
    m_bFailed = m.bFailed;
    m_bReadable = !m.bFailed;
  }
  // Counts nBytes that records read from the file copied from others, which
  // the file's bytes do not bound; false, with the file damaged, once the
  // copies pass nMax in all.
  bool TakeCopiedBytes(size_t nBytes, size_t nMax, const char* pszWhat) {
    m_nCopiedBytes += nBytes;
    if (m_nCopiedBytes <= nMax) return true;
    Fail(pszWhat);
    return false;
  }

 private:
  friend std::unique_ptr<cDataFile> OpenDataFileRead(const std::string& path);
  friend std::unique_ptr<cDataFile> OpenDataFileWrite(const std::string& path);
  friend BOOL CloseDataFile(std::unique_ptr<cDataFile>& pFile);
  cDataFile() = default;
  bool ReadBytesFailed(void* p, size_t n);
  // The text of a string of len bytes, as far as its first NUL.
  bool ReadStringText(uint32_t len, const char*& p, size_t& n);

  friend class cListClaim;
  std::unique_ptr<uint8_t[]> m_pData;  // the whole file, when reading
  // The least bytes that the elements still to come of the lists being read
  // take (cListClaim).
  int64_t m_nClaimed = 0;
  size_t m_nCopiedBytes = 0;  // TakeCopiedBytes
  FILE* m_fp = nullptr;                // the temporary file, when writing
  std::string m_strPath;     // as the game named it (CP932)
  std::string m_strTemp;     // native path of the temporary file being written
  std::string m_strTarget;   // native path that the temporary file replaces
  int64_t m_nSize = 0;
  int64_t m_nPos = 0;
  bool m_bWriting = false;
  bool m_bFailed = false;
  bool m_bReported = false;  // the file's report line is written
  bool m_bReadable = false;  // read and not failed
};

// The count of a list whose elements are read one by one and each take at
// least nMinElementBytes, read as ReadCount reads it, whose elements then
// claim those bytes while the list is read: a count read inside one element
// is checked against the bytes left less the later elements' claims. So all
// the lists open at once can count no more elements than the file holds,
// and each can take its room at once: with each count checked only against
// the bytes left, every level of nesting could count the same bytes again.
class cListClaim {
 public:
  cListClaim(cDataFile& f, size_t nMinElementBytes, const char* pszWhat)
      : m_File(f), m_nMin(nMinElementBytes ? static_cast<int64_t>(nMinElementBytes) : 1) {
    m_nCount = f.ReadCount(nMinElementBytes, pszWhat);
    m_nLeft = static_cast<int64_t>(m_nCount) * m_nMin;
    f.m_nClaimed += m_nLeft;
  }
  ~cListClaim() { m_File.m_nClaimed -= m_nLeft; }
  cListClaim(const cListClaim&) = delete;
  cListClaim& operator=(const cListClaim&) = delete;

  uint32_t Count() const { return m_nCount; }
  // Before each of the Count() elements is read: its bytes are the ones
  // being read now.
  void NextElement() {
    m_nLeft -= m_nMin;
    m_File.m_nClaimed -= m_nMin;
  }

 private:
  cDataFile& m_File;
  int64_t m_nMin;
  uint32_t m_nCount = 0;
  int64_t m_nLeft = 0;
};

// Opens for reading and reads the version word into g_nFileDataVersion;
// null when the file cannot be opened. A file too short for its version
// word is opened with nothing left to read, and the version stays as it
// was (with a report line).
std::unique_ptr<cDataFile> OpenDataFileRead(const std::string& path);
// Opens the temporary file for the target and writes g_nCurDataVersion.
std::unique_ptr<cDataFile> OpenDataFileWrite(const std::string& path);
// Closes. For a written file: 1 when every write and the close succeeded and
// the target was replaced; 0 otherwise, and the target is left as it was.
// For a read file: 1; a short or damaged file was read as far as it goes.
BOOL CloseDataFile(std::unique_ptr<cDataFile>& pFile);

// Removes, in a folder (a game path, "user_data" at start-up) and its
// subfolders, the temporary files that saves of a copy killed mid-save left
// behind. A save removes those of its own target by itself.
void RemoveStaleSaveTemps(const std::string& cp932Folder);

// Tests only: the next n bytes written to any data file fail once written
// so far reaches this many bytes (-1: never).
void SetDataFileWriteLimitForTests(int64_t nBytes);
