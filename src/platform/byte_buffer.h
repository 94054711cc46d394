// Little-endian byte buffers with bounds-checked reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ByteBuffer {
  public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    // Writes append at the end; they never move the read cursor.
    void writeU8(uint8_t v);
    void writeU32(uint32_t v);
    void writeBytes(const void* p, size_t n);
    // A message text: u32 length, then one byte per character.
    void writeText(std::string_view s);
    // Overwrites four bytes already written (a count known only after the rows); false
    // when they are not all inside the buffer.
    bool patchU32(size_t pos, uint32_t v);

    // Reads fail (return false, leave the cursor) rather than read past the end.
    bool readU8(uint8_t& v);
    bool readU32(uint32_t& v);
    bool readBytes(void* p, size_t n);
    // Reads a u32-length text of at most `maxLen` printable characters (32..126).
    bool readText(std::string& s, size_t maxLen);

    bool seek(size_t pos);  // false (cursor kept) beyond the end
    size_t tell() const { return pos_; }
    size_t size() const { return data_.size(); }
    // Safe even after bytes() was shrunk under the cursor.
    size_t remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
    void clear() {
        data_.clear();
        pos_ = 0;
    }
    const std::vector<uint8_t>& bytes() const { return data_; }
    std::vector<uint8_t>& bytes() { return data_; }

  private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

// Stand-alone little-endian helpers for fixed layouts.
inline uint32_t readU32LE(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void writeU32LE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
