/*
 * Finds where each rule is completed in a series of z-scores, keeping no state between calls.
 * applyRule picks the function for a rule, and that function hands its limit and stretch length to
 * one of two counting templates; R-4s compares neighbouring runs itself. Hits come out in order of
 * their last run and may overlap, and a series shorter than the rule gives none.
 */
#include "history/westgard.h"

#include <cstddef>

namespace history {

namespace {

// The hits of a rule that `length` consecutive runs complete when each of
// them passes `test` (sliding: every run that ends such a stretch).
template<typename Test> std::vector<RuleHit> stretches(std::span<const double> z, int length, Test test)
{
    std::vector<RuleHit> hits;
    int inRow = 0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        // The count goes on growing after a hit, so each later run of the stretch gives another:
        // with length 4, passing runs 2 to 6 give {2, 5} and {3, 6}.
        inRow = test(z[i]) ? inRow + 1 : 0;
        if (inRow >= length)
            hits.push_back({static_cast<int>(i) - length + 1, static_cast<int>(i)});
    }
    return hits;
}

// Runs on one side: the same stretch rule on each side, hits in run order.
template<typename Test> std::vector<RuleHit> eitherSide(std::span<const double> z, int length, Test above)
{
    std::vector<RuleHit> hits;
    int up = 0, down = 0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        up = above(z[i]) ? up + 1 : 0;
        // Negating z lets one test serve both sides. This needs a limit of zero or more: then v
        // and -v cannot both pass, and a run adds to one count while clearing the other.
        down = above(-z[i]) ? down + 1 : 0;
        if (up >= length || down >= length)
            hits.push_back({static_cast<int>(i) - length + 1, static_cast<int>(i)});
    }
    return hits;
}

} // namespace

const char *ruleName(Rule rule)
{
    switch (rule) {
    case Rule::OneTwoS:
        return "1-2s";
    case Rule::OneThreeS:
        return "1-3s";
    case Rule::TwoTwoS:
        return "2-2s";
    case Rule::RFourS:
        return "R-4s";
    case Rule::FourOneS:
        return "4-1s";
    case Rule::TenX:
        return "10-x";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

bool isActionRule(Rule rule)
{
    return rule != Rule::OneTwoS;
}

std::vector<RuleHit> oneTwoS(std::span<const double> z)
{
    // The side does not matter here, so one test covers both signs; length 1 makes first equal
    // last.
    return stretches(z, 1, [](double v) { return v > 2 || v < -2; });
}

std::vector<RuleHit> oneThreeS(std::span<const double> z)
{
    return stretches(z, 1, [](double v) { return v > 3 || v < -3; });
}

std::vector<RuleHit> twoTwoS(std::span<const double> z)
{
    return eitherSide(z, 2, [](double v) { return v > 2; });
}

std::vector<RuleHit> rFourS(std::span<const double> z)
{
    std::vector<RuleHit> hits;
    // Starts at 1 because each run is compared with the one before. Pairs may share a run: 2.5,
    // -2.5, 2.5 gives {0, 1} and {1, 2}.
    for (std::size_t i = 1; i < z.size(); ++i)
        if ((z[i - 1] > 2 && z[i] < -2) || (z[i - 1] < -2 && z[i] > 2))
            hits.push_back({static_cast<int>(i) - 1, static_cast<int>(i)});
    return hits;
}

std::vector<RuleHit> fourOneS(std::span<const double> z)
{
    return eitherSide(z, 4, [](double v) { return v > 1; });
}

std::vector<RuleHit> tenX(std::span<const double> z)
{
    return eitherSide(z, 10, [](double v) { return v > 0; });
}

std::vector<RuleHit> applyRule(Rule rule, std::span<const double> z)
{
    switch (rule) {
    case Rule::OneTwoS:
        return oneTwoS(z);
    case Rule::OneThreeS:
        return oneThreeS(z);
    case Rule::TwoTwoS:
        return twoTwoS(z);
    case Rule::RFourS:
        return rFourS(z);
    case Rule::FourOneS:
        return fourOneS(z);
    case Rule::TenX:
        return tenX(z);
    }
    return {};
}

} // namespace history
