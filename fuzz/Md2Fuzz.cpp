// Feeds arbitrary bytes to the MD2 decoder. Besides the sanitizers' checks it traps when a result
// breaks the decoder's contract: frames or a skin after an error, an accepted file without an
// accepted header, a frame that is not 15 floats per triangle of the header, an animation name that
// still ends in a digit, an empty animation, or more decoded data than the cap.

#include "assets/Md2File.h"
#include "assets/Md2Format.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Md2File file = Md2File::Decode(bytes);

    if (file.error != Md2Error::None) {
        if (!file.animations.empty() || file.hasSkin) {
            __builtin_trap();
        }
        return 0;
    }
    const std::optional<Md2Format::Header> header = Md2Format::ReadHeader(bytes);
    if (!file.headerAccepted || !header || file.firstSkin.size() > Md2Format::SkinNameSize) {
        __builtin_trap();
    }
    const auto triangles = static_cast<std::uint32_t>(header->triangleCount);
    std::uint64_t decodedBytes = 0;
    for (const auto& [name, frames] : file.animations) {
        if (frames.empty() || Md2File::AnimationName(name) != name) {
            __builtin_trap();
        }
        for (const Md2File::Frame& frame : frames) {
            if (frame.size() != std::size_t{triangles} * 15) {
                __builtin_trap();
            }
            decodedBytes += frame.size() * sizeof(float);
        }
    }
    if (decodedBytes > Md2File::MaxDecodedBytes) {
        __builtin_trap();
    }
    return 0;
}
