#pragma once

#include <cstdint>
#include <span>

// Bits of a video header (AV1, HEVC), most significant first. Reading past
// the end gives zeros and marks the reader over, so a cut header is seen
// once at its end instead of at every field.
class BitReader
{
public:
    explicit BitReader(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

    std::uint64_t Get(int n)
    {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i, ++m_bit) {
            if (m_bit / 8 >= m_bytes.size()) {
                m_over = true;
                return 0;
            }
            v = (v << 1) | ((m_bytes[m_bit / 8] >> (7 - m_bit % 8)) & 1);
        }
        return v;
    }

    // An exponential-Golomb number (AV1's uvlc, HEVC's ue(v)).
    std::uint64_t ExpGolomb()
    {
        int zeros = 0;
        while (!m_over && Get(1) == 0 && zeros < 32)
            ++zeros;
        return (std::uint64_t{1} << zeros) - 1 + Get(zeros);
    }

    bool Over() const { return m_over; }

private:
    std::span<const unsigned char> m_bytes;
    size_t m_bit = 0;
    bool m_over = false;
};
