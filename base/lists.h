#pragma once

#include <cstdint>

#include "strings.h"

// Intrusive doubly linked lists. An item carries its own links; the list knows head, tail and
// count, appends at the tail and, when destroyed, deletes its remaining items from the tail.

template <class T> class dl_node_c;

template <class T> class dl_item_c {
public:
  T *Prev() const { return prev; }
  T *Next() const { return next; }

private:
  friend class dl_node_c<T>;
  T *prev = nullptr;
  T *next = nullptr;
};

// Base of named list items. Deleted through the virtual destructor.
template <class T> class virtual_dl_item_c : public dl_item_c<T> {
public:
  explicit virtual_dl_item_c(const char *item_name = nullptr) : name(item_name) {}
  virtual ~virtual_dl_item_c() = default;
  const char *GetName() const { return name; }

protected:
  string_c name;
};

template <class T> class dl_node_c {
public:
  dl_node_c() = default;
  dl_node_c(const dl_node_c &) = delete;
  dl_node_c &operator=(const dl_node_c &) = delete;
  ~dl_node_c() { DeleteAll(); }

  T *Head() const { return head; }
  T *Tail() const { return tail; }
  int32_t Count() const { return count; }

  void Append(T *item) {
    item->prev = tail;
    item->next = nullptr;
    if (tail)
      tail->next = item;
    else
      head = item;
    tail = item;
    count++;
  }

  // Unlinks the item from wherever it stands; the caller owns it afterwards.
  void Remove(T *item) {
    if (item->prev)
      item->prev->next = item->next;
    else
      head = item->next;
    if (item->next)
      item->next->prev = item->prev;
    else
      tail = item->prev;
    item->prev = item->next = nullptr;
    count--;
  }

  // Deletes every item, from the tail, so in reverse order of appending.
  void DeleteAll() {
    while (tail) {
      T *item = tail;
      Remove(item);
      delete item;
    }
  }

private:
  T *head = nullptr;
  T *tail = nullptr;
  int32_t count = 0;
};

// A list of named items with the linear, case-insensitive look-up by name from the head.
template <class T> class virtual_dl_node_c : public dl_node_c<T> {
public:
  T *Find(const char *name) const {
    for (T *item = this->Head(); item; item = item->Next())
      if (EqualsNoCase(item->GetName(), name))
        return item;
    return nullptr;
  }
};
