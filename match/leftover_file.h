// A file that an arena run leaves in the play folder and that must be gone
// before the next run, so that a run which leaves none is not credited
// with an earlier run's: "score.dat" and "stats.json".
//
// Removing it whatever the letter case of its name means a search of the
// folder, which a series of games would pay at every game. One of these
// lives as long as its series and remembers what the folder can hold: the
// first removal takes every case twin of the name (a search); after a run,
// what the hub's read found says what the next removal must take. The
// arena programs write the name as it is spelled, so a run that left the
// file is followed by one removal by that exact name; a read that found
// nothing leaves nothing to remove but what an unreadable entry of that
// exact name may be. Only when a removal by the exact name finds nothing
// though the read found a file (one of another letter case, written by
// the run) is the folder searched again.
#ifndef GEARFRAY_MATCH_LEFTOVER_FILE_H
#define GEARFRAY_MATCH_LEFTOVER_FILE_H

#include <string>

namespace gearfray {

class PlayFolder;

class LeftoverFile {
 public:
  // The file `name` of `folder`.
  LeftoverFile(PlayFolder& folder, std::string name) : folder_(folder), name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Just before a run: true when no file of the name, in any letter case,
  // is left (also when there was none); false when one could not be
  // removed, which makes the next removal search the folder again.
  bool remove();

  // After a run: whether the hub's read of the file found one (whatever
  // its letter case). Without this call after a run, the next removal
  // searches the folder.
  void read(bool found);

 private:
  enum class Known {
    kNothing,    // the folder may hold the name in any letter case
    kGone,       // removed, and no run since
    kFound,      // a run left the file and the read found it
    kNotFound,   // a run ended and the read found no file of the name
  };
  bool remove_any_case();

  PlayFolder& folder_;
  std::string name_;
  Known known_ = Known::kNothing;
};

}  // namespace gearfray

#endif
