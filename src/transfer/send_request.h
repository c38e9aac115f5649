// Before a receive: the user picks a request of the request file, it is compiled
// (values asked on row 25) and its bytes are sent to the instrument.
#pragma once

#include <string_view>

#include "transfer/request_compiler.h"

namespace vostrika::transfer {

// True when the receive shall go on: a request was sent, or none was needed. False
// when the request file is missing, the pick was cancelled, or the request was refused.
bool SendRequest();

// Drops the input received until now, so that the answer starts at ring position 1,
// and sends the request's bytes, the counter loop expanded.
void SendCompiledRequest(const DumpRequestRecord& request);

// The message that refuses a request, or empty for a request that may be sent.
std::string_view RefusalText(CompileOutcome outcome);

}  // namespace vostrika::transfer
