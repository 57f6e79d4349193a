/*
 * System properties, as the library uses them. On a device property_get comes
 * from the platform's properties library; on the host from
 * platform/host/properties_host.cpp, or from a test's stand-in.
 */
#ifndef ZV_PLATFORM_PROPERTIES_H
#define ZV_PLATFORM_PROPERTIES_H

#ifndef PROP_VALUE_MAX
#define PROP_VALUE_MAX 92
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Copies the value of `key` (or `default_value` when the key is unset or its
 * value empty) into `value`, which holds PROP_VALUE_MAX bytes, NUL-terminated.
 * Returns the length of the text stored. */
int property_get(const char *key, char *value, const char *default_value);

#ifdef __cplusplus
}
#endif

#endif /* ZV_PLATFORM_PROPERTIES_H */
