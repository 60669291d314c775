# Every source file of the build, named here; CheckSourceLists (below) fails the configuration
# on a file in the tree that no list names, so a new file cannot be left out unnoticed.

# The Qt-free core: everything under src/ but the Qt shells (*/qt/) and the batch tool.
set(PALLVANE_CORE_SOURCES
  src/analysis/analysis_result.cpp
  src/analysis/band_pass.cpp
  src/analysis/comparison.cpp
  src/analysis/levels.cpp
  src/analysis/preprocess.cpp
  src/analysis/recompute.cpp
  src/analysis/series_summary.cpp
  src/analysis/smoothing.cpp
  src/analysis/spread.cpp
  src/analysis/task_start.cpp
  src/app/handlers.cpp
  src/app/print_command.cpp
  src/app/settings.cpp
  src/app/snirf_command.cpp
  src/app/window_state.cpp
  src/help/help_document.cpp
  src/help/help_view.cpp
  src/import/batch_reader.cpp
  src/import/file_bytes.cpp
  src/import/file_kind.cpp
  src/import/hdf5_image.cpp
  src/import/hdf5_support.cpp
  src/import/load_command.cpp
  src/import/marks.cpp
  src/import/measurement_reader.cpp
  src/import/read_outcome.cpp
  src/import/recording.cpp
  src/import/result_readers.cpp
  src/import/sample_rows.cpp
  src/import/snirf_reader.cpp
  src/import/text_source.cpp
  src/output/csv_export.cpp
  src/output/number_format.cpp
  src/output/print_page.cpp
  src/output/safe_file.cpp
  src/output/snirf_export.cpp
  src/output/stats_export.cpp
  src/output/svg_canvas.cpp
  src/platform/worker_pool.cpp
  src/raster/curve_bands.cpp
  src/raster/pixel_stroker.cpp
  src/raster/scaled_stroke.cpp
  src/text/numbers.cpp
  src/text/translation.cpp
  src/text/utf.cpp
  src/view/curve_marks.cpp
  src/view/drag.cpp
  src/view/graph_scales.cpp
  src/view/graph_view.cpp
  src/view/navigation.cpp
  src/view/pointer_reading.cpp
  src/view/polyline.cpp
  src/view/polyline_cache.cpp
  src/view/selected_graph.cpp
  src/view/spread_band.cpp
  src/view/view_state.cpp
)

# The headers of src/, which lupdate reads for texts too.
set(PALLVANE_HEADERS
  src/analysis/analysis_choices.h
  src/analysis/analysis_result.h
  src/analysis/band_pass.h
  src/analysis/comparison.h
  src/analysis/float_lanes.h
  src/analysis/levels.h
  src/analysis/messages.h
  src/analysis/preprocess.h
  src/analysis/recompute.h
  src/analysis/series_read.h
  src/analysis/series_summary.h
  src/analysis/smoothing.h
  src/analysis/spread.h
  src/analysis/task_start.h
  src/app/handlers.h
  src/app/print_command.h
  src/app/qt/about_dialog.h
  src/app/qt/graph_surface.h
  src/app/qt/main_window.h
  src/app/qt/main_window_layout.h
  src/app/qt/pallvane_app.h
  src/app/qt/qt_canvas.h
  src/app/qt/qt_printer.h
  src/app/qt/qt_prompts.h
  src/app/qt/qt_translations.h
  src/app/qt/statistics_dialog.h
  src/app/settings.h
  src/app/snirf_command.h
  src/app/window_state.h
  src/cli/batch_options.h
  src/cli/cli_prompts.h
  src/cli/input_files.h
  src/cli/json_dump.h
  src/cli/load_check.h
  src/help/help_document.h
  src/help/help_view.h
  src/help/qt/help_window.h
  src/import/batch_reader.h
  src/import/byte_input.h
  src/import/field_scanner.h
  src/import/file_bytes.h
  src/import/file_kind.h
  src/import/hdf5_image.h
  src/import/hdf5_support.h
  src/import/load_command.h
  src/import/marks.h
  src/import/measurement_reader.h
  src/import/messages.h
  src/import/read_outcome.h
  src/import/recording.h
  src/import/result_readers.h
  src/import/sample_rows.h
  src/import/snirf_reader.h
  src/import/text_source.h
  src/output/csv_export.h
  src/output/number_format.h
  src/output/print_page.h
  src/output/safe_file.h
  src/output/snirf_export.h
  src/output/stats_export.h
  src/output/svg_canvas.h
  src/platform/canvas.h
  src/platform/prompts.h
  src/platform/qt/window_placement.h
  src/platform/worker_pool.h
  src/raster/curve_bands.h
  src/raster/pixel_stroker.h
  src/raster/scaled_stroke.h
  src/text/numbers.h
  src/text/translation.h
  src/text/utf.h
  src/view/curve_marks.h
  src/view/drag.h
  src/view/drawing_tools.h
  src/view/graph_frame.h
  src/view/graph_scales.h
  src/view/graph_view.h
  src/view/navigation.h
  src/view/pointer_reading.h
  src/view/polyline.h
  src/view/polyline_cache.h
  src/view/recording_canvas.h
  src/view/spread_band.h
  src/view/view_state.h
)

