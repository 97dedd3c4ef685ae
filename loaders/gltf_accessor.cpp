// Checked reading of glTF accessors: buffer views within their buffers, elements within their
// views, and sparse substitutions within their accessors.

#include "loaders/gltf_accessor.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"

namespace {

const char *module = "K7R";
const size_t max_stride = 252; // the largest byte stride the format allows

size_t ComponentSize(int component_type) {
  switch (component_type) {
  case TINYGLTF_COMPONENT_TYPE_BYTE:
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
    return 1;
  case TINYGLTF_COMPONENT_TYPE_SHORT:
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    return 2;
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
  case TINYGLTF_COMPONENT_TYPE_FLOAT:
    return 4;
  default:
    return 0;
  }
}

size_t ComponentCount(int type) {
  switch (type) {
  case TINYGLTF_TYPE_SCALAR:
    return 1;
  case TINYGLTF_TYPE_VEC2:
    return 2;
  case TINYGLTF_TYPE_VEC3:
    return 3;
  case TINYGLTF_TYPE_VEC4:
    return 4;
  default:
    return 0;
  }
}

template <class T> T Load(const uint8_t *p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// One component as a float; normalised integers map onto 0..1 (unsigned) or -1..1 (signed).
float Component(const uint8_t *p, int component_type, bool normalized) {
  switch (component_type) {
  case TINYGLTF_COMPONENT_TYPE_BYTE: {
    const float value = float(Load<int8_t>(p));
    return normalized ? std::max(value / 127.0f, -1.0f) : value;
  }
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
    return normalized ? Load<uint8_t>(p) / 255.0f : float(Load<uint8_t>(p));
  case TINYGLTF_COMPONENT_TYPE_SHORT: {
    const float value = float(Load<int16_t>(p));
    return normalized ? std::max(value / 32767.0f, -1.0f) : value;
  }
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    return normalized ? Load<uint16_t>(p) / 65535.0f : float(Load<uint16_t>(p));
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    return normalized ? float(double(Load<uint32_t>(p)) / 4294967295.0) : float(Load<uint32_t>(p));
  default:
    return Load<float>(p);
  }
}

uint32_t Index(const uint8_t *p, int component_type) {
  switch (component_type) {
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
    return Load<uint8_t>(p);
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    return Load<uint16_t>(p);
  default:
    return Load<uint32_t>(p);
  }
}

bool IsIndexType(int component_type) {
  return component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
         component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
         component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
}

} // namespace

void gltf_reader_c::Error(const char *message) const { FatalError(module, path, message); }

const uint8_t *gltf_reader_c::View(int view_index, size_t &length) const {
  const tinygltf::BufferView &view = At(model.bufferViews, view_index);
  const tinygltf::Buffer &buffer = At(model.buffers, view.buffer);
  if (view.byteOffset > buffer.data.size() ||
      view.byteLength > buffer.data.size() - view.byteOffset)
    Error("Unexpected end of file!");
  length = view.byteLength;
  return buffer.data.data() + view.byteOffset;
}

const uint8_t *gltf_reader_c::Elements(int view_index, size_t offset, size_t count,
                                       size_t element_size, size_t &stride) const {
  size_t length;
  const uint8_t *bytes = View(view_index, length);
  const size_t view_stride = model.bufferViews[size_t(view_index)].byteStride;
  stride = view_stride ? view_stride : element_size;
  if (stride < element_size || stride > max_stride)
    Error("Invalid accessor!");
  if (count == 0)
    return bytes;
  // Every element takes at least one byte, so a count within the length cannot overflow below.
  if (offset > length || count > length || (count - 1) * stride + element_size > length - offset)
    Error("Unexpected end of file!");
  return bytes + offset;
}

void gltf_reader_c::Read(const tinygltf::Accessor &accessor, size_t components,
                         float *values) const {
  const size_t component_size = ComponentSize(accessor.componentType);
  if (component_size == 0)
    Error("Invalid accessor!");
  const size_t element_size = component_size * components;
  const size_t count = accessor.count;
  if (accessor.bufferView >= 0) {
    size_t stride;
    const uint8_t *p =
        Elements(accessor.bufferView, accessor.byteOffset, count, element_size, stride);
    if (stride % component_size != 0)
      Error("Invalid accessor!");
    if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
      // Floats are copied as they are, in one piece when they are packed (an empty accessor
      // has no storage to copy into).
      if (stride == element_size && count > 0)
        std::memcpy(values, p, count * element_size);
      else
        for (size_t i = 0; i < count; i++, p += stride)
          std::memcpy(values + i * components, p, element_size);
    } else {
      float *out = values;
      for (size_t i = 0; i < count; i++, p += stride)
        for (size_t c = 0; c < components; c++)
          *out++ = Component(p + c * component_size, accessor.componentType, accessor.normalized);
    }
  } else {
    std::fill(values, values + count * components, 0.0f);
  }
  if (!accessor.sparse.isSparse)
    return;
  const auto &sparse = accessor.sparse;
  if (sparse.count < 1 || size_t(sparse.count) > count ||
      !IsIndexType(sparse.indices.componentType) || sparse.indices.byteOffset < 0 ||
      sparse.values.byteOffset < 0)
    Error("Invalid accessor!");
  const size_t n = size_t(sparse.count);
  const size_t index_size = ComponentSize(sparse.indices.componentType);
  size_t index_stride, value_stride;
  // Sparse data is tightly packed whatever its views say.
  const uint8_t *indices = Elements(sparse.indices.bufferView, size_t(sparse.indices.byteOffset), n,
                                    index_size, index_stride);
  const uint8_t *sparse_values = Elements(
      sparse.values.bufferView, size_t(sparse.values.byteOffset), n, element_size, value_stride);
  for (size_t k = 0; k < n; k++) {
    const uint32_t index = Index(indices + k * index_size, sparse.indices.componentType);
    if (index >= count)
      Error("Index out of range!");
    for (size_t c = 0; c < components; c++)
      values[index * components + c] =
          Component(sparse_values + k * element_size + c * component_size, accessor.componentType,
                    accessor.normalized);
  }
}

