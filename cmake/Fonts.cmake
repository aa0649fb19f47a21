# Bundles the app's fonts into the Qt resource ":/fonts", registered at start by AppFonts:
# Geist and Source Serif 4 from .deps/fonts (scripts/install-deps.d/fonts.sh installs them
# from npm), JetBrains Mono from Debian's fonts-jetbrains-mono. A missing file is a
# warning: the app then falls back to the system's fonts of that kind.
set(HV_FONT_DIR "${PROJECT_SOURCE_DIR}/.deps/fonts" CACHE PATH "Folder with the Geist and Source Serif 4 font files")
set(HV_MONO_FONT_DIR "/usr/share/fonts/truetype/jetbrains-mono" CACHE PATH "Folder with the JetBrains Mono font files")

function(hv_bundle_fonts target)
  set(wanted
    "${HV_FONT_DIR}/Geist-Regular.ttf" "${HV_FONT_DIR}/Geist-Medium.ttf" "${HV_FONT_DIR}/Geist-SemiBold.ttf"
    "${HV_FONT_DIR}/Geist-Bold.ttf" "${HV_FONT_DIR}/Geist-Italic.ttf"
    "${HV_FONT_DIR}/SourceSerif4-Regular.ttf" "${HV_FONT_DIR}/SourceSerif4-It.ttf"
    "${HV_FONT_DIR}/SourceSerif4-Semibold.ttf" "${HV_FONT_DIR}/SourceSerif4-SemiboldIt.ttf"
    "${HV_FONT_DIR}/SourceSerif4-Bold.ttf"
    "${HV_MONO_FONT_DIR}/JetBrainsMono-Regular.ttf" "${HV_MONO_FONT_DIR}/JetBrainsMono-Medium.ttf"
    "${HV_MONO_FONT_DIR}/JetBrainsMono-SemiBold.ttf" "${HV_MONO_FONT_DIR}/JetBrainsMono-Bold.ttf"
    "${HV_MONO_FONT_DIR}/JetBrainsMono-Italic.ttf")
  set(staged_dir "${CMAKE_CURRENT_BINARY_DIR}/fonts")
  set(staged)
  foreach(file ${wanted})
    get_filename_component(name "${file}" NAME)
    if(EXISTS "${file}")
      configure_file("${file}" "${staged_dir}/${name}" COPYONLY)
      list(APPEND staged "${staged_dir}/${name}")
    else()
      message(WARNING "Font file missing, the app will fall back to a system font: ${file} (run make deps)")
    endif()
  endforeach()
  if(staged)
    qt_add_resources(${target} "hv_fonts" PREFIX "/fonts" BASE "${staged_dir}" FILES ${staged})
  endif()
endfunction()
