#pragma once

#include <sys/types.h>

#include <cstddef>

namespace hv {

/// write(2) to a pipe without the broken-pipe signal. A pipe whose reader is gone (a child
/// process that died) raises SIGPIPE on write, and at its default that ends the whole app;
/// the app does not ignore it process-wide, since children would inherit that. Here the
/// signal is held back on the calling thread for the call and taken out of the pending set
/// when the write raised it, so the write just fails with EPIPE. Same result and errno as
/// write(2) otherwise.
ssize_t writeWithoutSigpipe(int fd, const void* data, std::size_t size);

}  // namespace hv
