#pragma once
// The Westgard rules on one quantity's z-scores, over the runs after the
// baseline in the order they were recorded. "Beyond k s" means |z| > k
// strictly: a run at exactly 2 s breaks no rule. A rule is reported at the
// run that completes it, and again at every later run that completes it
// anew (five runs in a row beyond +1 s complete 4-1s at the fourth and at
// the fifth):
//   1-2s  one run beyond 2 s (a warning only);
//   1-3s  one run beyond 3 s;
//   2-2s  two consecutive runs beyond 2 s on the same side;
//   R-4s  two consecutive runs, one beyond +2 s and the other beyond −2 s;
//   4-1s  four consecutive runs beyond 1 s on the same side;
//   10-x  ten consecutive runs on the same side of the mean (z = 0 is on
//         neither side and breaks the run).
// Each rule is its own function; a run beyond 3 s completes both 1-2s and
// 1-3s. A NaN z-score is beyond nothing and on neither side.
// Example: z = 2.5, 2.1 completes 1-2s at both runs and 2-2s at the second.

#include <array>
#include <span>
#include <vector>

namespace history {

enum class Rule { OneTwoS, OneThreeS, TwoTwoS, RFourS, FourOneS, TenX };
inline constexpr std::array<Rule, 6> kRules {Rule::OneTwoS, Rule::OneThreeS, Rule::TwoTwoS,
                                             Rule::RFourS,  Rule::FourOneS,  Rule::TenX};

// "1-2s", "1-3s", "2-2s", "R-4s", "4-1s", "10-x".
const char *ruleName(Rule rule);
// Every rule but 1-2s calls for action.
bool isActionRule(Rule rule);

// A rule completed at run `last` (an index into the z-scores) by the runs
// first..last.
struct RuleHit
{
    int first = 0;
    int last = 0;
    bool operator==(const RuleHit &) const = default;
};

std::vector<RuleHit> oneTwoS(std::span<const double> z);
std::vector<RuleHit> oneThreeS(std::span<const double> z);
std::vector<RuleHit> twoTwoS(std::span<const double> z);
std::vector<RuleHit> rFourS(std::span<const double> z);
std::vector<RuleHit> fourOneS(std::span<const double> z);
std::vector<RuleHit> tenX(std::span<const double> z);

std::vector<RuleHit> applyRule(Rule rule, std::span<const double> z);

} // namespace history
