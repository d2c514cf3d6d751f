/*
 * Handlers for the named-circuit, variable, identity, restart, update and web server commands, and
 * the table that routes each command code to one of them. The constructor fills a 256-entry array
 * indexed by code, then lets the block and terminal files add their handlers; Set overwrites, so a
 * later entry for the same code wins. Dispatch looks up the request's code and refuses any code
 * without a handler. Each handler first checks the payload size and answers Refusal on a mismatch,
 * then reads or changes ControllerState and builds the answer. Read answers record where they echo
 * the request, so a fault can alter that field.
 */
#include "sim/command_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "link/frame.h"
#include "link/task_types.h"

namespace trivane::sim {

namespace {

constexpr std::size_t kNameSize = 8;
// An analog payload is the 8-byte name followed by a 4-byte big-endian value: 8 + 4 = 12.
constexpr std::size_t kNameAndValueSize = 12;

// Every caller has already checked that the payload holds at least kNameSize bytes; copy_n reads
// exactly that many.
TCircName NameAt(const std::vector<std::uint8_t>& payload) {
  TCircName name{};
  std::copy_n(payload.begin(), kNameSize, name.begin());
  return name;
}

// The cast makes the sum wrap modulo 256.
std::uint8_t AnswerCode(std::uint8_t code, std::uint8_t offset) {
  return static_cast<std::uint8_t>(code + offset);
}

Reply SetDigital(const Request& r, ControllerState& s) {
  // Any param above sterTog is refused before the output is touched.
  if (r.payload.size() != kNameSize || r.param > sterTog) return Refusal();
  bool& out = s.digitalOutputs[NameAt(r.payload)];
  // operator[] creates a never-set name as false, so a first toggle switches it on. Otherwise the
  // output is on only for sterOn, and any other accepted param switches it off.
  out = r.param == sterTog ? !out : r.param == sterOn;
  return Acknowledge();
}

Reply ReadDigital(const Request& r, ControllerState& s) {
  if (r.payload.size() != kNameSize) return Refusal();
  // The input code reads the inputs; the other code routed here reads the outputs.
  const auto& map = r.code == Code(Cmd::DigiReadInp) ? s.digitalInputs : s.digitalOutputs;
  // ValueOrZero does not insert, unlike operator[] in SetDigital, so reading a name leaves the map
  // unchanged.
  const bool on = ValueOrZero(map, NameAt(r.payload));
  // The parameter carries the state (1 on, 0 off), and the payload echoes the 8-byte name.
  Reply reply =
      Reply::Answer(BuildAnswer(AnswerCode(r.code, kDataAnswerOffset), on ? 1 : 0, r.payload));
  reply.echoOffset = kFrameHeaderSize;
  reply.echoSize = kNameSize;
  return reply;
}

Reply SetNumber(const Request& r, ControllerState& s) {
  if (r.payload.size() != 4) return Refusal();
  // The param byte indexes a 256-entry array, so every value fits. The bytes are read big-endian
  // as signed: FF FF FF FF stores -1.
  s.numberVariables[r.param] = static_cast<std::int32_t>(GetU32BE(r.payload.data()));
  return Acknowledge();
}

Reply SetText(const Request& r, ControllerState& s) {
  // The text ends at its 0 byte; a payload without one is taken whole.
  const auto end = std::find(r.payload.begin(), r.payload.end(), std::uint8_t{0});
  // Example: a payload "ab\0cd" stores "ab". A 300-byte payload with no zero byte stores only its
  // first 256 bytes.
  const auto length = std::min<std::size_t>(std::distance(r.payload.begin(), end), kTextCapacity);
  s.textVariables[r.param].assign(r.payload.begin(), r.payload.begin() + length);
  return Acknowledge();
}

Reply ReadNumber(const Request& r, ControllerState& s) {
  if (!r.payload.empty()) return Refusal();
  std::uint8_t value[4];
  PutU32BE(value, static_cast<std::uint32_t>(s.numberVariables[r.param]));
  Reply reply = Reply::Answer(BuildAnswer(AnswerCode(r.code, kDataAnswerOffset), r.param, value));
  // The echo here is the variable number in the parameter byte, not a payload field.
  reply.echoOffset = kFrameParamOffset;
  reply.echoSize = 1;
  return reply;
}

Reply ReadText(const Request& r, ControllerState& s) {
  if (!r.payload.empty()) return Refusal();
  const auto& text = s.textVariables[r.param];
  // Texts placed through the test interface may exceed kTextCapacity, and they are sent as stored,
  // with no terminating zero.
  Reply reply = Reply::Answer(BuildAnswer(AnswerCode(r.code, kDataAnswerOffset), r.param, text));
  reply.echoOffset = kFrameParamOffset;
  reply.echoSize = 1;
  return reply;
}

Reply SetAnalog(const Request& r, ControllerState& s) {
  if (r.payload.size() != kNameAndValueSize) return Refusal();
  s.analogOutputs[NameAt(r.payload)] =
      static_cast<std::int32_t>(GetU32BE(r.payload.data() + kNameSize));
  return Acknowledge();
}

Reply ReadAnalog(const Request& r, ControllerState& s) {
  if (r.payload.size() != kNameSize) return Refusal();
  const auto& map = r.code == Code(Cmd::AnalReadInp) ? s.analogInputs : s.analogOutputs;
  std::uint8_t payload[kNameAndValueSize];
  // The size check guarantees exactly kNameSize bytes are copied into the front of the 12-byte
  // buffer.
  std::copy(r.payload.begin(), r.payload.end(), payload);
  PutU32BE(payload + kNameSize, static_cast<std::uint32_t>(ValueOrZero(map, NameAt(r.payload))));
  Reply reply = Reply::Answer(BuildAnswer(AnswerCode(r.code, kDataAnswerOffset), 0, payload));
  reply.echoOffset = kFrameHeaderSize;
  reply.echoSize = kNameSize;
  return reply;
}

Reply ReadIdentity(const Request& r, ControllerState& s) {
  if (!r.payload.empty()) return Refusal();
  std::uint8_t record[sizeof(TTrivaneVersion)];
  // The answer carries the raw bytes of the struct, so its layout on the wire is the struct's
  // memory layout.
  std::memcpy(record, &s.identity, sizeof(record));
  return Reply::Answer(BuildAnswer(AnswerCode(r.code, kServiceAnswerOffset), 0, record));
}

Reply Restart(const Request&, ControllerState& s) {
  ++s.restarts;
  // The table marks this code unanswered, and the silent reply sends nothing.
  return Reply::Silent();
}

Reply StartUpdate(const Request&, ControllerState& s) {
  // The controller leaves its program to take the new firmware: the connection ends and it
  // comes back after a while with the identity of the new version.
  ++s.updateStarts;
  // ShapeReply turns this kind into closing the connection with restart set.
  return Reply::Restart();
}

Reply WebServer(const Request& r, ControllerState& s) {
  if (!r.payload.empty()) return Refusal();
  // HttpOn switches the server on; the other code routed here switches it off.
  s.webServerOn = r.code == Code(Cmd::HttpOn);
  return Reply::Answer(BuildAnswer(AnswerCode(r.code, kServiceAnswerOffset), 0));
}

}  // namespace

Reply Acknowledge() {
  return Reply::Answer(BuildAnswer(kAckCode, 1));
}
Reply Refusal() {
  return Reply::Answer(BuildAnswer(kAckCode, 0));
}

CommandTable::CommandTable() {
  Set(Code(Cmd::DigiSet), {SetDigital});
  Set(Code(Cmd::DigiReadInp), {ReadDigital});
  Set(Code(Cmd::DigiReadOut), {ReadDigital});
  Set(Code(Cmd::VarSet), {SetNumber});
  Set(Code(Cmd::TxtSet), {SetText});
  Set(Code(Cmd::VarRead), {ReadNumber});
  Set(Code(Cmd::TxtRead), {ReadText});
  Set(Code(Cmd::AnalSet), {SetAnalog});
  Set(Code(Cmd::AnalReadInp), {ReadAnalog});
  Set(Code(Cmd::AnalReadOut), {ReadAnalog});
  Set(Code(Cmd::Version), {ReadIdentity});
  // Restart and UpdateStart are the only entries here marked unanswered.
  Set(Code(Cmd::Restart), {Restart, false});
  Set(Code(Cmd::UpdateStart), {StartUpdate, false});
  Set(Code(Cmd::HttpOff), {WebServer});
  Set(Code(Cmd::HttpOn), {WebServer});
  AddBlockCommands(*this);
  AddTerminalCommands(*this);
}

Reply CommandTable::Dispatch(const Request& request, ControllerState& state) const {
  // The code is a uint8_t, so it always indexes inside the 256 entries. A default entry has a null
  // handler and falls through to Refusal.
  const Entry& entry = entries_[request.code];
  return entry.handler ? entry.handler(request, state) : Refusal();
}

}  // namespace trivane::sim
