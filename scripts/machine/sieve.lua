-- The sieve kernel of scripts/bench.sh's machine section (see SIEVE.RBC):
-- prints the checksum and the CPU seconds of the work.
local REPS, N = 2000, 4000
local flags = {}

local function sieve(f, n)
  local count = 0
  for i = 2, n - 1 do f[i] = 1 end
  for i = 2, n - 1 do
    if f[i] == 1 then
      count = count + 1
      local j = i + i
      while j < n do
        f[j] = 0
        j = j + i
      end
    end
  end
  return count
end

local start = os.clock()
local checksum = 0
for r = 1, REPS do
  checksum = (checksum * 31 + sieve(flags, N - r % 2) + r) % 1000003
end
print(string.format("%d %.6f", checksum, os.clock() - start))
