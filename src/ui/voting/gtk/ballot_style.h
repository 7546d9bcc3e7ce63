#pragma once
// The style classes of the ballot and the voting list, installed once for
// the screen: grey option cards, the highlighted list row, the pop-up's dark
// background.

namespace vorlix {

// Installs the style sheet on the default screen (once).
void installBallotStyle();

}  // namespace vorlix
