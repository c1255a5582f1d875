#pragma once
// Little-endian numbers in file bytes, read and written the same way whatever the host's byte
// order. The MD2 and PCX formats, their decoders and their writers use these and nothing else.

#include <bit>
#include <cstdint>

inline std::uint16_t ReadLe16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

inline std::uint32_t ReadLe32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

inline std::int16_t ReadLeI16(const std::uint8_t* at) {
    return std::bit_cast<std::int16_t>(ReadLe16(at));
}

inline std::int32_t ReadLeI32(const std::uint8_t* at) {
    return std::bit_cast<std::int32_t>(ReadLe32(at));
}

inline float ReadLeF32(const std::uint8_t* at) {
    return std::bit_cast<float>(ReadLe32(at));
}

inline void WriteLe16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void WriteLe32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline void WriteLeI32(std::uint8_t* at, std::int32_t value) {
    WriteLe32(at, std::bit_cast<std::uint32_t>(value));
}

inline void WriteLeF32(std::uint8_t* at, float value) {
    WriteLe32(at, std::bit_cast<std::uint32_t>(value));
}
