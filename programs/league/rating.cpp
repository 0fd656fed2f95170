/*
 * Rates one game. ranks_from_points turns each player's points into places, and rate_game turns
 * ratings and places into new ratings. rate_game sums every player's variance plus beta squared
 * into c, gives each a strength exp(mu / c), and totals for each place the strengths at it or
 * below. Each mean then moves by its share against those totals, and each sigma shrinks by the
 * matching variance term.
 */
#include "programs/league/rating.h"

#include <algorithm>
#include <cmath>

namespace gearfray::league {

std::vector<Rating> rate_game(const std::vector<Rating>& before, const std::vector<int>& ranks) {
  // ranks must hold an entry for every rating in before, at the same index.
  const std::size_t players = before.size();
  // c: the spread of the whole game's performances.
  double spread = 0;
  for (const Rating& rating : before) spread += rating.sigma * rating.sigma + kBeta * kBeta;
  const double c = std::sqrt(spread);
  std::vector<double> strength(players);
  for (std::size_t i = 0; i < players; ++i) strength[i] = std::exp(before[i].mu / c);
  // For each player q: C_q, the strengths of everyone placed q's place or
  // lower, and A_q, how many share q's place.
  std::vector<double> field_from(players, 0);
  std::vector<int> sharing(players, 0);
  for (std::size_t q = 0; q < players; ++q) {
    for (std::size_t s = 0; s < players; ++s) {
      // A larger rank is a lower place, so >= gathers q's place and everything below it, ties
      // included.
      if (ranks[s] >= ranks[q]) field_from[q] += strength[s];
      if (ranks[s] == ranks[q]) ++sharing[q];
    }
  }
  std::vector<Rating> after(before);
  for (std::size_t i = 0; i < players; ++i) {
    double mean_sum = 0;
    double variance_sum = 0;
    for (std::size_t q = 0; q < players; ++q) {
      // Only places at i's own or above count: a q placed below i is skipped.
      if (ranks[q] > ranks[i]) continue;
      double share = strength[i] / field_from[q];
      // The indicator is 1 only for i's own term; dividing by the number sharing q's place spreads
      // a tie's term among them.
      mean_sum += ((q == i ? 1.0 : 0.0) - share) / sharing[q];
      variance_sum += share * (1 - share) / sharing[q];
    }
    const double variance = before[i].sigma * before[i].sigma;
    const double gamma = before[i].sigma / c;
    const double omega = variance / c * mean_sum;
    const double delta = gamma * variance / (c * c) * variance_sum;
    after[i].mu = before[i].mu + omega;
    // kKappa keeps the factor positive, so sigma never falls below 1% of its old value and sqrt
    // never sees a negative.
    after[i].sigma = std::sqrt(variance * std::max(1 - delta, kKappa));
  }
  return after;
}

std::vector<int> ranks_from_points(const std::vector<int>& points) {
  std::vector<int> ranks(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    // A place is one more than the number who scored strictly more: for points 3 1 1 0, three
    // players outscore the 0, giving it place 4.
    ranks[i] = 1 + static_cast<int>(std::count_if(points.begin(), points.end(),
                                                  [&](int other) { return other > points[i]; }));
  }
  return ranks;
}

}  // namespace gearfray::league
