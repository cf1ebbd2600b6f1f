#pragma once

#include <atomic>
#include <cstdint>

#include "engine/pass_settings.h"
#include "engine/pass_stats.h"
#include "files/byte_pipe.h"
#include "files/byte_stream.h"

namespace citeweld {

/// Both passes at once, as the command line runs them: pass one, on a
/// thread of its own, reads `download` (after any byte-order mark) and
/// writes the work file into `work`, from which pass two, on the calling
/// thread, reads it and writes `output`. The bytes are those of the passes
/// run in turn. Both count into `stats`, when given (without, they count
/// nothing, as in the full-screen program); `records`, when given, follows
/// pass two's records, for a progress line drawn from the other thread. A failure
/// of either pass stops the other, and the one that caused it is thrown.
/// `output` is flushed, not committed. Pass two reads the work file ahead,
/// and so does pass one its download with `read_download_ahead`, for one
/// whose reads never wait (a file): each reader refills on a thread of its
/// own. When no thread can be started (a limit on threads or memory), the
/// passes run in turn on the calling thread, the work file in a
/// ScratchFile instead of `work`.
void RunPassesAtOnce(ByteSource& download, BytePipe& work, ByteSink& output,
                     const PassSettings& settings, PassStats* stats,
                     std::atomic<std::uint64_t>* records = nullptr,
                     bool read_download_ahead = false);

}  // namespace citeweld