void gltf_reader_c::CheckSize(const tinygltf::Accessor &accessor, size_t components) const {
  if (accessor.count > max_values / components)
    Error("Out of memory!");
  if (accessor.bufferView >= 0)
    return;
  // Elements without a view are zeros (or sparse values): as many as the file's buffers hold
  // bytes at most, so that a small file cannot claim gigabytes.
  size_t bytes = 65536;
  for (const tinygltf::Buffer &buffer : model.buffers)
    bytes += buffer.data.size();
  if (accessor.count > bytes / components)
    Error("Out of memory!");
}

std::vector<float> gltf_reader_c::Floats(int index, int type) const {
  const tinygltf::Accessor &accessor = At(model.accessors, index);
  if (accessor.type != type)
    Error("Invalid accessor!");
  const size_t components = ComponentCount(type);
  CheckSize(accessor, components);
  std::vector<float> values(accessor.count * components);
  Read(accessor, components, values.data());
  return values;
}

std::vector<uint32_t> gltf_reader_c::Integers(int index) const {
  const tinygltf::Accessor &accessor = At(model.accessors, index);
  if (accessor.type != TINYGLTF_TYPE_SCALAR || !IsIndexType(accessor.componentType) ||
      accessor.normalized)
    Error("Invalid accessor!");
  CheckSize(accessor, 1);
  // Read as floats would lose the low bits of large indices; read them as they are.
  std::vector<uint32_t> values(accessor.count);
  const size_t size = ComponentSize(accessor.componentType);
  if (accessor.bufferView >= 0) {
    size_t stride;
    const uint8_t *p =
        Elements(accessor.bufferView, accessor.byteOffset, accessor.count, size, stride);
    if (stride % size != 0)
      Error("Invalid accessor!");
    for (uint32_t &value : values) {
      value = Index(p, accessor.componentType);
      p += stride;
    }
  }
  if (accessor.sparse.isSparse) {
    std::vector<float> substituted(accessor.count);
    Read(accessor, 1, substituted.data());
    for (size_t i = 0; i < values.size(); i++)
      values[i] = uint32_t(substituted[i]);
  }
  return values;
}
