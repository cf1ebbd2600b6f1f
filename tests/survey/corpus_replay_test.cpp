// Replays the survey's fuzz corpus through the fuzz target's checks.

#include "support/corpus_replay.h"

namespace citeweld {
namespace {

TEST(SurveyCorpusReplayTest, EveryCorpusFilePassesTheFuzzChecks) { testing::ReplayCorpus("survey"); }

}  // namespace
}  // namespace citeweld
