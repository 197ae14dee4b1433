// A module for the loader's tests: its table holds one number and says its own size.
#include <cstddef>

namespace {
struct ProbeTable {
  size_t size = sizeof(ProbeTable);
  int value = 42;
};
const ProbeTable table;
}  // namespace

extern "C" __attribute__((visibility("default"))) const void* glebnik_probe_module() {
  return &table;
}
