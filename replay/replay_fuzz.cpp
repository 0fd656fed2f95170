// Fuzz target: the replay reader on arbitrary files. The input is read
// twice: as a whole file, and as the contents of one (packed and given the
// header here), so that the checks behind the packing are reached too. The
// reader must refuse (saying why) or give a replay whose every record can
// be shown and which reads back the same after writing it again.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_support.h"
#include "programs/arena/layout.h"
#include "replay/replay.h"
#include "programs/arena/screen.h"

namespace {

using namespace gearfray::arena;

void check(std::string_view bytes) {
  std::variant<Replay, ReplayProblem> read = decode_replay(bytes);
  if (const ReplayProblem* problem = std::get_if<ReplayProblem>(&read)) {
    gearfray::fuzz::require(!problem->text.empty(), "a refusal says why");
    return;
  }
  const Replay& replay = std::get<Replay>(read);
  gearfray::fuzz::require(replay.record_count() > 0 && !replay.entrants.empty(), "a replay shows something");
  const Layout layout = layout_for({kScreenColumns, kScreenRows}, static_cast<int>(replay.entrants.size()));
  View view;
  const std::size_t last = replay.record_count() - 1;
  ReplayCursor cursor(replay);
  for (std::size_t index : {last / 2, std::size_t{0}, last, last / 3}) {
    cursor.seek(index);
    gearfray::fuzz::require(cursor.index() == index, "a seek reaches its record");
    view.bursts.clear();
    for (const SceneBurst& burst : cursor.record().bursts) view.bursts.push_back(burst);
    view.flashing = cursor.record().hurt;
    redraw(Frame(), compose(cursor.scene(), view, layout));
  }
  std::variant<Replay, ReplayProblem> again = decode_replay(encode_replay(replay));
  gearfray::fuzz::require(std::holds_alternative<Replay>(again), "a replay written again reads back");
  gearfray::fuzz::require(std::get<Replay>(again).record_count() == replay.record_count() &&
                              std::get<Replay>(again).changes == replay.changes,
                          "a replay written again keeps its records");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes);
  // The input as the contents of a replay of this version.
  uLongf packed_size = compressBound(static_cast<uLong>(size));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, data, static_cast<uLong>(size), 1) != Z_OK)
    return 0;
  packed.resize(packed_size);
  std::string file(kReplayMagic, 8);
  file += static_cast<char>(kReplayVersion & 0xff);
  file += static_cast<char>(kReplayVersion >> 8);
  for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>((size >> shift) & 0xff);
  check(file + packed);
  return 0;
}
