// The league program's command line and what each form does:
//
//   league [OPTIONS] [ROBOT...]     plays a league and shows the leaderboard
//   league --plan [OPTIONS] [ROBOT...]   writes its games, one a line
//   league --play-game LINE         plays one such game, prints its result
//   league --rate RESULTS           the leaderboard of collected results
#ifndef GEARFRAY_PROGRAMS_LEAGUE_COMMAND_H
#define GEARFRAY_PROGRAMS_LEAGUE_COMMAND_H

namespace gearfray::league {

inline constexpr int kLeagueFailed = 1;
// A league stopped by a signal ends with 128 and the signal's number, as a
// shell reports a program that the signal ended: 130 for SIGINT, 143 for
// SIGTERM, 129 for SIGHUP.
inline constexpr int kLeagueStoppedBase = 128;

int league_main(int argc, char** argv);

}  // namespace gearfray::league

#endif
