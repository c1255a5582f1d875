#pragma once
// Test support: MD2 files built in memory, so that every fixture is a few lines of the test that
// uses it and one hostile field can be changed at a time.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// Builds MD2 bytes in memory: header, skins, texture coordinates, triangles, frames, in that order,
// with the offsets filled in. Tests then break one field at a time with Put.
struct Md2Builder {
    struct Frame {
        std::array<float, 3> scale{1, 1, 1};
        std::array<float, 3> translate{0, 0, 0};
        std::string name; // up to 16 bytes; exactly 16 leaves no NUL
        std::vector<std::array<std::uint8_t, 3>> vertices;
    };

    std::int32_t skinWidth = 128;
    std::int32_t skinHeight = 64;
    std::vector<std::string> skins = {"models/monsters/test/skin.pcx"};
    std::vector<std::array<std::int16_t, 2>> texCoords = {{0, 0}, {64, 32}, {128, 64}};
    // vertex indices of corners 0..2, then texture-coordinate indices of corners 0..2
    std::vector<std::array<std::uint16_t, 6>> triangles = {{0, 1, 2, 0, 1, 2}};
    std::vector<Frame> frames = {
        {{1, 1, 1}, {0, 0, 0}, "stand01", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
    };

    std::string Bytes() const {
        const std::size_t vertexCount = frames.empty() ? 3 : frames[0].vertices.size();
        std::string out(68, '\0');
        const std::size_t skinOffset = out.size();
        for (const std::string& skin : skins) {
            std::string entry = skin.substr(0, 64);
            entry.resize(64, '\0');
            out += entry;
        }
        const std::size_t texCoordOffset = out.size();
        for (const auto& st : texCoords) {
            Append16(out, static_cast<std::uint16_t>(st[0]));
            Append16(out, static_cast<std::uint16_t>(st[1]));
        }
        const std::size_t triangleOffset = out.size();
        for (const auto& triangle : triangles) {
            for (std::uint16_t index : triangle) {
                Append16(out, index);
            }
        }
        const std::size_t frameOffset = out.size();
        for (const Frame& frame : frames) {
            for (float f : frame.scale) {
                Append32(out, std::bit_cast<std::uint32_t>(f));
            }
            for (float f : frame.translate) {
                Append32(out, std::bit_cast<std::uint32_t>(f));
            }
            std::string name = frame.name;
            name.resize(16, '\0');
            out += name;
            for (const auto& v : frame.vertices) {
                out += {static_cast<char>(v[0]), static_cast<char>(v[1]), static_cast<char>(v[2]),
                        '\0'};
            }
        }
        std::memcpy(out.data(), "IDP2", 4);
        const std::int32_t fields[] = {
            8,
            skinWidth,
            skinHeight,
            static_cast<std::int32_t>(40 + 4 * vertexCount),
            static_cast<std::int32_t>(skins.size()),
            static_cast<std::int32_t>(vertexCount),
            static_cast<std::int32_t>(texCoords.size()),
            static_cast<std::int32_t>(triangles.size()),
            0,
            static_cast<std::int32_t>(frames.size()),
            static_cast<std::int32_t>(skinOffset),
            static_cast<std::int32_t>(texCoordOffset),
            static_cast<std::int32_t>(triangleOffset),
            static_cast<std::int32_t>(frameOffset),
            static_cast<std::int32_t>(out.size()),
            static_cast<std::int32_t>(out.size()),
        };
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            Put(out, 4 + 4 * i, fields[i]);
        }
        return out;
    }

    static void Put(std::string& bytes, std::size_t offset, std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<char>(u >> (8 * i));
        }
    }
    static void Append16(std::string& out, std::uint16_t value) {
        out += {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    }
    static void Append32(std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            out += static_cast<char>(value >> (8 * i));
        }
    }
};
