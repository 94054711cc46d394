// Little-endian byte buffers with bounds-checked reads, and the one non-owning reader every
// parser of outside bytes uses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Stand-alone little-endian helpers for bytes known to be there (writers, patches); outside
// bytes are read through ByteReader.
inline uint32_t readU32LE(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void writeU32LE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Reads little-endian values from bytes it does not own. A read that would pass the end fails
// (returns false) and leaves the cursor where it was, so a parser never reads past its input.
class ByteReader {
  public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    // The small reads are inline: a parser makes tens of thousands of them per message.
    bool readU8(uint8_t& v) {
        if (remaining() < 1) return false;
        v = data_[pos_++];
        return true;
    }
    bool readU32(uint32_t& v) {
        if (remaining() < 4) return false;
        v = readU32LE(data_ + pos_);
        pos_ += 4;
        return true;
    }
    bool readBytes(void* p, size_t n);
    // The next `n` bytes in place, without copying them.
    bool readSpan(size_t n, std::span<const uint8_t>& out) {
        if (remaining() < n) return false;
        out = std::span<const uint8_t>(data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // A u32-length text of at most `maxLen` printable characters (32..126); the length is
    // checked before anything is allocated.
    bool readText(std::string& s, size_t maxLen);
    bool skip(size_t n) {
        if (remaining() < n) return false;
        pos_ += n;
        return true;
    }
    // False (cursor kept) beyond the end.
    bool seek(size_t pos) {
        if (pos > size_) return false;
        pos_ = pos;
        return true;
    }

    // The u32 at a fixed offset, for fixed layouts; false when it is not wholly inside.
    bool peekU32(size_t offset, uint32_t& v) const {
        if (offset > size_ || size_ - offset < 4) return false;
        v = readU32LE(data_ + offset);
        return true;
    }

    size_t tell() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    const uint8_t* data() const { return data_; }

  private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
};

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
    // A reader over the whole buffer, starting at the beginning.
    ByteReader reader() const { return ByteReader(data_.data(), data_.size()); }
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

// Inline: the snapshot reader calls it once per text, thousands of times a snapshot.
inline bool ByteReader::readText(std::string& s, size_t maxLen) {
    if (remaining() < 4) return false;
    const size_t len = readU32LE(data_ + pos_);
    if (len > maxLen || len > remaining() - 4) return false;
    const uint8_t* p = data_ + pos_ + 4;
    for (size_t i = 0; i < len; ++i) {
        if (p[i] < 32 || p[i] > 126) return false;
    }
    s.assign(reinterpret_cast<const char*>(p), len);
    pos_ += 4 + len;
    return true;
}
