// Replays the reading by tag's fuzz corpus through the fuzz target's checks.

#include "support/corpus_replay.h"

namespace citeweld {
namespace {

TEST(ByTagCorpusReplayTest, EveryCorpusFilePassesTheFuzzChecks) { testing::ReplayCorpus("by_tag"); }

}  // namespace
}  // namespace citeweld
