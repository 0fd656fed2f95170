-- The targeting kernel of scripts/bench.sh's machine section (see
-- TARGET.RBC): prints the checksum and the CPU seconds of the work.
local REPS = 500000
local seed = 1

local function rand(limit)
  seed = (seed * 75 + 74) % 65537
  return seed % limit
end

local function distance2(ax, ay, bx, by)
  local dx = ax - bx
  local dy = ay - by
  return dx * dx + dy * dy
end

local start = os.clock()
local checksum = 0
for r = 1, REPS do
  local x = rand(1000)
  local y = rand(1000)
  local best, nearest = 3000000, -1
  for k = 0, 7 do
    local d = distance2(x, y, rand(1000), rand(1000))
    if d < best then
      best = d
      nearest = k
    end
  end
  checksum = (checksum + best + nearest) % 1000000
end
print(string.format("%d %.6f", checksum, os.clock() - start))
