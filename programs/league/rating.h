// Ratings from finishing orders: the Weng-Lin Bayesian approximation with
// the Plackett-Luce model. Every robot has a mean skill `mu` and an
// uncertainty `sigma`; a game moves each mean towards what its place says
// and narrows each uncertainty. Robots are ranked by the conservative
// score mu - 3 sigma.
#ifndef GEARFRAY_PROGRAMS_LEAGUE_RATING_H
#define GEARFRAY_PROGRAMS_LEAGUE_RATING_H

#include <vector>

namespace gearfray::league {

inline constexpr double kStartMu = 25.0;
inline constexpr double kStartSigma = 25.0 / 3.0;
inline constexpr double kBeta = 25.0 / 6.0;
inline constexpr double kKappa = 0.0001;
inline constexpr double kConservativeSigmas = 3.0;

struct Rating {
  double mu = kStartMu;
  double sigma = kStartSigma;
  double conservative() const { return mu - kConservativeSigmas * sigma; }
};

// The ratings after one game. `ranks` holds each player's place (1 is
// first; equal places are a tie), `before` their ratings, in the same
// order. Every player is a team of one.
std::vector<Rating> rate_game(const std::vector<Rating>& before, const std::vector<int>& ranks);

// The places of a game from each player's points: most points first,
// equal points share a place, and the next place counts those before it
// (points 3 1 1 0 give places 1 2 2 4).
std::vector<int> ranks_from_points(const std::vector<int>& points);

}  // namespace gearfray::league

#endif
