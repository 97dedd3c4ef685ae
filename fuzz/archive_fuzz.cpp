// The archive: the input is mounted from a file, as the player mounts k-vale.zar, and every
// entry of its directory is loaded by name as the file layer loads it.

#include "files/fshell.h"
#include "files/zar.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const scratch_file_c file(".zar");
  file.Write(data, size);
  ExpectingFatalErrors([&] {
    zar_c archive(file.Path());
    for (const zar_entry_c &entry : archive.GetEntries())
      ExpectingFatalErrors([&] { ifsfile_c file(entry.name); });
  });
  return 0;
}
