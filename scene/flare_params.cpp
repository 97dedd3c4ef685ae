#include "scene/flare_params.h"

#include <cstring>

int32_t flare_params_c::BoundStreakCount(double count) {
  if (!(count > 0.0)) // NaN too
    return 0;
  return count >= MAX_STREAKS ? MAX_STREAKS : int32_t(count);
}

void flare_params_c::GetMembers(uint32_t members[MEMBER_COUNT]) const {
  std::memcpy(members, this, sizeof(*this));
}

uint32_t flare_params_c::ControlSum() const {
  uint32_t members[MEMBER_COUNT];
  GetMembers(members);
  uint32_t sum = 0;
  for (uint32_t member : members)
    sum += member;
  return sum;
}

bool flare_params_c::operator==(const flare_params_c &other) const {
  return std::memcmp(this, &other, sizeof(*this)) == 0;
}
