// The rules' invariants: what every state of a match must satisfy, checked after each hand-over
// in debug and sanitizer builds, by the simulator, the storm and the tests.
#pragma once

#include <string>
#include <vector>

namespace cb {

class GameScript;

// Every invariant the match breaks, one line each; empty when all hold. Those about the
// waiting-for-roll board apply only while no roll is pending (selectDiceNumAnimation 0), which is
// how every hand-over leaves it.
std::vector<std::string> checkInvariants(const GameScript& game);

}  // namespace cb
