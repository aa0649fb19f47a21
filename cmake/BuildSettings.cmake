# Build settings compiled into the program. The defaults point at the local
# development service (devservice/) so that a fresh `make run` works end to end.
# A build for a real service sets them on the cmake command line, e.g.
#   cmake -DHV_BACKEND_BASE_URL=https://api.example.com ...
set(HV_DEV_SERVICE_PORT 8787 CACHE STRING "Port of the local development service")
set(_hv_dev "http://127.0.0.1:${HV_DEV_SERVICE_PORT}")

# Settings that still point at the development service on an earlier port follow a new
# port (`make run DEV_PORT=...` on an existing build); settings given for a real service
# are left as they are. A build configured before this was tracked had port 8787.
set(_hv_urls HV_BACKEND_BASE_URL HV_OAUTH_AUTH_BASE HV_OAUTH_TOKEN_BASE HV_IDENTITY_BASE HV_SECURE_TOKEN_BASE
  HV_RELEASE_CDN_BASE HV_LOGO_URL HV_GEO_URLS)
if(DEFINED CACHE{HV_BACKEND_BASE_URL})
  set(_hv_previous_port 8787)
  if(DEFINED CACHE{_HV_DEV_DEFAULTS_PORT})
    set(_hv_previous_port "${_HV_DEV_DEFAULTS_PORT}")
  endif()
  if(NOT _hv_previous_port STREQUAL HV_DEV_SERVICE_PORT)
    foreach(_hv_var ${_hv_urls})
      if(DEFINED CACHE{${_hv_var}})
        string(REPLACE "http://127.0.0.1:${_hv_previous_port}" "${_hv_dev}" _hv_value "$CACHE{${_hv_var}}")
        set_property(CACHE ${_hv_var} PROPERTY VALUE "${_hv_value}")
      endif()
    endforeach()
  endif()
endif()
set(_HV_DEV_DEFAULTS_PORT "${HV_DEV_SERVICE_PORT}" CACHE INTERNAL "Port the development defaults were made for")

set(HV_BACKEND_BASE_URL "${_hv_dev}" CACHE STRING "Backend base URL (scheme and host, no trailing slash)")
set(HV_OAUTH_CLIENT_ID "000000000000-devservicedevservicedevservice00.apps.invalid" CACHE STRING "OAuth client id of the installed-app client")
set(HV_OAUTH_CLIENT_SECRET "dev-client-secret" CACHE STRING "OAuth client secret of the installed-app client")
set(HV_FIREBASE_API_KEY "dev-api-key" CACHE STRING "Identity service Web API key")
set(HV_OAUTH_AUTH_BASE "${_hv_dev}" CACHE STRING "Base of the OAuth authorization endpoint (/o/oauth2/v2/auth)")
set(HV_OAUTH_TOKEN_BASE "${_hv_dev}" CACHE STRING "Base of the OAuth token endpoint (/token)")
set(HV_IDENTITY_BASE "${_hv_dev}" CACHE STRING "Base of the identity sign-in endpoint (/v1/accounts:signInWithIdp)")
set(HV_SECURE_TOKEN_BASE "${_hv_dev}" CACHE STRING "Base of the token refresh endpoint (/v1/token)")
set(HV_RELEASE_CDN_BASE "${_hv_dev}/cdn" CACHE STRING "Release CDN base address")
set(HV_UPDATE_CHANNEL "" CACHE STRING "Update channel (\"cloud\" when empty)")
set(HV_LOGO_URL "${_hv_dev}/static/hv_logo.png" CACHE STRING "Product logo URL shown on the sign-in result page")
set(HV_APP_ID "dev.halvenor.Halvenor" CACHE STRING "Application identifier for the desktop entry and icon")
set(HV_GEO_URLS "${_hv_dev}/geo/a;${_hv_dev}/geo/b;${_hv_dev}/geo/c" CACHE STRING "IP-geolocation lookups, tried in turn (semicolon-separated)")
set(HV_DISPLAY_VERSION "${PROJECT_VERSION}" CACHE STRING "Version shown to users and compared by the updater")
