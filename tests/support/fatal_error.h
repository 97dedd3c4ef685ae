#pragma once

#include <string>

#include "base/error.h"

// Runs the action and describes the fatal error it raises as "MODULE|item|message", with
// "(none)" for an absent item; "no error" when it raises none.
template <class action_t> std::string FatalErrorOf(action_t action) {
  try {
    action();
  } catch (const fatal_error_c &error) {
    return std::string(error.Module() ? error.Module() : "(none)") + "|" +
           (error.Item() ? error.Item() : "(none)") + "|" + error.Message();
  }
  return "no error";
}
