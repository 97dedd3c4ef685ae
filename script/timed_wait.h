#pragma once

// The wait rule that command scripts share: "WaitFor T" waits until the time reaches T, "Wait D"
// until it reaches now + D. A wait for a time not later than a pending one keeps the pending
// one; a time of 0 or less never suspends. The script suspends while the time has not reached
// the target, and resumes in the first step whose time has.
class timed_wait_c {
public:
  // Takes t as the target when it is later than the pending one; true while now has not reached
  // the target (the script suspends), else the wait is over.
  bool Suspends(float t, float now) {
    if (t > target)
      target = t;
    if (target == 0.0f)
      return false;
    if (now < target)
      return true;
    target = 0.0f;
    return false;
  }
  // Whether a pending wait still holds at the time now.
  bool Holds(float now) { return Suspends(0.0f, now); }

private:
  float target = 0.0f; // the time a pending wait ends at; 0 when none
};
