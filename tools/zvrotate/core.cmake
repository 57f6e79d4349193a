# zvrotate's sources but its main, in the one list the tool, its tests and
# the fuzz target link. The library itself is the linker's choice of each:
# the tool and the tests take libzvutils.so, the fuzz target the library's
# own objects, so this archive names none.
find_package(PNG REQUIRED)
set(zvrotate_dir ${CMAKE_CURRENT_LIST_DIR})
# Its folders follow a run: the input read, its geometry, the outputs
# written, and the run that ties them together.
add_library(zvrotate_core STATIC
  ${zvrotate_dir}/input/frame_input.cpp
  ${zvrotate_dir}/input/frame_buffer.cpp
  ${zvrotate_dir}/input/y4m.cpp
  ${zvrotate_dir}/geometry/frame_layout.cpp
  ${zvrotate_dir}/geometry/nv21_rotation.cpp
  ${zvrotate_dir}/output/output_path.cpp
  ${zvrotate_dir}/output/output_file.cpp
  ${zvrotate_dir}/output/commit.cpp
  ${zvrotate_dir}/output/output_format.cpp
  ${zvrotate_dir}/output/png_preview.cpp
  ${zvrotate_dir}/output/cleanup_signals.cpp
  ${zvrotate_dir}/run/options.cpp
  ${zvrotate_dir}/run/conversion.cpp
  ${zvrotate_dir}/run/pipe_io.cpp
  ${zvrotate_dir}/run/progress.cpp
  ${zvrotate_dir}/run/sample_frame.cpp)
target_include_directories(zvrotate_core PUBLIC ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(zvrotate_core PUBLIC zvtool_common PNG::PNG)
target_compile_options(zvrotate_core PRIVATE ${ZV_WARNINGS})
