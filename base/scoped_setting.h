#pragma once

// A process-wide setting installed for a scope. The constructor installs a value and keeps the
// one it replaces; the destructor puts that one back however the scope ends, by an exception or
// a failed test assertion alike, so settings nest like the scopes that hold them.
//
// A setting is a class that befriends its scope and has a private value_t and a private static
// Install(value_t) that installs a value and returns the previous one: the scope is then the
// only way to change it, and no caller can forget to restore it.
template <class setting_t> class scoped_setting_c {
public:
  using value_t = typename setting_t::value_t;

  explicit scoped_setting_c(value_t value) : saved(setting_t::Install(value)) {}
  scoped_setting_c(const scoped_setting_c &) = delete;
  scoped_setting_c &operator=(const scoped_setting_c &) = delete;
  ~scoped_setting_c() { setting_t::Install(saved); }

private:
  value_t saved;
};
