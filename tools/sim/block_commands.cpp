// The memory areas page by page, the preparation and finish steps of the settings transfers,
// and the expansion module write.

#include <algorithm>
#include <span>

#include "link/frame.h"
#include "sim/command_table.h"

namespace trivane::sim {

namespace {

constexpr std::size_t kAddressSize = 3;

// The area a page command works on: the KVA space (also the flash) or one of the KVB spaces.
std::span<std::uint8_t> AreaOf(std::uint8_t code, ControllerState& s) {
  switch (static_cast<Cmd>(code)) {
    case Cmd::KvbSettRead:
    case Cmd::KvbSettWrite:
      return s.kvbSettings;
    case Cmd::KvbVarsRead:
    case Cmd::KvbVarsWrite:
      return s.kvbVars;
    default:
      return s.kvaSpace;
  }
}

// The page a 3-byte address names within the area, or nothing when the address is not the
// start of a page inside it: a controller refuses rather than guess.
std::optional<std::span<std::uint8_t>> PageAt(const std::vector<std::uint8_t>& payload,
                                              std::span<std::uint8_t> area) {
  if (payload.size() < kAddressSize || payload[2] != 0) return std::nullopt;
  const std::size_t page = (std::size_t{payload[0]} << 8) | payload[1];
  if (page >= area.size() / kPageSize) return std::nullopt;
  return area.subspan(page * kPageSize, kPageSize);
}

Reply EchoingPage(std::uint8_t code, std::span<const std::uint8_t> payload) {
  Reply reply = Reply::Answer(
      BuildAnswer(static_cast<std::uint8_t>(code + kServiceAnswerOffset), 0, payload));
  reply.echoOffset = kFrameHeaderSize;
  reply.echoSize = kAddressSize;
  return reply;
}

Reply ReadPage(const Request& r, ControllerState& s) {
  if (r.payload.size() != kAddressSize) return Refusal();
  const auto page = PageAt(r.payload, AreaOf(r.code, s));
  if (!page) return Refusal();
  std::uint8_t payload[kAddressSize + kPageSize];
  std::copy(r.payload.begin(), r.payload.end(), payload);
  std::copy(page->begin(), page->end(), payload + kAddressSize);
  return EchoingPage(r.code, payload);
}

Reply WritePage(const Request& r, ControllerState& s) {
  if (r.payload.size() != kAddressSize + kPageSize) return Refusal();
  const auto page = PageAt(r.payload, AreaOf(r.code, s));
  if (!page) return Refusal();
  std::copy(r.payload.begin() + kAddressSize, r.payload.end(), page->begin());
  return EchoingPage(r.code, std::span(r.payload).first(kAddressSize));
}

Reply Prepare(const Request& r, ControllerState& s) {
  if (!r.payload.empty()) return Refusal();
  ++s.prepares;
  return Reply::Answer(
      BuildAnswer(static_cast<std::uint8_t>(Code(Cmd::SettPrepare) + kServiceAnswerOffset), 0));
}

Reply Finish(const Request& r, ControllerState& s) {
  if (!r.payload.empty()) return Refusal();
  ++s.finishes;
  return Reply::Answer(BuildAnswer(kSettFinishAnswer, 0));
}

Reply WriteExpansion(const Request& r, ControllerState& s) {
  if (r.payload.size() != kExm16Size) return Refusal();
  auto& record = s.expansionModules[(r.code - Code(Cmd::ExtSave0)) % kExpansionModules];
  record.emplace();
  std::copy(r.payload.begin(), r.payload.end(), record->begin());
  return Acknowledge();
}

}  // namespace

void AddBlockCommands(CommandTable& table) {
  for (const Cmd read : {Cmd::PageRead, Cmd::KvbSettRead, Cmd::KvbVarsRead}) {
    table.Set(Code(read), {ReadPage});
  }
  for (const Cmd write : {Cmd::PageWrite, Cmd::KvbSettWrite, Cmd::KvbVarsWrite}) {
    table.Set(Code(write), {WritePage});
  }
  table.Set(Code(Cmd::SettPrepare), {Prepare});
  table.Set(Code(Cmd::SettFinish), {Finish});
  for (std::uint8_t module = 0; module < kExpansionModules; ++module) {
    table.Set(static_cast<std::uint8_t>(Code(Cmd::ExtSave0) + module), {WriteExpansion});
  }
}

}  // namespace trivane::sim
