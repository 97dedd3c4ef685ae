#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Number of depth levels (and the most entries a visible table holds).
constexpr int32_t DEPTH_BUCKETS = 1024;

// The bucket of a key: (key - key_min) x scale rounded to the nearest level, halves to even.
// Keys outside the range (or not numbers at all) land in the nearest end bucket rather than
// outside the table.
inline int32_t DepthBucket(float key, float key_min, float scale) {
  float level = std::nearbyint((key - key_min) * scale);
  if (!(level > 0.0f))
    return 0;
  if (level > float(DEPTH_BUCKETS - 1))
    return DEPTH_BUCKETS - 1;
  return int32_t(level);
}

// Counting sort of up to DEPTH_BUCKETS entries by key into DEPTH_BUCKETS buckets spread over
// [key_min, key_max]. Ascending puts entries near to far, each bucket's entries in their order
// of addition; descending fills the output from its end, so buckets come far to near and each
// bucket's entries in reverse order of addition. Entries whose keys share a bucket are not
// ordered further. bucket_starts is scratch space of DEPTH_BUCKETS integers, so sorting
// allocates nothing.
template <class T>
void DepthSort(T *const *entries, const float *keys, int32_t count, float key_min, float key_max,
               bool descending, T **sorted, int32_t *bucket_starts) {
  if (count <= 0)
    return;
  if (count == 1) {
    sorted[0] = entries[0];
    return;
  }
  float range = key_max - key_min;
  float scale = range > 0.0f ? float(DEPTH_BUCKETS - 1) / range : 0.0f;

  std::memset(bucket_starts, 0, DEPTH_BUCKETS * sizeof *bucket_starts);
  for (int32_t i = 0; i < count; i++)
    bucket_starts[DepthBucket(keys[i], key_min, scale)]++;
  int32_t start = 0;
  for (int32_t b = 0; b < DEPTH_BUCKETS; b++) {
    int32_t in_bucket = bucket_starts[b];
    bucket_starts[b] = start;
    start += in_bucket;
  }
  for (int32_t i = 0; i < count; i++) {
    int32_t position = bucket_starts[DepthBucket(keys[i], key_min, scale)]++;
    sorted[descending ? count - 1 - position : position] = entries[i];
  }
}
