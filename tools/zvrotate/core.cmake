# zvrotate's sources but its main, in the one list the tool, its tests and
# the fuzz target link. The library itself is the linker's choice of each:
# the tool and the tests take libzvutils.so, the fuzz target the library's
# own objects, so this archive names none.
find_package(PNG REQUIRED)
set(zvrotate_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(zvrotate_core STATIC
  ${zvrotate_dir}/conversion.cpp
  ${zvrotate_dir}/options.cpp
  ${zvrotate_dir}/frame_layout.cpp
  ${zvrotate_dir}/frame_input.cpp
  ${zvrotate_dir}/frame_buffer.cpp
  ${zvrotate_dir}/y4m.cpp
  ${zvrotate_dir}/nv21_rotation.cpp
  ${zvrotate_dir}/output_path.cpp
  ${zvrotate_dir}/output_file.cpp
  ${zvrotate_dir}/commit.cpp
  ${zvrotate_dir}/pipe_io.cpp
  ${zvrotate_dir}/output_format.cpp
  ${zvrotate_dir}/cleanup_signals.cpp
  ${zvrotate_dir}/png_preview.cpp
  ${zvrotate_dir}/progress.cpp
  ${zvrotate_dir}/sample_frame.cpp)
target_include_directories(zvrotate_core PUBLIC ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(zvrotate_core PUBLIC zvtool_common PNG::PNG)
target_compile_options(zvrotate_core PRIVATE ${ZV_WARNINGS})
