# Warnings and code-generation flags of the library's own code.
set(ZV_WARNINGS -Wall -Wextra)
if(ZV_WERROR)
  list(APPEND ZV_WARNINGS -Werror)
endif()

function(zv_library_options target)
  target_compile_options(${target} PRIVATE ${ZV_WARNINGS}
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fvisibility-inlines-hidden>
    -fvisibility=hidden)
endfunction()
