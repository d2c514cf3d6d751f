/*
 * Maps each image kind to the stretch of the memory areas that holds it, with one shared template
 * serving both the writable and the read-only view.
 */
#include "sim/controller_state.h"

namespace trivane::sim {

namespace {

// Shared by the writable and the read-only view; Byte is const for the latter.
template <typename Byte, typename State>
std::span<Byte> ImageIn(State& s, ImageKind kind) {
  const std::span<Byte> kva(s.kvaSpace);
  switch (kind) {
    case ImageKind::Flash:
      return kva;
    case ImageKind::KVAConfig:
      // The settings start at page 6, which is byte 6 × 256 = 1536 of the flash.
      return kva.subspan(kKvaConfigFirstPage * kPageSize, kKVAConfigSize);
    case ImageKind::KVAText:
      // The texts start at byte 41 × 256 = 10496.
      return kva.subspan(kKvaTextFirstPage * kPageSize, kKVATextSize);
    case ImageKind::KVBConfig:
      return std::span<Byte>(s.kvbSettings);
    case ImageKind::KVBVars:
      return std::span<Byte>(s.kvbVars);
  }
  // This is reached only for a value outside the enumerators, which yields an empty span.
  return {};
}

}  // namespace

std::span<std::uint8_t> ControllerState::Image(ImageKind kind) {
  return ImageIn<std::uint8_t>(*this, kind);
}

std::span<const std::uint8_t> ControllerState::Image(ImageKind kind) const {
  return ImageIn<const std::uint8_t>(*this, kind);
}

}  // namespace trivane::sim
