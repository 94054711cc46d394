/*
 * Appends little-endian values to a growing vector and reads them back through a temporary
 * ByteReader, which does the bounds checks. The buffer's own cursor is handed to that reader and
 * taken back only after a successful read.
 */
#include "platform/byte_buffer.h"

#include <cstring>

void ByteBuffer::writeU8(uint8_t v) {
    data_.push_back(v);
}

void ByteBuffer::writeU32(uint32_t v) {
    uint8_t b[4];
    writeU32LE(b, v);
    data_.insert(data_.end(), b, b + 4);
}

void ByteBuffer::writeBytes(const void* p, size_t n) {
    if (n == 0) return;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    data_.insert(data_.end(), b, b + n);
}

void ByteBuffer::writeText(std::string_view s) {
    writeU32(uint32_t(s.size()));
    writeBytes(s.data(), s.size());
}

bool ByteBuffer::patchU32(size_t pos, uint32_t v) {
    // Subtracting after the first test avoids the wrap that pos + 4 could have: in 10 bytes, pos 6
    // passes, while pos 7 leaves 3 and fails.
    if (pos > data_.size() || data_.size() - pos < 4) return false;
    writeU32LE(data_.data() + pos, v);
    return true;
}

// ByteBuffer's reads run through a reader over its bytes, so there is one read path.
namespace {

template <class F>
bool readAt(const std::vector<uint8_t>& data, size_t& pos, F&& f) {
    // bytes() lets callers shrink the vector, so the cursor may lie past the end here.
    if (pos > data.size()) return false;
    ByteReader r(data.data(), data.size());
    r.seek(pos);
    if (!f(r)) return false;
    pos = r.tell();
    return true;
}

}  // namespace

bool ByteBuffer::readU8(uint8_t& v) {
    return readAt(data_, pos_, [&](ByteReader& r) { return r.readU8(v); });
}

bool ByteBuffer::readU32(uint32_t& v) {
    return readAt(data_, pos_, [&](ByteReader& r) { return r.readU32(v); });
}

bool ByteBuffer::readBytes(void* p, size_t n) {
    return readAt(data_, pos_, [&](ByteReader& r) { return r.readBytes(p, n); });
}

bool ByteBuffer::readText(std::string& s, size_t maxLen) {
    return readAt(data_, pos_, [&](ByteReader& r) { return r.readText(s, maxLen); });
}

bool ByteBuffer::seek(size_t pos) {
    if (pos > data_.size()) return false;
    pos_ = pos;
    return true;
}

bool ByteReader::readBytes(void* p, size_t n) {
    if (remaining() < n) return false;
    // An empty reader may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(p, data_ + pos_, n);
    pos_ += n;
    return true;
}
