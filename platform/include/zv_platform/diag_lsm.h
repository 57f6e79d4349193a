/*
 * The diagnostic service client, as the library uses it. On a device these
 * functions come from the device's closed client library; on the host from
 * platform/host/diag_host.cpp, or from a test's recording stand-in.
 */
#ifndef ZV_PLATFORM_DIAG_LSM_H
#define ZV_PLATFORM_DIAG_LSM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One constant record per sending statement, passed by address. */
typedef struct DiagMsgDesc {
  uint16_t line;        /* line of the sending statement */
  uint16_t subsystemId; /* 51 for every record of this library */
  uint32_t mask;        /* 4: traces and prints; 8: error prints, init report */
  const char *format;   /* printf-style format */
  const char *file;     /* source file of the sending statement */
} DiagMsgDesc;

/* Registration: only the low 8 bits of the result count; 0 = refused (errno). */
int Diag_LSM_Init(void *unused);
int Diag_LSM_DeInit(void);

/* 32-bit integer values after the record. */
void msg_send_2(const DiagMsgDesc *desc, uint32_t a1, uint32_t a2);
void msg_send_3(const DiagMsgDesc *desc, uint32_t a1, uint32_t a2, uint32_t a3);
/* `count` integers follow, each widened to 64 bits (signed ones sign-extended). */
void msg_send_var(const DiagMsgDesc *desc, uint32_t count, ...);
/* What the record's format calls for: integers widened to 64 bits, "%s" a
 * NUL-terminated text read during the call only. */
void msg_sprintf(const DiagMsgDesc *desc, ...);

/* A buffer of `length` bytes whose first 12 are the service's header, or NULL. */
void *log_alloc(uint32_t code, uint32_t length);
/* Hands a filled buffer from log_alloc back to the service. */
void log_commit(void *buffer);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
static_assert(sizeof(void *) != 8 || sizeof(DiagMsgDesc) == 24, "DiagMsgDesc layout");
#endif

#endif /* ZV_PLATFORM_DIAG_LSM_H */
