#pragma once
// Binary files as the original's Binary and Random statements used them: packed little-endian
// records, texts as fixed-width blank-padded 8-bit characters, a read past the end gives zero bytes.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace qx {

// A binary file opened for random access. Missing file on open for reading: error 53.
class BinaryFile {
public:
    // Update creates the file when it is missing; a link is treated as file_to_write (files.h)
    // treats it for an update.
    enum class Mode { Read, Update };
    BinaryFile(const std::filesystem::path& path, Mode mode);
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    uint64_t size() const;
    // Reads out.size() bytes at `offset`; bytes past the end of the file read as zero.
    void read_at(uint64_t offset, std::span<std::byte> out) const;
    void write_at(uint64_t offset, std::span<const std::byte> bytes);
    // Cuts the file to `length` bytes (or extends it with zeros).
    void truncate(uint64_t length);
    void close();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

// Builds a packed little-endian record in memory.
class RecordWriter {
public:
    void i16(int16_t v);
    void i32(int32_t v);
    void f32(float v);
    void f64(double v);
    // The text in Windows-1252, cut or blank-padded to `width` bytes.
    void text(std::string_view utf8, size_t width);
    void raw(std::span<const std::byte> bytes);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads a packed little-endian record from bytes; bytes past the end read as zero.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}
    int16_t i16();
    int32_t i32();
    float f32();
    double f64();
    // `width` bytes converted from Windows-1252, unchanged (padding included).
    std::string text(size_t width);
    size_t position() const { return pos_; }
    void seek(size_t pos) { pos_ = pos; }
    bool at_end() const { return pos_ >= bytes_.size(); }

private:
    void take(void* out, size_t n);
    std::string_view bytes_;
    size_t pos_ = 0;
};

} // namespace qx
