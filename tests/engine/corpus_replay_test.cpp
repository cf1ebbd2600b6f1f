// Replays the fuzz corpus through the fuzz target's checks.

#include "support/corpus_replay.h"

namespace citeweld {
namespace {

TEST(CorpusReplayTest, EveryCorpusFilePassesTheFuzzChecks) { testing::ReplayCorpus("engine"); }

}  // namespace
}  // namespace citeweld
