#pragma once

// The steps every exchange shares: send one request, read one answer frame, judge the common
// answer forms.

#include <cstdint>
#include <span>
#include <vector>

#include "link/task_records.h"
#include "link/transport.h"

namespace trivane {

// Sends `request` and reads exactly one answer frame (16 bytes, then the announced payload).
// On a closed connection nothing is sent; on any transport failure the connection is closed.
// Either failure stores statResTimeOut in `task` and returns false.
bool SendAndReceive(TTaskHeader& task, Transport& client, std::span<const std::uint8_t> request,
                    std::vector<std::uint8_t>& answer);

// Sends `request` when the connection is open; no answer is read. Same failure rule as above.
bool SendOnly(TTaskHeader& task, Transport& client, std::span<const std::uint8_t> request);

// A 16-byte answer with the signature, code 0x08 and length 0.
bool IsAcknowledgement(std::span<const std::uint8_t> answer);
bool IsRefusal(std::span<const std::uint8_t> answer);

// Acknowledgement judging: parameter 1 carried out, 0 refused, anything else not understood.
TStatus JudgeAcknowledgement(std::span<const std::uint8_t> answer);

// For a data answer that did not have the expected form: a refusal is statResErr, anything
// else statResUnkn.
TStatus JudgeFailedDataAnswer(std::span<const std::uint8_t> answer);

}  // namespace trivane
