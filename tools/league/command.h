// The league program's command line and what each form does:
//
//   league [OPTIONS] [ROBOT...]     plays a league and shows the leaderboard
//   league --plan [OPTIONS] [ROBOT...]   writes its games, one a line
//   league --play-game LINE         plays one such game, prints its result
//   league --rate RESULTS           the leaderboard of collected results
#ifndef GEARFRAY_TOOLS_LEAGUE_COMMAND_H
#define GEARFRAY_TOOLS_LEAGUE_COMMAND_H

namespace gearfray::league {

inline constexpr int kLeagueFailed = 1;
inline constexpr int kLeagueStopped = 130;  // as a shell reports an interrupt

int league_main(int argc, char** argv);

}  // namespace gearfray::league

#endif
