#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "loaders/gltf_document.h"

// The numbers of a glTF document's accessors, read only after every index, count, stride,
// offset and byte range involved is checked against what the document holds (the parser checks
// none of them). Errors are fatal with module "K7R" and the glTF file as item:
// "Index out of range!" for a reference to an item the document does not have (or a sparse
// index past the accessor's count), "Invalid accessor!" for a type, component type or stride
// that the use or the format does not allow, "Unexpected end of file!" for elements that run
// past their buffer view or a view past its buffer, and "Out of memory!" for an accessor of
// more than max_values numbers (or, without a buffer view, of more elements than the file's
// buffers hold bytes, and at least 65536).
class gltf_reader_c {
public:
  // Accessors without a buffer view (zeros, or sparse values only) allocate what their count
  // says; this bounds them, and every accessor, to what a demo can draw.
  static const size_t max_values = size_t(1) << 26;

  gltf_reader_c(const tinygltf::Model &document, const char *file_path)
      : model(document), path(file_path) {}

  // The elements of a floating-point accessor of the given type (TINYGLTF_TYPE_VEC3, ...), all
  // components in a row; integer components are converted, scaled to 0..1 or -1..1 when the
  // accessor is normalised.
  std::vector<float> Floats(int accessor, int type) const;
  // The values of a scalar accessor of unsigned bytes, shorts or ints (indices).
  std::vector<uint32_t> Integers(int accessor) const;
  // The accessor's element count, the accessor checked to exist.
  size_t Count(int accessor) const { return At(model.accessors, accessor).count; }

  // The item at index in one of the document's lists; "Index out of range!" when there is none.
  template <class T> const T &At(const std::vector<T> &list, int index) const {
    if (index < 0 || size_t(index) >= list.size())
      Error("Index out of range!");
    return list[size_t(index)];
  }
  // The bytes of a buffer view, checked to lie within its buffer.
  const uint8_t *View(int view, size_t &length) const;

  [[noreturn]] void Error(const char *message) const;
  const char *GetPath() const { return path; }

  const tinygltf::Model &model;

private:
  // count elements of element_size bytes, stride bytes apart (element_size when 0), from offset
  // into a buffer view: their first byte, checked.
  const uint8_t *Elements(int view, size_t offset, size_t count, size_t element_size,
                          size_t &stride) const;
  // "Out of memory!" for more than max_values numbers, or for elements without a buffer view
  // beyond what the file's buffers could hold.
  void CheckSize(const tinygltf::Accessor &accessor, size_t components) const;
  // The accessor's elements as floats into values (count x components), dense or sparse.
  void Read(const tinygltf::Accessor &accessor, size_t components, float *values) const;

  const char *path;
};