# The batch tool pallvane-export.
set(PALLVANE_CLI_SOURCES
  src/cli/batch_options.cpp
  src/cli/cli_prompts.cpp
  src/cli/input_files.cpp
  src/cli/json_dump.cpp
  src/cli/load_check.cpp
  src/cli/main.cpp
)

# The Qt shells: adapters and windows; the program's main is src/app/qt/main.cpp.
set(PALLVANE_QT_SOURCES
  src/app/qt/about_dialog.cpp
  src/app/qt/graph_surface.cpp
  src/app/qt/main_window.cpp
  src/app/qt/main_window_layout.cpp
  src/app/qt/pallvane_app.cpp
  src/app/qt/qt_canvas.cpp
  src/app/qt/qt_printer.cpp
  src/app/qt/qt_prompts.cpp
  src/app/qt/qt_translations.cpp
  src/app/qt/statistics_dialog.cpp
  src/help/qt/help_window.cpp
  src/platform/qt/window_placement.cpp
)

# Qt resources: the icon and the help pictures.
set(PALLVANE_QT_RESOURCES
  src/res/help.qrc
  src/res/pallvane.qrc
)

# make_help_pictures.
set(PALLVANE_HELP_PICTURE_SOURCES
  tools/help_pictures/annotate.cpp
  tools/help_pictures/main.cpp
  tools/help_pictures/studio.cpp
)

# The unit tests.
set(PALLVANE_TEST_SOURCES
  tests/allocation_limit.cpp
  tests/test_analysis_comparison.cpp
  tests/test_analysis_levels.cpp
  tests/test_analysis_recompute.cpp
  tests/test_analysis_smoothing.cpp
  tests/test_analysis_task_start.cpp
  tests/test_app_handlers.cpp
  tests/test_block_statistics.cpp
  tests/test_cli.cpp
  tests/test_csv_export.cpp
  tests/test_csv_golden.cpp
  tests/test_file_bytes.cpp
  tests/test_file_kind.cpp
  tests/test_fixture_writer.cpp
  tests/test_help_document.cpp
  tests/test_help_view.cpp
  tests/test_load_command.cpp
  tests/test_measurement_reader.cpp
  tests/test_print_page.cpp
  tests/test_recording.cpp
  tests/test_result_readers.cpp
  tests/test_safe_file.cpp
  tests/test_series_summary.cpp
  tests/test_settings.cpp
  tests/test_snirf_export.cpp
  tests/test_snirf_reader.cpp
  tests/test_spread_band.cpp
  tests/test_statistics_export.cpp
  tests/test_svg_canvas.cpp
  tests/test_text.cpp
  tests/test_translation.cpp
  tests/test_view_drag.cpp
  tests/test_view_navigation.cpp
  tests/test_view_pointer.cpp
  tests/test_view_render.cpp
  tests/test_view_scales.cpp
  tests/test_view_threads.cpp
)

# The tests of the Qt adapters and windows.
set(PALLVANE_GUI_TEST_SOURCES
  tests/gui/main.cpp
  tests/gui/test_curve_bands.cpp
  tests/gui/test_help_pictures.cpp
  tests/gui/test_help_window.cpp
  tests/gui/test_language.cpp
  tests/gui/test_main_window.cpp
  tests/gui/test_print_pdf.cpp
  tests/gui/test_qt_canvas.cpp
  tests/gui/test_qt_prompts.cpp
  tests/gui/test_statistics_window.cpp
)

# Where windows open, on a desktop of two screens.
set(PALLVANE_SCREEN_TEST_SOURCES
  tests/gui/screens/main.cpp
  tests/gui/screens/test_high_dpi.cpp
  tests/gui/screens/test_window_placement.cpp
)

# One program each, bench/<name>.cpp.
set(PALLVANE_BENCHMARKS
  bench_analysis
  bench_export
  bench_load
  bench_reader
  bench_render
)


# Fails when a source file in the tree is in none of the lists above.
function(pallvane_check_source_lists)
  set(listed src/app/qt/main.cpp tools/make_fixture/fixture_writer.cpp tools/make_fixture/main.cpp
             ${PALLVANE_CORE_SOURCES} ${PALLVANE_HEADERS} ${PALLVANE_CLI_SOURCES}
             ${PALLVANE_QT_SOURCES} ${PALLVANE_QT_RESOURCES} ${PALLVANE_HELP_PICTURE_SOURCES}
             ${PALLVANE_TEST_SOURCES} ${PALLVANE_GUI_TEST_SOURCES} ${PALLVANE_SCREEN_TEST_SOURCES})
  foreach(name ${PALLVANE_BENCHMARKS})
    list(APPEND listed bench/${name}.cpp)
  endforeach()
  file(GLOB_RECURSE present RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/*.cpp
       ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.qrc ${CMAKE_SOURCE_DIR}/tests/*.cpp
       ${CMAKE_SOURCE_DIR}/bench/*.cpp ${CMAKE_SOURCE_DIR}/tools/*.cpp)
  list(REMOVE_ITEM present ${listed})
  if(present)
    list(JOIN present "\n  " unlisted)
    message(FATAL_ERROR "Source files in no list of cmake/SourceLists.cmake:\n  ${unlisted}")
  endif()
endfunction()
