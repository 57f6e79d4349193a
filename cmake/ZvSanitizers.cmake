# Sanitized builds of everything (library, adapters, tests), selected by the
# asan and tsan presets:
#   ZV_SANITIZE=address,undefined  AddressSanitizer + UndefinedBehaviorSanitizer;
#                                  no recovery, so the first finding fails the test
#   ZV_SANITIZE=thread             ThreadSanitizer (for the concurrency tests)
set(ZV_SANITIZE "" CACHE STRING "Sanitizers for every target (empty: none)")

if(ZV_SANITIZE)
  if(ZV_SANITIZE MATCHES "thread" AND ZV_SANITIZE MATCHES "address")
    message(FATAL_ERROR "ZV_SANITIZE: thread and address cannot be combined")
  endif()
  add_compile_options(-fsanitize=${ZV_SANITIZE} -fno-omit-frame-pointer)
  if(NOT ZV_SANITIZE MATCHES "thread")
    add_compile_options(-fno-sanitize-recover=all)
  endif()
  add_link_options(-fsanitize=${ZV_SANITIZE})
endif()
