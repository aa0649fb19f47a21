# Bundles the app's web scripts into the Qt resource ":/web" at build time: each entry under
# src/shared/markdown/web is bundled with esbuild (from .deps/web, installed by
# scripts/install-deps.d/web.sh) into one script that the script worker evaluates; the
# highlighter's theme style sheets are copied beside them. Nothing is fetched at build or run
# time.
set(HV_WEB_MODULES "${PROJECT_SOURCE_DIR}/.deps/web/node_modules" CACHE PATH "node_modules with the bundled web packages")
find_program(HV_NODE node)

function(hv_bundle_web target)
  set(src "${PROJECT_SOURCE_DIR}/src/shared/markdown/web")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/web")
  if(NOT HV_NODE OR NOT EXISTS "${HV_WEB_MODULES}/esbuild" OR NOT EXISTS "${HV_WEB_MODULES}/highlight.js"
     OR NOT EXISTS "${HV_WEB_MODULES}/mathjax-full")
    message(WARNING "Web packages missing (run make deps): code shows unhighlighted and formulas as typed")
    return()
  endif()
  set(files)
  foreach(pair "highlight:highlight.js" "math:mathjax-full")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 entry)
    list(GET pair 1 package)
    add_custom_command(
      OUTPUT "${out}/${entry}.js"
      COMMAND "${HV_NODE}" "${src}/bundle.mjs" "${src}/${entry}_entry.js" "${out}/${entry}.js" "${HV_WEB_MODULES}"
      DEPENDS "${src}/bundle.mjs" "${src}/${entry}_entry.js" "${HV_WEB_MODULES}/${package}/package.json"
      COMMENT "Bundling ${entry}.js for the script worker"
      VERBATIM)
    set_source_files_properties("${out}/${entry}.js" PROPERTIES GENERATED TRUE)
    list(APPEND files "${out}/${entry}.js")
  endforeach()
  foreach(style atom-one-dark atom-one-light github)
    configure_file("${HV_WEB_MODULES}/highlight.js/styles/${style}.css" "${out}/styles/${style}.css" COPYONLY)
    list(APPEND files "${out}/styles/${style}.css")
  endforeach()
  qt_add_resources(${target} "hv_web" PREFIX "/web" BASE "${out}" FILES ${files})
endfunction()

# GitHub's emoji short names (npm "gemoji", from .deps/web) as the resource
# ":/emoji/gemoji.tsv": one "name<TAB>emoji" line per name. Without the package, ":name:"
# stays as typed.
function(hv_bundle_emoji target)
  set(source "${HV_WEB_MODULES}/gemoji/index.js")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/emoji")
  if(NOT HV_NODE OR NOT EXISTS "${source}")
    message(WARNING "gemoji missing (run make deps): emoji short names stay as typed")
    return()
  endif()
  set(script "${PROJECT_SOURCE_DIR}/src/answer/web/emoji_table.mjs")
  add_custom_command(
    OUTPUT "${out}/gemoji.tsv"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out}"
    COMMAND "${HV_NODE}" "${script}" "${source}" "${out}/gemoji.tsv"
    DEPENDS "${script}" "${source}"
    COMMENT "Writing the emoji name table"
    VERBATIM)
  set_source_files_properties("${out}/gemoji.tsv" PROPERTIES GENERATED TRUE)
  qt_add_resources(${target} "hv_emoji" PREFIX "/emoji" BASE "${out}" FILES "${out}/gemoji.tsv")
endfunction()
