# Files the program reads at run time, placed next to the executable (src/halvenor)
# in the layout an installed copy has:
#   assets/...                                   everything under the repository's assets/
#   assets/ca/cacert.pem                         the certificate authorities trusted beside the system's
#   data/icons/hicolor/512x512/apps/<app id>.png the icon the desktop entry installs
set(HV_CA_BUNDLE_SOURCE "/etc/ssl/certs/ca-certificates.crt" CACHE FILEPATH
    "PEM bundle of certificate authorities shipped as assets/ca/cacert.pem (Debian's ca-certificates)")

set(_hv_assets_out ${CMAKE_CURRENT_BINARY_DIR})

file(GLOB_RECURSE _hv_asset_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/assets ${CMAKE_SOURCE_DIR}/assets/*)
foreach(rel ${_hv_asset_files})
  configure_file(${CMAKE_SOURCE_DIR}/assets/${rel} ${_hv_assets_out}/assets/${rel} COPYONLY)
endforeach()

if(EXISTS "${HV_CA_BUNDLE_SOURCE}")
  configure_file("${HV_CA_BUNDLE_SOURCE}" ${_hv_assets_out}/assets/ca/cacert.pem COPYONLY)
else()
  message(WARNING "No certificate bundle at ${HV_CA_BUNDLE_SOURCE} (install ca-certificates); "
                  "the program will trust the system's roots only.")
endif()

configure_file(${CMAKE_SOURCE_DIR}/assets/icons/hv_logo_512.png
               ${_hv_assets_out}/data/icons/hicolor/512x512/apps/${HV_APP_ID}.png COPYONLY)

# The diagram library that the host page (assets/js/mermaid_learn.html) inlines when the
# program first draws a diagram; from the npm package installed by scripts/install-deps.d/web.sh.
set(_hv_mermaid_js "${HV_WEB_MODULES}/mermaid/dist/mermaid.min.js")
if(EXISTS "${_hv_mermaid_js}")
  configure_file("${_hv_mermaid_js}" ${_hv_assets_out}/assets/js/mermaid.min.js COPYONLY)
else()
  message(WARNING "The mermaid package is missing (run make deps): diagrams show as an error")
endif()
