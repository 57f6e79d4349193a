// Host stand-in for the device's property_get: properties come from a
// build.prop-style file named by ZV_PROPERTIES_FILE.
#include <stdlib.h>
#include <string.h>

#include "host/properties_file.h"
#include "zv_platform/properties.h"

extern "C" __attribute__((visibility("default"))) int property_get(const char *key, char *value,
                                                                   const char *default_value) {
  const char *path = getenv("ZV_PROPERTIES_FILE");
  if (path == nullptr || path[0] == '\0' || key == nullptr ||
      !zv_host::FindPropertyInFile(path, key, value) || value[0] == '\0') {
    // Unset, empty or unreadable: the default, cut like any value.
    const char *d = default_value != nullptr ? default_value : "";
    const size_t n = strnlen(d, PROP_VALUE_MAX - 1);
    memcpy(value, d, n);
    value[n] = '\0';
  }
  return static_cast<int>(strlen(value));
}
