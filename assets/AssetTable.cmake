# zarn_asset_table(TARGET DIST <folder> FUNCTION <ns::name>): a static library
# holding the asset table of every file below <folder>, reached through
# `const zarn::assets::AssetTable& <ns::name>()`.
#
# The folder is globbed with CONFIGURE_DEPENDS, so added or removed files
# re-run CMake and edited files re-run the generator. A removed file leaves
# every remaining input older than the outputs, so the file list itself is a
# stamp the step depends on, rewritten only when the list changes. The
# generator replaces its outputs only when they change and always touches its
# own stamp, which is what the build tracks.
function(zarn_asset_table target)
  cmake_parse_arguments(ARG "" "DIST;FUNCTION" "" ${ARGN})
  if(NOT IS_DIRECTORY "${ARG_DIST}")
    message(FATAL_ERROR "${target}: ${ARG_DIST} is not a folder of built interface files "
                        "(build the interface or point ZARN_UI_DIST at such a folder)")
  endif()
  file(GLOB_RECURSE dist_files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${ARG_DIST}/*")

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(table_cpp ${out}/AssetTableData.cpp)
  set(table_asm ${out}/AssetTableBlob.S)
  set(table_blob ${out}/AssetTableBlob.bin)
  set(stamp ${out}/asset-table.stamp)
  set(file_list ${out}/dist-files.txt)
  list(SORT dist_files)
  string(REPLACE ";" "\n" file_list_text "${dist_files}")
  set(old_list_text "")
  if(EXISTS ${file_list})
    file(READ ${file_list} old_list_text)
  endif()
  if(NOT old_list_text STREQUAL "${file_list_text}\n")
    file(WRITE ${file_list} "${file_list_text}\n")
  endif()
  add_custom_command(
    OUTPUT ${stamp}
    BYPRODUCTS ${table_cpp} ${table_asm} ${table_blob}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND zarn-asset-table-gen
      --dist ${ARG_DIST} --function ${ARG_FUNCTION}
      --out-cpp ${table_cpp} --out-asm ${table_asm} --out-blob ${table_blob}
      --stamp ${stamp}
    DEPENDS zarn-asset-table-gen ${file_list} ${dist_files}
    COMMENT "Embedding ${ARG_DIST} as ${target}"
    VERBATIM)
  # .incbin is invisible to the assembler's dependency scan.
  set_source_files_properties(${table_asm} PROPERTIES OBJECT_DEPENDS ${table_blob})

  add_library(${target} STATIC ${table_cpp} ${table_asm} ${stamp})
  target_link_libraries(${target} PUBLIC zarn_assets)
endfunction()
